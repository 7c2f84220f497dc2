// Kernel assembly instances as Gexa assembly instances, each kernel assembly converted once.
#include <cmath>

#include "qk/QkAssembly.h"
#include "qk/QkAttribute.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvGexaErrorStatus.h"
#include "ZvGexaPoint.h"
#include "ZvGexaStack.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoExportTrace.h"
#include "ZvRuvoToGexaObject.h"
#include "ZvStdAutoPtr.h"

namespace {

// Kernel type codes compared against GetType() and IsKindOf() results below; kQkLongAttributeType
// is the class AddAssemblyComponent requires before reading the Gexa-type marker as a long.
constexpr int32_t kQkAssembly = 16055;
constexpr int32_t kQkAssemblyInstance = 16056;
constexpr int32_t kQkBrep = 16011;
constexpr int32_t kQkLongAttributeType = 12071;

// The instance's matrix as the kernel applies an instance: placed, mirrored in the placement's
// x-y plane when mirrored, then scaled about the origin by the scale's components.
ZvResultCode InstanceMatrix(const QkAssemblyInstance& instance, rmatrix& matrix) {
  // m aliases matrix's rows, so every step below rewrites the caller's matrix in place, starting
  // from the placement matrix.
  double** m = matrix.rows;
  ZV_RTG_CHECK(instance.GetPlacement().GetMatrix(m));
  if (instance.GetMirrored()) {
    // Reflection through the plane of the origin o with the unit normal z: x - 2 ((x - o).z) z.
    QkVector3d z = instance.GetPlacement().GetZAxis();
    // Unitize must succeed, so a zero-length z axis fails the whole instance; the formula below
    // needs a unit normal.
    ZV_RTG_CHECK(z.Unitize());
    const QkVector3d o = instance.GetPlacement().GetOrigin();
    const double n[3] = {z.x, z.y, z.z};
    // d is the plane's offset o.z; for o = (0, 0, 5) and z = (0, 0, 1), d = 5 and a placed point
    // at height 7 ends at 7 - 2(7 - 5) = 3.
    const double d = o.x * z.x + o.y * z.y + o.z * z.z;
    // The reflected rows go to a scratch block first, because each new row reads all three old
    // rows of m.
    double reflected[3][4];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) {
        double sum = m[i][j];
        // Left-multiplies by I - 2 n nᵀ: row i loses 2 n_i times the projection of column j onto
        // n.
        for (int k = 0; k < 3; ++k) sum -= 2 * n[i] * n[k] * m[k][j];
        // Only column 3 takes the plane offset, weighted by m[3][3].
        if (j == 3) sum += 2 * d * n[i] * m[3][3];
        reflected[i][j] = sum;
      }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) m[i][j] = reflected[i][j];
  }
  const QkVector3d scale = instance.GetScale();
  const double s[3] = {scale.x, scale.y, scale.z};
  for (int i = 0; i < 3; ++i) {
    // A zero, infinite or NaN scale component fails the conversion instead of giving a singular or
    // non-finite matrix.
    if (s[i] == 0.0 || !std::isfinite(s[i])) ZV_RTG_FAIL_WITH(ZV_FAIL);
    // Row i times s[i] also scales the translation, so scaling is about the world origin, not the
    // placement origin; for s = (2, 2, 2) a placed point at (1, 0, 0) lands at (2, 0, 0).
    for (int j = 0; j < 4; ++j) m[i][j] *= s[i];
  }
  return ZV_OK;
}

// The kernel name onto the Gexa object: into its name property, or a new one.
ZvResultCode SetName(ZvGexaObject& object, const char* name) {
  // The first name attribute found is overwritten and the search stops there, so any later name
  // attribute is left as it was.
  for (ZvGexaAttribute* a = object.GetFirstAttribute(); a; a = a->GetNextAttribute()) {
    if (a->GetType() != kZvGexaAttrName) continue;
    ZV_RTG_CHECK(static_cast<ZvGexaNameProperty*>(a)->SetName(ZvStdString(name)));
    return ZV_OK;
  }
  // With no name attribute yet, a new one is attached only after SetName succeeds, so a failure
  // leaves the object unchanged.
  ZvGexaNameProperty* property = new ZvGexaNameProperty;
  if (!property) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvResultCode rc = property->SetName(ZvStdString(name));
  if (rc != ZV_OK) {
    delete property;
    ZV_RTG_FAIL_WITH(rc);
  }
  object.AddAttribute(property);
  return ZV_OK;
}

