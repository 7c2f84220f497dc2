// The destructors of the kernel's selection records (their deleting forms return the storage
// through QkObject's operator delete).
#include "qk/QkSelectionGroup.h"
#include "qk/QkSelectionTag.h"

QkSelectionTag::~QkSelectionTag() {}

QkSelectionGroup::~QkSelectionGroup() {}
