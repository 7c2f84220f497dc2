// The option instances over the foundation's own value types, compiled once into the library.
#include "zv/ZvOptional.h"

#include "zv/ZvStdString.h"

template class ZvOptional<bool>;
template class ZvOptional<int>;
template class ZvOptional<double>;
template class ZvOptional<ZvStdString>;