// Adds the object to the assembly, or deletes it.
ZvResultCode Add(ZvGexaAssembly& assembly, ZvGexaObject* object) {
  // The holder owns object until AddObject succeeds; a failing ZV_RTG_CHECK returns through it and
  // frees the object, and release() after success leaves the object with the assembly.
  ZvStdAutoPtr<ZvGexaObject> owned(object);
  ZV_RTG_CHECK(assembly.AddObject(object));
  owned.release();
  return ZV_OK;
}

}  // namespace

ZvRuvoToGexaObject::~ZvRuvoToGexaObject() {
  // The converter's references: an assembly that no instance holds any more goes with them.
  for (auto* entry = assemblyMap.begin(); entry != assemblyMap.end(); ++entry) {
    bool last = false;
    // Each cached assembly carries the one reference taken in ConvertQkAssembly; RemoveInstance
    // drops it and reports through last whether it was the final one, so assemblies still held by
    // instances are not deleted here.
    entry->second->RemoveInstance(last);
    if (last) delete entry->second;
  }
}

// Converts or reuses the definition first, then wraps it in a new instance carrying the instance
// matrix, attributes and name; gexaInstance is written only on success, and made frees the partly
// built instance on any earlier return.
ZvResultCode ZvRuvoToGexaObject::ConvertQkAssemblyInstance(const QkAssemblyInstance* instance,
                                                           ZvGexaAssemblyInstance*& gexaInstance) {
  if (!instance) ZV_RTG_FAIL_WITH(ZV_FAIL);
  const QkAssembly* definition = instance->GetAssembly();
  // Only an assembly definition is accepted; a null or non-assembly definition fails.
  if (!definition || !definition->IsKindOf(kQkAssembly)) ZV_RTG_FAIL_WITH(ZV_FAIL);
  ZvGexaAssembly* assembly = nullptr;
  ZV_RTG_CHECK(ConvertQkAssembly(definition, assembly));
  ZvStdAutoPtr<ZvGexaAssemblyInstance> made(new ZvGexaAssemblyInstance(assembly));
  if (!made.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  {
    ZvGexaStack work;
    rmatrix matrix;
    M_inirma(&matrix);
    // The matrix rows come from the Gexa work stack; a nonzero return is turned into a status, and
    // a status that still reads OK is reported as out of memory.
    if (M_getrma(&matrix, 3, 3, 0, 4, work()) != 0) {
      const ZvResultCode rc = ConvertGexaErrorToQkStatus();
      ZV_RTG_FAIL_WITH(rc == ZV_OK ? ZV_OUT_OF_MEMORY : rc);
    }
    ZV_RTG_CHECK(InstanceMatrix(*instance, matrix));
    ZV_RTG_CHECK(made->Transform(&matrix));
  }
  ZV_RTG_CHECK(ConvertQkAttributes(instance, made.get()));
  const char* name = instance->GetName();
  // A non-empty kernel name overrides a name property that ConvertQkAttributes may have just
  // added; a null or empty name keeps it.
  if (name && *name) ZV_RTG_CHECK(SetName(*made.get(), name));
  gexaInstance = made.release();
  return ZV_OK;
}

// Each kernel assembly is converted once and cached in assemblyMap, so repeated placements share
// one Gexa assembly; p_converting holds the assemblies whose conversion is under way through
// nested AddAssemblyComponent and ConvertQkAssemblyInstance calls, which is how self-placement is
// caught.
ZvResultCode ZvRuvoToGexaObject::ConvertQkAssembly(const QkAssembly* assembly,
                                                   ZvGexaAssembly*& gexaAssembly) {
  if (!assembly) ZV_RTG_FAIL_WITH(ZV_FAIL);
  const auto* found = assemblyMap.find(assembly);
  if (found != assemblyMap.end()) {
    gexaAssembly = found->second;
    return ZV_OK;
  }
  // An assembly placed inside itself, at any depth, cannot be converted.
  for (const QkAssembly* open : p_converting) {
    if (open == assembly) {
      qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_EXPORT_SOURCE, __LINE__,
                        "an assembly is placed inside itself");
      return ZV_FAIL;
    }
  }
  p_converting.push_back(assembly);
  // Fails when the push could not grow the stack.
  if (p_converting.IsOkay() != ZV_OK) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvGexaAssembly* made = new ZvGexaAssembly;
  ZvResultCode rc = made ? ZV_OK : ZV_OUT_OF_MEMORY;
  QkTA<QkSAGObject*> components;
  if (rc == ZV_OK) rc = assembly->GetComponents(components);
  // Components are converted in order, and the first failure stops the loop before later
  // components are visited.
  for (uint32_t i = 0; rc == ZV_OK && i < components.GetSize(); ++i)
    rc = AddAssemblyComponent(components[i], made);
  // Popped before the result is checked, so a failed sub-conversion does not leave this assembly
  // marked as in progress.
  p_converting.pop_back();
  if (rc == ZV_OK) {
    // Cached only on success; on failure the partly filled assembly is deleted and not cached, so
    // a later request converts it again.
    assemblyMap[assembly] = made;
    if (assemblyMap.IsOkay() != ZV_OK) rc = ZV_OUT_OF_MEMORY;
  }
  if (rc != ZV_OK) {
    delete made;
    ZV_RTG_FAIL_WITH(rc);
  }
  // The converter's own reference, so that the assembly outlives its first instance.
  made->AddInstance();
  gexaAssembly = made;
  return ZV_OK;
}

