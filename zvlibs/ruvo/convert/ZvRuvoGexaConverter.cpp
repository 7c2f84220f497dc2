// The export converter offered to the Gexa exporter adaptor one layer below: a converter made
// for each write, registered when the library loads.
#include <new>

#include "ZvGexaAssembly.h"
#include "ZvGexaMesh.h"
#include "ZvRuvoToGexaObject.h"
#include "ZvRuvoViaGexaExporter.h"

namespace {

// Owns one ZvRuvoToGexaObject and forwards each interface call to it unchanged, so its settings
// and state last as long as this converter.
class ZvRuvoGexaConverter : public ZvRuvoGexaConverterInterface {
 public:
  ZvRuvoGexaConverter(stacks* stack, double tolerance) : m_converter(stack, tolerance) {}
  // The nothrow allocation makes a failed new give null instead of throwing, and MakeConverter
  // turns that null into its own null return.
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  ZvRuvoToGexaObject& Converter() { return m_converter; }
  void SetRequiresSyncedUVCurves() override { m_converter.SetRequiresSyncedUVCurves(); }
  ZvResultCode ConvertQkPoint(const QkVector3d& point, ZvGexaPoint*& gexaPoint) override {
    return m_converter.ConvertQkPoint(point, gexaPoint);
  }
  ZvResultCode ConvertQkAttribute(const QkAttribute* attribute,
                                  ZvGexaAttribute*& gexaAttribute) override {
    return m_converter.ConvertQkAttribute(attribute, gexaAttribute);
  }
  ZvResultCode ConvertQkCurve(const QkCurve* curve, ZvGexaCurve*& gexaCurve) override {
    return m_converter.ConvertQkCurve(curve, gexaCurve);
  }
  ZvResultCode ConvertQkSurface(const QkSurface* surface, ZvGexaSurface*& gexaSurface) override {
    return m_converter.ConvertQkSurface(surface, gexaSurface);
  }
  ZvResultCode ConvertQkBrep(const QkBrep* brep, ZvGexaAbstractSolid*& solid) override {
    return m_converter.ConvertQkBrep(brep, solid);
  }
  // The auto pointer keeps ownership until the conversion succeeds; on failure whatever was made
  // is deleted with it and gexaMesh is not written.
  ZvResultCode ConvertQkPolyBrep(const QkPolyBrep* mesh, ZvGexaMesh*& gexaMesh) override {
    ZvStdAutoPtr<ZvGexaMesh> made;
    const ZvResultCode rc = m_converter.ConvertQkPolyBrep(mesh, made);
    if (rc == ZV_OK) gexaMesh = made.release();
    return rc;
  }
  ZvResultCode ConvertQkAssemblyInstance(const QkAssemblyInstance* instance,
                                         ZvGexaAssemblyInstance*& gexaInstance) override {
    return m_converter.ConvertQkAssemblyInstance(instance, gexaInstance);
  }

 private:
  ZvRuvoToGexaObject m_converter;
};

// Each call makes a fresh converter owned by the caller, and the two flags switch on analytic
// curve and surface output before it is handed out.
ZvRuvoGexaConverterInterface* MakeConverter(stacks* stack, double tolerance, bool curves,
                                            bool surfaces) {
  ZvRuvoGexaConverter* made = new ZvRuvoGexaConverter(stack, tolerance);
  if (!made) return nullptr;
  if (curves) made->Converter().SetOutputAnalyticCurves();
  if (surfaces) made->Converter().SetOutputAnalyticSurfaces();
  return made;
}

// Registers the factory when the library loads.
struct Registration {
  // The global object below exists only for this constructor's side effect.
  Registration() { ZvRuvoSetGexaConverterFactory(MakeConverter); }
} g_registration;

}  // namespace
