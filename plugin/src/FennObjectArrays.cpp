// The kernel arrays whose members the module compiles and exports for its host: selection-tag
// pointers and untyped pointers.
#include "qk/QkSelectionApi.h"
#include "qk/QkTArray.h"

class QkSelectionTag;

template class QK_SELECTION_API QkTA<QkSelectionTag*>;
template class QK_SELECTION_API QkTA<void*>;