// A component is either an assembly instance, which recurses through ConvertQkAssemblyInstance, or
// a B-rep; any other type fails. The B-rep's Gexa-type marker decides whether it becomes a point,
// a coordinate system, curves or a solid.
ZvResultCode ZvRuvoToGexaObject::AddAssemblyComponent(const QkSAGObject* component,
                                                      ZvGexaAssembly* assembly) {
  if (!component || !assembly) ZV_RTG_FAIL_WITH(ZV_FAIL);
  if (component->GetType() == kQkAssemblyInstance) {
    ZvGexaAssemblyInstance* instance = nullptr;
    ZV_RTG_CHECK(
        ConvertQkAssemblyInstance(static_cast<const QkAssemblyInstance*>(component), instance));
    ZV_RTG_CHECK(Add(*assembly, instance));
    return ZV_OK;
  }
  if (component->GetType() != kQkBrep) ZV_RTG_FAIL_WITH(ZV_FAIL);
  const QkBrep* brep = static_cast<const QkBrep*>(component);
  const QkAttribute* marker = brep->FindAttribute(ZV_ATTRIBUTE_GEXA_TYPE);
  // A missing marker, or one that is not a long attribute, gives kind 0, which falls through to
  // the solid branch.
  const int32_t kind = marker && marker->GetType() == kQkLongAttributeType
                           ? static_cast<const QkLongAttribute*>(marker)->GetValue()
                           : 0;
  if (kind == kZvGexaMajorPoint) {
    QkTA<QkVertex*> vertices;
    ZV_RTG_CHECK(brep->GetShellVertices(vertices));
    // Only the first shell vertex gives the point; a B-rep with no vertices fails.
    if (vertices.GetSize() == 0) ZV_RTG_FAIL_WITH(ZV_FAIL);
    ZvGexaPoint* point = nullptr;
    ZV_RTG_CHECK(ConvertQkPoint(vertices[0]->GetPoint(), point));
    // owned frees the point if attribute conversion fails; Add then takes it over.
    ZvStdAutoPtr<ZvGexaObject> owned(point);
    ZV_RTG_CHECK(ConvertQkAttributes(brep, point));
    ZV_RTG_CHECK(Add(*assembly, owned.release()));
    return ZV_OK;
  }
  if (kind == kZvGexaMajorCoordinateSystem) {
    QkTA<QkVertex*> vertices;
    ZV_RTG_CHECK(brep->GetShellVertices(vertices));
    QkVector3d origin, x, y, z;
    ZV_RTG_CHECK(ConvertVerticesToSystem(vertices, origin, x, y, z));
    ZvStdAutoPtr<ZvGexaCoordinateSystem> system(new ZvGexaCoordinateSystem);
    if (!system.get()) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_RTG_CHECK(system->SetSystem(ZvConvertPoint(origin), ZvConvertVector(x),
                                   ZvConvertVector(y), ZvConvertVector(z)));
    ZV_RTG_CHECK(ConvertQkAttributes(brep, system.get()));
    ZV_RTG_CHECK(Add(*assembly, system.release()));
    return ZV_OK;
  }
  if (kind == kZvGexaMajorCurve) {
    QkTA<QkEdge*> edges;
    ZV_RTG_CHECK(brep->GetWireEdges(edges));
    // Each wire edge becomes its own curve added straight to the assembly; a wire with no edges
    // adds nothing and still succeeds.
    for (uint32_t i = 0; i < edges.GetSize(); ++i) {
      ZvGexaCurve* curve = nullptr;
      ZV_RTG_CHECK(ConvertQkCurve(edges[i]->GetCurve(), curve));
      ZV_RTG_CHECK(Add(*assembly, curve));
    }
    return ZV_OK;
  }
  ZvGexaAbstractSolid* solid = nullptr;
  const ZvResultCode rc = ConvertQkBrep(brep, solid);
  // A solid exported with problems is still added; only other non-OK codes fail.
  if (rc != ZV_OK && rc != kZvExportedWithProblems) ZV_RTG_FAIL_WITH(rc);
  ZV_RTG_CHECK(Add(*assembly, solid));
  return ZV_OK;
}
