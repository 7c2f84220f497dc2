// The exporter into a Gexa exporter: each kernel object converted, written, and deleted.
#include "ZvRuvoViaGexaExporter.h"

#include "qk/qkos.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvGexaExplodedBrep.h"
#include "ZvGexaExporterInterface.h"
#include "ZvGexaMesh.h"
#include "ZvGexaPoint.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvOptions.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoGeneric.h"
#include "ZvShieldVector.h"
#include "ZvStdAutoPtr.h"

namespace {

// The warning of a conversion that delivered its result with problems.
constexpr ZvResultCode kExportedWithProblems = 2352;

// Null until ZvRuvoSetGexaConverterFactory is called; every write that needs a converter fails
// while it stays null.
ZvRuvoGexaConverterFactory g_factory = nullptr;

// An absent option counts as false.
bool Flag(const ZvOptional<bool>& option) { return option.IsDataPresent() && option.Get(); }

// Keeps the first failure of a sequence.
void Keep(ZvResultCode& first, ZvResultCode rc) {
  // Only the first failure is kept; later codes, failing or not, leave it as it is, so a sequence
  // that fails with one code and then another keeps the first.
  if (first == ZV_OK && rc != ZV_OK) first = rc;
}

}  // namespace

// One factory serves every exporter in the process; a later call replaces it, and a null one makes
// MakeConverter fail again.
void ZvRuvoSetGexaConverterFactory(ZvRuvoGexaConverterFactory factory) { g_factory = factory; }

// The 3D tolerance is taken from the target exporter once, at construction; only the address of
// the options is kept, so they must outlive this exporter.
ZvRuvoViaGexaExporter::ZvRuvoViaGexaExporter(ZvGexaExporterInterface& exporter,
                                             const ZvExportOptions& options,
                                             bool trimmedSurfacesAsOpenFaces)
    : ZvRuvoExporterInterface(exporter.GetTolerance3D()),
      m_exporter(exporter),
      m_options(&options),
      m_trimmedSurfacesAsOpenFaces(trimmedSurfacesAsOpenFaces),
      m_headerFailure(ZV_OK),
      m_assemblyStack(nullptr),
      m_assemblyConverter(nullptr) {}

// The assembly converter, made over the assembly stack, is deleted before that stack; either may
// still be null.
ZvRuvoViaGexaExporter::~ZvRuvoViaGexaExporter() {
  delete m_assemblyConverter;
  delete m_assemblyStack;
}

// Reading clears the failure, so a failed SetHeader is returned by exactly one following write or
// Postlude, and later calls go on as normal.
ZvResultCode ZvRuvoViaGexaExporter::TakeHeaderFailure() {
  const ZvResultCode rc = m_headerFailure;
  m_headerFailure = ZV_OK;
  return rc;
}

