// The option instances over the foundation's own value types, compiled once into the library.
#include "ZvOptional.h"

#include "ZvStdString.h"

template class ZvOptional<bool>;
template class ZvOptional<int>;
template class ZvOptional<double>;
template class ZvOptional<ZvStdString>;
