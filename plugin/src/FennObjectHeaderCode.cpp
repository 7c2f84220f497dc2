// The inline members of the headers the module shares with Fenn_Tools and with the solids
// kernel, compiled here (this source is built with -fkeep-inline-functions) and exported: the
// classes of the shared headers through their export attribute, the kernel setters through the
// module-definition file (Windows) or as every symbol of a shared object (Linux).
#include "MVHitData.h"
#include "MapSurface.h"
#include "Morvath.h"
#include "VarnexObject.h"
#include "qk/QkAttribute.h"
#include "qk/QkCurveClass.h"
#include "qk/QkPolygonOutputCallback.h"
#include "qk/QkSAGObject.h"
#include "qk/QkSelectionGroup.h"
#include "qk/QkSelectionTag.h"
#include "qk/QkTopology.h"