// Without a registered factory a message is logged and the call fails; otherwise the factory gets
// the stack, this exporter's tolerance and the analytic curve and surface options (absent: false),
// and a null result counts as out of memory.
ZvResultCode ZvRuvoViaGexaExporter::MakeConverter(
    stacks* stack, ZvRuvoGexaConverterInterface*& converter) const {
  if (!g_factory) {
    qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GENERIC, __LINE__,
                      "no converter of kernel objects to Gexa objects is registered");
    return ZV_FAIL;
  }
  converter = g_factory(stack, GetTolerance(), Flag(m_options->AnalyticCurves),
                        Flag(m_options->AnalyticSurfaces));
  if (!converter) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvRuvoViaGexaExporter::ConvertAttributes(ZvRuvoGexaConverterInterface& converter,
                                                      const ZvStdVector<QkAttribute*>& attributes,
                                                      ZvGexaObject& target) {
  // Attributes are converted in order; a conversion may yield none, which is skipped, and the
  // first failing one stops the loop with the earlier ones already added to the target.
  for (QkAttribute* const* a = attributes.begin(); a != attributes.end(); ++a) {
    ZvGexaAttribute* made = nullptr;
    ZV_RUVO_CHECK(converter.ConvertQkAttribute(*a, made));
    if (made) target.AddAttribute(made);
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoViaGexaExporter::Prelude(const ZvStdString& fileName) {
  ZV_RUVO_CHECK(m_exporter.Prelude(fileName));
  return ZV_OK;
}

ZvResultCode ZvRuvoViaGexaExporter::Postlude() {
  // A pending header failure is returned first, and the target's postlude is then not run.
  ZV_RUVO_CHECK(TakeHeaderFailure());
  ZV_RUVO_CHECK(m_exporter.Postlude());
  return ZV_OK;
}

// SetHeader returns nothing, so a failure is reported now and kept, the first one only, until
// TakeHeaderFailure hands it to the next write or Postlude.
void ZvRuvoViaGexaExporter::SetHeader(const ZvHeaderInfo& header) {
  const ZvResultCode rc = m_exporter.SetHeader(header);
  if (rc != ZV_OK) {
    ZV_RUVO_REPORT(rc);
    if (m_headerFailure == ZV_OK) m_headerFailure = rc;
  }
}

// These four settings go straight to the target exporter.
void ZvRuvoViaGexaExporter::SetLevel(int level) { m_exporter.SetLevel(level); }

void ZvRuvoViaGexaExporter::SetColor(int colour) { m_exporter.SetColor(colour); }

void ZvRuvoViaGexaExporter::SetStraightWriting(bool on) { m_exporter.SetStraightWriting(on); }

void ZvRuvoViaGexaExporter::SetCircleWriting(bool on) { m_exporter.SetCircleWriting(on); }

ZvResultCode ZvRuvoViaGexaExporter::WritePoint(const QkVector3d& p,
                                               const ZvStdVector<QkAttribute*>& attributes) {
  // Each write starts by returning any pending header failure before converting anything; each
  // builds its own stack and converter, and the auto pointers delete the converter and the
  // converted object on every return.
  ZV_RUVO_CHECK(TakeHeaderFailure());
  ZvGexaStack stack;
  ZvRuvoGexaConverterInterface* made = nullptr;
  ZV_RUVO_CHECK(MakeConverter(stack(), made));
  ZvStdAutoPtr<ZvRuvoGexaConverterInterface> converter(made);
  ZvGexaPoint* converted = nullptr;
  ZV_RUVO_CHECK(converter->ConvertQkPoint(p, converted));
  ZvStdAutoPtr<ZvGexaPoint> point(converted);
  ZV_RUVO_CHECK(ConvertAttributes(*converter.get(), attributes, *point.get()));
  ZV_RUVO_CHECK(m_exporter.WritePoint(point.get()));
  return ZV_OK;
}

ZvResultCode ZvRuvoViaGexaExporter::WriteCoordinateSystem(
    const QkVector3d& origin, const QkVector3d& xAxis, const QkVector3d& yAxis,
    const QkVector3d& zAxis, const ZvStdVector<QkAttribute*>& attributes) {
  ZV_RUVO_CHECK(TakeHeaderFailure());
  ZvGexaStack stack;
  ZvRuvoGexaConverterInterface* made = nullptr;
  ZV_RUVO_CHECK(MakeConverter(stack(), made));
  ZvStdAutoPtr<ZvRuvoGexaConverterInterface> converter(made);
  ZvStdAutoPtr<ZvGexaCoordinateSystem> system(new ZvGexaCoordinateSystem);
  if (!system.get()) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_RUVO_CHECK(system->SetSystem(ZvConvertPoint(origin), ZvConvertVector(xAxis),
                                  ZvConvertVector(yAxis), ZvConvertVector(zAxis)));
  ZV_RUVO_CHECK(ConvertAttributes(*converter.get(), attributes, *system.get()));
  ZV_RUVO_CHECK(m_exporter.WriteCoordinateSystem(system.get()));
  return ZV_OK;
}

ZvResultCode ZvRuvoViaGexaExporter::WriteCurve(const QkCurve* curve) {
  ZV_RUVO_CHECK(TakeHeaderFailure());
  ZvGexaStack stack;
  ZvRuvoGexaConverterInterface* made = nullptr;
  ZV_RUVO_CHECK(MakeConverter(stack(), made));
  ZvStdAutoPtr<ZvRuvoGexaConverterInterface> converter(made);
  ZvGexaCurve* converted = nullptr;
  ZV_RUVO_CHECK(converter->ConvertQkCurve(curve, converted));
  ZvStdAutoPtr<ZvGexaCurve> owned(converted);
  ZV_RUVO_CHECK(m_exporter.WriteCurve(owned.get()));
  return ZV_OK;
}

ZvResultCode ZvRuvoViaGexaExporter::WriteSurface(const QkSurface* surface) {
  ZV_RUVO_CHECK(TakeHeaderFailure());
  ZvGexaStack stack;
  ZvRuvoGexaConverterInterface* made = nullptr;
  ZV_RUVO_CHECK(MakeConverter(stack(), made));
  ZvStdAutoPtr<ZvRuvoGexaConverterInterface> converter(made);
  ZvGexaSurface* converted = nullptr;
  ZV_RUVO_CHECK(converter->ConvertQkSurface(surface, converted));
  ZvStdAutoPtr<ZvGexaSurface> owned(converted);
  ZV_RUVO_CHECK(m_exporter.WriteSurface(owned.get()));
  return ZV_OK;
}

// Only B-reps and non-manifold B-reps are written here; any other kind of solid, a shell among
// them, fails.
ZvResultCode ZvRuvoViaGexaExporter::WriteSolid(const ZvGexaAbstractSolid& solid) {
  switch (solid.GetMajorType()) {
    case kZvGexaMajorBrep:
      ZV_RUVO_CHECK(m_exporter.WriteBrep(static_cast<const ZvGexaBrep*>(&solid)));
      return ZV_OK;
    case kZvGexaMajorNMTBrep:
      ZV_RUVO_CHECK(m_exporter.WriteNMTBrep(static_cast<const ZvGexaNMTBrep*>(&solid)));
      return ZV_OK;
    default:
      ZV_RUVO_FAIL_WITH(ZV_FAIL);
  }
}

ZvResultCode ZvRuvoViaGexaExporter::WriteBrep(const QkBrep* brep) {
  ZV_RUVO_CHECK(TakeHeaderFailure());
  ZvGexaStack stack;
  ZvRuvoGexaConverterInterface* made = nullptr;
  ZV_RUVO_CHECK(MakeConverter(stack(), made));
  ZvStdAutoPtr<ZvRuvoGexaConverterInterface> converter(made);
  // The converter is told about the target's need for synced UV curves before converting.
  if (m_exporter.InterfaceRequiresSyncedUVCurves()) converter->SetRequiresSyncedUVCurves();
  ZvGexaAbstractSolid* converted = nullptr;
  const ZvResultCode rc = converter->ConvertQkBrep(brep, converted);
  // The warning 2352 still lets the solid be written, and the call then returns 2352 rather than
  // 1000 so the caller sees the warning; any other failure returns before anything is written.
  if (rc != ZV_OK && rc != kExportedWithProblems) ZV_RUVO_FAIL_WITH(rc);
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(converted);
  ZV_RUVO_CHECK(WriteSolid(*solid.get()));
  return rc;
}

ZvResultCode ZvRuvoViaGexaExporter::WriteTrimmedSurface(const QkBrep* brep) {
  ZV_RUVO_CHECK(TakeHeaderFailure());
  ZvGexaStack stack;
  ZvRuvoGexaConverterInterface* made = nullptr;
  ZV_RUVO_CHECK(MakeConverter(stack(), made));
  ZvStdAutoPtr<ZvRuvoGexaConverterInterface> converter(made);
  ZvGexaAbstractSolid* converted = nullptr;
  const ZvResultCode rc = converter->ConvertQkBrep(brep, converted);
  // The solid comes with the warning 2352 too: it is deleted unwritten then.
  ZvStdAutoPtr<ZvGexaAbstractSolid> solid(converted);
  // A trimmed surface that came out with problems is not written.
  ZV_RUVO_CHECK(rc);
  // A trimmed surface may convert to a shell as well as to either kind of B-rep; anything else
  // fails.
  const ZvGexaObjectMajorType kind = solid->GetMajorType();
  if (kind != kZvGexaMajorShell && kind != kZvGexaMajorBrep && kind != kZvGexaMajorNMTBrep)
    ZV_RUVO_FAIL_WITH(ZV_FAIL);
  ZvResultCode first = ZV_OK;
  // As open faces, each face is written as its own B-rep; otherwise the solid is split into
  // trimmed surfaces. Either way every piece is tried and the first failure is returned after the
  // loop, so one bad piece does not stop the rest.
  if (m_trimmedSurfacesAsOpenFaces) {
    ZvStdVector<ZvGexaBrep*> faces;
    ZvShieldVector<ZvGexaBrep> guard(faces);
    ZV_RUVO_CHECK(MakeOpenFaces(solid.get(), faces));
    for (ZvGexaBrep* const* face = faces.begin(); face != faces.end(); ++face)
      Keep(first, m_exporter.WriteBrep(*face));
  } else {
    ZvStdVector<ZvGexaTrimmedSurface*> surfaces;
    ZvShieldVector<ZvGexaTrimmedSurface> guard(surfaces);
    ZV_RUVO_CHECK(solid->MakeTrimmedSurfacesLog(surfaces, nullptr));
    for (ZvGexaTrimmedSurface* const* s = surfaces.begin(); s != surfaces.end(); ++s)
      Keep(first, m_exporter.WriteTrimmedSurface(*s));
  }
  ZV_RUVO_CHECK(first);
  return ZV_OK;
}

ZvResultCode ZvRuvoViaGexaExporter::WriteMesh(const QkPolyBrep* mesh) {
  ZV_RUVO_CHECK(TakeHeaderFailure());
  ZvGexaStack stack;
  ZvRuvoGexaConverterInterface* made = nullptr;
  ZV_RUVO_CHECK(MakeConverter(stack(), made));
  ZvStdAutoPtr<ZvRuvoGexaConverterInterface> converter(made);
  ZvGexaMesh* converted = nullptr;
  ZV_RUVO_CHECK(converter->ConvertQkPolyBrep(mesh, converted));
  ZvStdAutoPtr<ZvGexaMesh> owned(converted);
  ZV_RUVO_CHECK(m_exporter.WriteMesh(owned.get()));
  return ZV_OK;
}

ZvResultCode ZvRuvoViaGexaExporter::WriteAssemblyInstance(const QkAssemblyInstance* instance) {
  ZV_RUVO_CHECK(TakeHeaderFailure());
  if (!m_assemblyStack) {
    // Unlike the other writes, instances share one stack and one converter, made on the first
    // instance and kept until destruction.
    m_assemblyStack = new (std::nothrow) ZvGexaStack;
    if (!m_assemblyStack) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (!m_assemblyConverter) ZV_RUVO_CHECK(MakeConverter((*m_assemblyStack)(), m_assemblyConverter));
  // The synced-UV request is made again on every call to the shared converter.
  if (m_exporter.InterfaceRequiresSyncedUVCurves()) m_assemblyConverter->SetRequiresSyncedUVCurves();
  ZvGexaAssemblyInstance* converted = nullptr;
  ZV_RUVO_CHECK(m_assemblyConverter->ConvertQkAssemblyInstance(instance, converted));
  ZvStdAutoPtr<ZvGexaAssemblyInstance> owned(converted);
  // The converted instance is deleted when the call returns, whether it was written or not.
  ZV_RUVO_CHECK(m_exporter.WriteAssemblyInstance(owned.get()));
  return ZV_OK;
}
