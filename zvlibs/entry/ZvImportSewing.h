// The repairs an import may run over its B-reps once they are scaled: sewing of open B-reps
// (the gaps between their faces closed by the kernel's sewing object) and removal of faces that
// duplicate others. Both fix only the order of the kernel's operations, their tolerances and
// the option words handed to it.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "ZvCommon.h"

class QkBrep;
class QkSew;

// Sews every B-rep of the list with fewer than two regions (an open one; closed ones are left
// alone), in order: each sewn B-rep that its last pass changed is oriented again. The number of
// B-reps is taken once, at the start. 1001 at the first B-rep whose sewing fails (the B-reps
// after it are not sewn).
ZvResultCode SewOpenBreps(QkTA<QkBrep*>& breps);

// Sews one B-rep: edge-length sewing at a thousandth of its box diagonal (once more letting
// edges overlap partly when the first sewed nothing), then passes from a tenth of its tolerance
// up, each at four times the last, while below ten times its tolerance (read again before each
// pass) and until a pass sews nothing. `tolerance` is not read. `sewn` receives the count the
// last pass reported. The B-rep's editing word is 1 during the call and restored after it.
// The kernel's code for a box or edge-length failure; 1001 for a failing pass.
ZvResultCode SewBrep(QkBrep* brep, double tolerance, uint32_t& sewn);

// For each B-rep of the list, the faces that duplicate others are deleted and the faces are
// oriented again (whether or not one went). The kernel's code when a search fails: the B-reps
// searched before keep their changes, the rest are not searched.
ZvResultCode RemoveDuplicateFaces(QkTA<QkBrep*>& breps);

// Which kernel sewing call is about to run.
enum class ZvSewingCall { EdgeLength, Pass, DuplicateSearch };
// Test hook: called with each sewing object just before the kernel call it is made for (null:
// none). The tests see the tolerance and option words the repairs hand to the kernel.
using ZvSewingObserver = void (*)(ZvSewingCall call, const QkSew& sew, const QkBrep* brep);
void ZvSetSewingObserver(ZvSewingObserver observer);
