// Shared between the stand-in's own sources; not part of the kernel's interface.
#pragma once

// True when the injected allocation failure is due now (consumes the countdown).
bool qkos_InjectedFailureDue();
