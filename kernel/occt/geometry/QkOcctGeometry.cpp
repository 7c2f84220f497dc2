// The solids stand-in's bridge to Open CASCADE: bridged copies of curves and surfaces, their
// caches per context, the working scale, the guard and the searches that run on OCCT.
#include "QkOcctGeometry.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkMemPool.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"
#include "../../solids/QkGeomSupport.h"

#if KERNEL_WITH_OCCT
#include <Adaptor3d_Curve.hxx>
#include <Adaptor3d_Surface.hxx>
#include <Extrema_ExtCC.hxx>
#include <Extrema_ExtPC.hxx>
#include <Extrema_ExtPS.hxx>
#include <Extrema_POnCurv.hxx>
#include <Extrema_POnSurf.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Standard_NotImplemented.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "OcctBridge.h"
#include "QkOcctGeometryPrivate.h"
#endif

namespace qkgeo {

namespace {
std::atomic<bool> g_switchedOff{false};
}  // namespace

bool Available() {
#if KERNEL_WITH_OCCT
  return !g_switchedOff.load();
#else
  return false;
#endif
}

void SetAvailableForTests(bool available) { g_switchedOff.store(!available); }

int32_t Unavailable(const char* file, uint32_t line) {
  qkos_ErrorMessage(1001, file, line, "not available in this build");
  return 1001;
}

double WorkingScale(double tolerance, double diagonal) {
  int k = 0;
  if (tolerance > 0.0 && tolerance < 1e-6) k = static_cast<int>(std::ceil(std::log10(1e-6 / tolerance)));
  if (diagonal > 1e7 && k == 0) k = -static_cast<int>(std::ceil(std::log10(diagonal / 1e7)));
  if (k > 30) k = 30;
  if (k < -30) k = -30;
  // 10^|k| by products, exact up to 10^22 (a library's pow need not be: MinGW-w64's pow(10, -2)
  // is not 0.01), and its reciprocal for a negative k.
  double scale = 1.0;
  for (int i = 0; i < (k < 0 ? -k : k); ++i) scale *= 10.0;
  return k < 0 ? 1.0 / scale : scale;
}

#if KERNEL_WITH_OCCT

namespace {

// Runs f (answering a result code) with OCCT's failures turned into codes and reported.
template <class F>
int32_t Guard(const char* file, uint32_t line, F&& f) noexcept {
  std::string text;
  int32_t code = 1001;
  try {
    if (qkocct::TakeForcedFailure()) throw Standard_Failure("forced failure of the OCCT bridge");
    return f();
  } catch (const Standard_OutOfMemory&) {
    code = 1002;
    text = "OCCT ran out of memory";
  } catch (const std::bad_alloc&) {
    code = 1002;
    text = "out of memory in OCCT";
  } catch (const Standard_Failure& failure) {
    try {
      text = std::string("OCCT: ") + failure.DynamicType()->Name() + ": " +
             (failure.GetMessageString() ? failure.GetMessageString() : "");
    } catch (...) {
      text = "OCCT failure";
    }
  } catch (...) {
    text = "unknown exception in OCCT";
  }
  qkos_ErrorMessage(code, file, line, text.c_str());
  return code;
}
#define QKGEO_GUARD(...) Guard(__FILE__, __LINE__, __VA_ARGS__)

// Work budget of one search: OCCT is given copies of at most this many poles.
constexpr int64_t kMostPoles = 200000;

// ---- Adaptors over the virtual slots of any curve or surface ---------------------------------

class CurveAdaptor : public Adaptor3d_Curve {
 public:
  CurveAdaptor(const QkCurve& c, double first, double last, double scale)
      : m_curve(c), m_first(first), m_last(last), m_scale(scale) {}
  Standard_Real FirstParameter() const override { return m_first; }
  Standard_Real LastParameter() const override { return m_last; }
  GeomAbs_Shape Continuity() const override { return GeomAbs_C1; }
  Standard_Integer NbIntervals(const GeomAbs_Shape) const override { return 1; }
  void Intervals(TColStd_Array1OfReal& t, const GeomAbs_Shape) const override {
    t(t.Lower()) = m_first;
    t(t.Lower() + 1) = m_last;
  }
  Handle(Adaptor3d_Curve) Trim(const Standard_Real a, const Standard_Real b,
                               const Standard_Real) const override {
    return new CurveAdaptor(m_curve, a, b, m_scale);
  }
  Standard_Boolean IsClosed() const override { return Standard_False; }
  Standard_Boolean IsPeriodic() const override { return Standard_False; }
  gp_Pnt Value(const Standard_Real t) const override {
    gp_Pnt p;
    D0(t, p);
    return p;
  }
  void D0(const Standard_Real t, gp_Pnt& p) const override {
    QkVector3d q;
    if (m_curve.EvaluatePoint(t, q) != 1000) throw Standard_Failure("curve cannot be evaluated");
    p.SetCoord(q.x * m_scale, q.y * m_scale, q.z * m_scale);
  }
  void D1(const Standard_Real t, gp_Pnt& p, gp_Vec& v) const override {
    QkVector3d values[2];
    if (m_curve.Evaluate(t, 1, t < m_last ? 2 : 1, values) == 1000) {
      p.SetCoord(values[0].x * m_scale, values[0].y * m_scale, values[0].z * m_scale);
      v.SetCoord(values[1].x * m_scale, values[1].y * m_scale, values[1].z * m_scale);
      return;
    }
    // No derivative from the curve: differences of points.
    const double h = 1e-6 * (m_last - m_first);
    const double a = std::fmax(m_first, t - h), b = std::fmin(m_last, t + h);
    gp_Pnt pa, pb;
    D0(a, pa);
    D0(b, pb);
    D0(t, p);
    v = gp_Vec(pa, pb) / (b - a);
  }
  void D2(const Standard_Real t, gp_Pnt& p, gp_Vec& v1, gp_Vec& v2) const override {
    const double h = 1e-5 * (m_last - m_first);
    const double a = std::fmax(m_first, t - h), b = std::fmin(m_last, t + h);
    gp_Pnt pa, pb;
    gp_Vec va, vb;
    D1(a, pa, va);
    D1(b, pb, vb);
    D1(t, p, v1);
    v2 = (vb - va) / (b - a);
  }
  Standard_Real Resolution(const Standard_Real r3d) const override {
    return r3d / std::fmax(1e-300, m_scale) * 1e-3;
  }
  GeomAbs_CurveType GetType() const override { return GeomAbs_OtherCurve; }

 private:
  const QkCurve& m_curve;
  double m_first, m_last, m_scale;
};

class SurfaceAdaptor : public Adaptor3d_Surface {
 public:
  SurfaceAdaptor(const QkSurface& s, const QkExtent2d& box, double scale)
      : m_surface(s), m_box(box), m_scale(scale) {}
  Standard_Real FirstUParameter() const override { return m_box.GetMin().x; }
  Standard_Real LastUParameter() const override { return m_box.GetMax().x; }
  Standard_Real FirstVParameter() const override { return m_box.GetMin().y; }
  Standard_Real LastVParameter() const override { return m_box.GetMax().y; }
  GeomAbs_Shape UContinuity() const override { return GeomAbs_C1; }
  GeomAbs_Shape VContinuity() const override { return GeomAbs_C1; }
  Standard_Integer NbUIntervals(const GeomAbs_Shape) const override { return 1; }
  Standard_Integer NbVIntervals(const GeomAbs_Shape) const override { return 1; }
  void UIntervals(TColStd_Array1OfReal& t, const GeomAbs_Shape) const override {
    t(t.Lower()) = FirstUParameter();
    t(t.Lower() + 1) = LastUParameter();
  }
  void VIntervals(TColStd_Array1OfReal& t, const GeomAbs_Shape) const override {
    t(t.Lower()) = FirstVParameter();
    t(t.Lower() + 1) = LastVParameter();
  }
  Standard_Boolean IsUClosed() const override { return Standard_False; }
  Standard_Boolean IsVClosed() const override { return Standard_False; }
  Standard_Boolean IsUPeriodic() const override { return Standard_False; }
  Standard_Boolean IsVPeriodic() const override { return Standard_False; }
  gp_Pnt Value(const Standard_Real u, const Standard_Real v) const override {
    gp_Pnt p;
    D0(u, v, p);
    return p;
  }
  void D0(const Standard_Real u, const Standard_Real v, gp_Pnt& p) const override {
    QkVector3d q;
    if (m_surface.EvaluatePoint(QkVector2d(u, v), q) != 1000)
      throw Standard_Failure("surface cannot be evaluated");
    p.SetCoord(q.x * m_scale, q.y * m_scale, q.z * m_scale);
  }
  void D1(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du,
          gp_Vec& dv) const override {
    QkVector3d values[4];
    if (m_surface.Evaluate(QkVector2d(u, v), 1, 1, u < LastUParameter() ? 2 : 1,
                           v < LastVParameter() ? 2 : 1, 1, values) == 1000) {
      p.SetCoord(values[0].x * m_scale, values[0].y * m_scale, values[0].z * m_scale);
      dv.SetCoord(values[1].x * m_scale, values[1].y * m_scale, values[1].z * m_scale);
      du.SetCoord(values[2].x * m_scale, values[2].y * m_scale, values[2].z * m_scale);
      return;
    }
    const QkVector2d h = m_box.GetSize() * 1e-6;
    gp_Pnt a, b;
    const double u0 = std::fmax(FirstUParameter(), u - h.x), u1 = std::fmin(LastUParameter(), u + h.x);
    const double v0 = std::fmax(FirstVParameter(), v - h.y), v1 = std::fmin(LastVParameter(), v + h.y);
    D0(u0, v, a);
    D0(u1, v, b);
    du = gp_Vec(a, b) / (u1 - u0);
    D0(u, v0, a);
    D0(u, v1, b);
    dv = gp_Vec(a, b) / (v1 - v0);
    D0(u, v, p);
  }
  void D2(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv,
          gp_Vec& duu, gp_Vec& dvv, gp_Vec& duv) const override {
    const QkVector2d h = m_box.GetSize() * 1e-5;
    const double u0 = std::fmax(FirstUParameter(), u - h.x), u1 = std::fmin(LastUParameter(), u + h.x);
    const double v0 = std::fmax(FirstVParameter(), v - h.y), v1 = std::fmin(LastVParameter(), v + h.y);
    gp_Pnt q;
    gp_Vec au, av, bu, bv;
    D1(u0, v, q, au, av);
    D1(u1, v, q, bu, bv);
    duu = (bu - au) / (u1 - u0);
    duv = (bv - av) / (u1 - u0);
    D1(u, v0, q, au, av);
    D1(u, v1, q, bu, bv);
    dvv = (bv - av) / (v1 - v0);
    D1(u, v, p, du, dv);
  }
  Standard_Real UResolution(const Standard_Real r3d) const override { return r3d * 1e-3; }
  Standard_Real VResolution(const Standard_Real r3d) const override { return r3d * 1e-3; }
  GeomAbs_SurfaceType GetType() const override { return GeomAbs_OtherSurface; }

 private:
  const QkSurface& m_surface;
  QkExtent2d m_box;
  double m_scale;
};

// ---- Caches of copies made from records, one per context --------------------------------------

struct CacheEntry {
  uint64_t print = 0;
  double scale = 1.0;
  Handle(Geom_Geometry) geometry;
};

struct ContextCache {
  std::unordered_map<const void*, CacheEntry> entries;
};

// Cache limit per context: beyond it the cache starts afresh.
constexpr size_t kMostCached = 512;

std::mutex g_cacheLock;
std::map<const void*, ContextCache*> g_caches;  // by the context's pool

// The last searches over bridged surface copies, kept per thread: a search's sample grid is built
// on its first point and reused for the next points over the same copy, box and tolerances (a
// curve dropped onto a surface asks for many; a trace between two surfaces asks of both in
// turn, so one kept search would be built again at every step). The copy is held, so that its
// address names it; the context whose cache made it (its pool) lets that context's end free it
// on this thread.
struct KeptSurfaceSearch {
  Handle(Geom_Surface) surface;
  const void* pool = nullptr;
  double bounds[6] = {0, 0, 0, 0, 0, 0};
  std::unique_ptr<GeomAdaptor_Surface> adaptor;
  std::unique_ptr<Extrema_ExtPS> search;
};
// The most recently used first.
constexpr size_t kKeptSearches = 4;
thread_local KeptSurfaceSearch t_keptSearches[kKeptSearches];

void FreeCache(void* data) {
  const void* pool = data;
  ContextCache* cache = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_cacheLock);
    auto it = g_caches.find(pool);
    if (it == g_caches.end()) return;
    cache = it->second;
    g_caches.erase(it);
  }
  delete cache;
  for (KeptSurfaceSearch& kept : t_keptSearches)
    if (kept.pool == pool) kept = KeptSurfaceSearch();
}

// The cached copy of `key` made with `print` at `scale`, or null.
Handle(Geom_Geometry) Cached(const QkContext* context, const void* key, uint64_t print,
                             double scale) {
  if (!context || !context->GetMemPool() || print == 0) return nullptr;
  std::lock_guard<std::mutex> hold(g_cacheLock);
  auto it = g_caches.find(context->GetMemPool());
  if (it == g_caches.end()) return nullptr;
  auto e = it->second->entries.find(key);
  if (e == it->second->entries.end() || e->second.print != print || e->second.scale != scale)
    return nullptr;
  return e->second.geometry;
}

void Keep(const QkContext* context, const void* key, uint64_t print, double scale,
          const Handle(Geom_Geometry)& geometry) {
  if (!context || !context->GetMemPool() || print == 0) return;
  const void* pool = context->GetMemPool();
  bool fresh = false;
  {
    std::lock_guard<std::mutex> hold(g_cacheLock);
    auto it = g_caches.find(pool);
    if (it == g_caches.end()) {
      it = g_caches.emplace(pool, new ContextCache).first;
      fresh = true;
    }
    if (it->second->entries.size() >= kMostCached) it->second->entries.clear();
    CacheEntry& e = it->second->entries[key];
    e.print = print;
    e.scale = scale;
    e.geometry = geometry;
  }
  if (fresh && qkos_AddContextFinaliser(*context, FreeCache, const_cast<void*>(pool)) == 0) {
    // The context cannot keep the finaliser: keep nothing for it.
    FreeCache(const_cast<void*>(pool));
  }
}

// Throws a Standard_Failure naming the record's refusal.
void Refused(short type) {
  throw Standard_Failure(
      (std::string("record refused by the bridge, NURBS error type ") + std::to_string(type)).c_str());
}

// ---- Bridged copies ---------------------------------------------------------------------------

// The OCCT curve of a record-backed curve (cached), or null for other classes.
Handle(Geom_BSplineCurve) RecordCurve(const QkCurve& c, double scale) {
  if (!c.IsKindOf(14033)) return nullptr;
  const curve* rec = static_cast<const QkBSplineCurve&>(c).GetGwNurbPointer();
  if (!rec) throw Standard_Failure("curve without a record");
  if (int64_t(rec->n) + 1 > kMostPoles) throw Standard_Failure("work budget: too many poles for OCCT");
  const uint64_t print = qkg::Fingerprint(rec);
  Handle(Geom_Geometry) kept = Cached(c.GetContext(), &c, print, scale);
  if (!kept.IsNull()) return Handle(Geom_BSplineCurve)::DownCast(kept);
  Handle(Geom_BSplineCurve) g;
  const short t = qkocct::ToOcct(rec, g);
  if (t != 0) Refused(t);
  if (scale != 1.0) g->Scale(gp::Origin(), scale);
  Keep(c.GetContext(), &c, print, scale, g);
  return g;
}

Handle(Geom_Surface) RecordSurface(const QkSurface& s, double scale) {
  if (s.IsKindOf(15002)) {
    const surface* rec = static_cast<const QkBSplineSurface&>(s).GetGwNurbPointer();
    if (!rec) throw Standard_Failure("surface without a record");
    if ((int64_t(rec->n) + 1) * (int64_t(rec->m) + 1) > kMostPoles)
      throw Standard_Failure("work budget: too many poles for OCCT");
    const uint64_t print = qkg::Fingerprint(rec);
    Handle(Geom_Geometry) kept = Cached(s.GetContext(), &s, print, scale);
    if (!kept.IsNull()) return Handle(Geom_Surface)::DownCast(kept);
    Handle(Geom_BSplineSurface) g;
    const short t = qkocct::ToOcct(rec, g);
    if (t != 0) Refused(t);
    if (scale != 1.0) g->Scale(gp::Origin(), scale);
    Keep(s.GetContext(), &s, print, scale, g);
    return g;
  }
  if (s.IsKindOf(15400)) {
    const QkOffsetSurface& o = static_cast<const QkOffsetSurface&>(s);
    if (o.GetExtendedBaseSurface() || !o.GetBaseSurface()) return nullptr;
    Handle(Geom_Surface) base = RecordSurface(*o.GetBaseSurface(), scale);
    if (base.IsNull()) return nullptr;
    return new Geom_OffsetSurface(base, o.GetOffsetDistance() * scale, Standard_True);
  }
  if (const QkPeriodicSurface* w = dynamic_cast<const QkPeriodicSurface*>(&s))
    return RecordSurface(*w->GetSurface(), scale);
  return nullptr;
}

// The surface whose parameters OCCT's searches answer in (a periodic wrapper's wrapped one), and
// the periods by which they are moved into the wrapper's box.
const QkSurface& Answering(const QkSurface& s, double& uPeriod, double& vPeriod) {
  uPeriod = vPeriod = 0.0;
  if (const QkPeriodicSurface* w = dynamic_cast<const QkPeriodicSurface*>(&s)) {
    const QkExtent2d d = w->GetSurface()->GetNaturalUVDomain();
    if (w->IsClosedInU()) uPeriod = d.GetSize().x;
    if (w->IsClosedInV()) vPeriod = d.GetSize().y;
    return Answering(*w->GetSurface(), uPeriod, vPeriod);
  }
  return s;
}

// Values of x + k * period inside [lo, hi] (x alone without a period), at most 8.
std::vector<double> Shifted(double x, double period, double lo, double hi) {
  std::vector<double> out;
  if (!(period > 0.0)) {
    out.push_back(x);
    return out;
  }
  double k = std::ceil((lo - x) / period - 1e-9);
  for (int i = 0; i < 8; ++i, k += 1.0) {
    const double y = x + k * period;
    if (y > hi + 1e-9 * period) break;
    out.push_back(std::fmin(hi, std::fmax(lo, y)));
  }
  return out;
}

}  // namespace

int32_t CurveFeet(const QkCurve& c, const QkExtent1d& interval, const QkVector3d& point,
                  double tolerance, double diagonal, std::vector<double>& parameters) {
  if (!Available()) return QKGEO_UNAVAILABLE();
  const double scale = WorkingScale(tolerance, diagonal);
  return QKGEO_GUARD([&]() -> int32_t {
    const double a = interval.GetMin(), b = interval.GetMax();
    const gp_Pnt p(point.x * scale, point.y * scale, point.z * scale);
    Handle(Geom_BSplineCurve) g = RecordCurve(c, scale);
    auto take = [&](const Extrema_ExtPC& ext) {
      if (!ext.IsDone()) return;
      for (int i = 1; i <= ext.NbExt(); ++i)
        if (ext.IsMin(i)) parameters.push_back(ext.Point(i).Parameter());
    };
    if (!g.IsNull()) {
      GeomAdaptor_Curve adaptor(g, a, b);
      take(Extrema_ExtPC(p, adaptor, a, b, 1e-10));
    } else {
      CurveAdaptor adaptor(c, a, b, scale);
      take(Extrema_ExtPC(p, adaptor, a, b, 1e-10));
    }
    return 1000;
  });
}

namespace {

// A search for the nearest feet over the adaptor within the bounds, its grid built on the first
// point.
void SetUpSearch(Extrema_ExtPS& search, const GeomAdaptor_Surface& adaptor, double u0, double u1,
                 double v0, double v1, double tu, double tv) {
  search.SetFlag(Extrema_ExtFlag_MIN);
  search.SetAlgo(Extrema_ExtAlgo_Tree);
  search.Initialize(adaptor, u0, u1, v0, v1, tu, tv);
}

// The search over the copy `g` within the bounds: the kept one when it was made for them.
Extrema_ExtPS& SurfaceSearch(const Handle(Geom_Surface)& g, const void* pool, double u0,
                             double u1, double v0, double v1, double tu, double tv) {
  const double bounds[6] = {u0, u1, v0, v1, tu, tv};
  size_t at = 0;
  while (at < kKeptSearches &&
         !(t_keptSearches[at].search && t_keptSearches[at].surface == g &&
           std::equal(bounds, bounds + 6, t_keptSearches[at].bounds)))
    ++at;
  // A hit, or else the least recently used one, moves to the front.
  const bool hit = at < kKeptSearches;
  if (!hit) at = kKeptSearches - 1;
  std::rotate(t_keptSearches, t_keptSearches + at, t_keptSearches + at + 1);
  KeptSurfaceSearch& kept = t_keptSearches[0];
  if (hit) return *kept.search;
  kept.search.reset();
  kept.adaptor.reset();
  kept.surface.Nullify();
  std::unique_ptr<GeomAdaptor_Surface> adaptor(new GeomAdaptor_Surface(g, u0, u1, v0, v1));
  std::unique_ptr<Extrema_ExtPS> search(new Extrema_ExtPS);
  SetUpSearch(*search, *adaptor, u0, u1, v0, v1, tu, tv);
  kept.adaptor = std::move(adaptor);
  kept.search = std::move(search);
  kept.surface = g;
  kept.pool = pool;
  std::copy(bounds, bounds + 6, kept.bounds);
  return *kept.search;
}

}  // namespace

int32_t SurfaceFeet(const QkSurface& s, const QkExtent2d& box, const QkVector3d& point,
                    double tolerance, double diagonal, std::vector<QkVector2d>& parameters) {
  if (!Available()) return QKGEO_UNAVAILABLE();
  const double scale = WorkingScale(tolerance, diagonal);
  return QKGEO_GUARD([&]() -> int32_t {
    const gp_Pnt p(point.x * scale, point.y * scale, point.z * scale);
    double up = 0, vp = 0;
    const QkSurface& answering = Answering(s, up, vp);
    Handle(Geom_Surface) g = RecordSurface(s, scale);
    const QkVector2d lo = box.GetMin(), hi = box.GetMax();
    auto take = [&](const Extrema_ExtPS& ext) {
      if (!ext.IsDone()) return;
      for (int i = 1; i <= ext.NbExt(); ++i) {
        double u, v;
        ext.Point(i).Parameter(u, v);
        for (double su : Shifted(u, up, lo.x, hi.x))
          for (double sv : Shifted(v, vp, lo.y, hi.y)) parameters.push_back(QkVector2d(su, sv));
      }
    };
    const double tu = 1e-9 * box.GetSize().x, tv = 1e-9 * box.GetSize().y;
    if (!g.IsNull()) {
      // The wrapped surface's own domain when the box runs beyond it by whole periods.
      const QkExtent2d own = &answering == &s ? box : answering.GetNaturalUVDomain();
      const double u0 = up > 0 ? own.GetMin().x : lo.x, u1 = up > 0 ? own.GetMax().x : hi.x;
      const double v0 = vp > 0 ? own.GetMin().y : lo.y, v1 = vp > 0 ? own.GetMax().y : hi.y;
      const void* pool = answering.GetContext() ? answering.GetContext()->GetMemPool() : nullptr;
      if (!pool) {
        // A surface of no context: no context's end would free a kept search, so none is kept.
        GeomAdaptor_Surface adaptor(g, u0, u1, v0, v1);
        Extrema_ExtPS search;
        SetUpSearch(search, adaptor, u0, u1, v0, v1, tu, tv);
        search.Perform(p);
        take(search);
        return 1000;
      }
      try {
        Extrema_ExtPS& search = SurfaceSearch(g, pool, u0, u1, v0, v1, tu, tv);
        search.Perform(p);
        take(search);
      } catch (...) {
        // A search that failed part way is not kept.
        t_keptSearches[0] = KeptSurfaceSearch();
        throw;
      }
    } else {
      SurfaceAdaptor adaptor(s, box, scale);
      take(Extrema_ExtPS(p, adaptor, lo.x, hi.x, lo.y, hi.y, tu, tv, Extrema_ExtFlag_MIN));
    }
    return 1000;
  });
}

namespace {

// A copy that is a straight segment or a chain of arcs of one circle, as OCCT's line or circle:
// OCCT answers two such curves in closed form, where two B-splines take its global search. The
// elementary curve's parameter (a line's length from the first pole, a circle's angle) at the
// copy's t, and back.
struct Elementary {
  Handle(Geom_Curve) geom;
  // A segment: its parameter range and length.
  double t0 = 0, t1 = 0, length = 0;
  // A chain of arcs: the circle's frame, and each span's knots, angles and homogeneous poles.
  bool arc = false;
  gp_Pnt centre;
  gp_Dir normal, x;
  struct Span {
    double ta, tb, from, to;
    gp_Pnt P[3];
    double w[3];
  };
  std::vector<Span> spans;

  double AngleOf(const gp_Pnt& p) const {
    const gp_Vec v(centre, p);
    const gp_Dir y = normal.Crossed(x);
    return std::atan2(v.Dot(gp_Vec(y)), v.Dot(gp_Vec(x)));
  }
  // The elementary parameter at t (an arc's angle unwrapped near its span's start).
  double On(double t, const Handle(Geom_BSplineCurve)& g) const {
    if (!arc) return (t - t0) / (t1 - t0) * length;
    size_t k = 0;
    while (k + 1 < spans.size() && t > spans[k].tb) ++k;
    double a = AngleOf(g->Value(t));
    while (a < spans[k].from - M_PI) a += 2 * M_PI;
    while (a > spans[k].from + M_PI) a -= 2 * M_PI;
    return a;
  }
  // The copy's t at the elementary parameter.
  double Off(double e) const {
    if (!arc) return t0 + e / length * (t1 - t0);
    // The angle in the chain's turn (OCCT may answer a periodic curve a turn away).
    while (e < spans.front().from - 1e-9) e += 2 * M_PI;
    while (e >= spans.front().from + 2 * M_PI) e -= 2 * M_PI;
    size_t k = 0;
    while (k + 1 < spans.size() && e > spans[k].to) ++k;
    const Span& sp = spans[k];
    // The point's barycentric coordinates b0, b1, b2 in the span's triangle of poles are as
    // w0 (1 - s)^2, 2 w1 s (1 - s), w2 s^2: the middle one against the nearer end's gives s
    // without a root (a root would spread the rounding near the ends to its square root).
    const gp_Pnt p = geom->Value(e);
    auto area = [&](const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& c) {
      return gp_Vec(a, b).Crossed(gp_Vec(a, c)).Dot(gp_Vec(normal));
    };
    const double b0 = area(p, sp.P[1], sp.P[2]), b1 = area(sp.P[0], p, sp.P[2]),
                 b2 = area(sp.P[0], sp.P[1], p);
    double s = 0.0;
    if (sp.w[0] * std::fabs(b2) >= sp.w[2] * std::fabs(b0)) {
      // s at least a half: (1 - s) / s = w2 b1 / (2 w1 b2).
      const double q = sp.w[2] * b1 / (2.0 * sp.w[1] * b2);
      s = 1.0 / (1.0 + std::fmax(q, 0.0));
    } else {
      // s / (1 - s) = w0 b1 / (2 w1 b0).
      const double q = std::fmax(sp.w[0] * b1 / (2.0 * sp.w[1] * b0), 0.0);
      s = q / (1.0 + q);
    }
    return sp.ta + std::clamp(s, 0.0, 1.0) * (sp.tb - sp.ta);
  }
};

bool AsElementary(const Handle(Geom_BSplineCurve)& g, Elementary& e) {
  if (g.IsNull()) return false;
  e.t0 = g->FirstParameter();
  e.t1 = g->LastParameter();
  if (!(e.t1 > e.t0)) return false;
  if (g->Degree() == 1 && g->NbPoles() == 2) {
    const gp_Pnt p0 = g->Pole(1), p1 = g->Pole(2);
    e.length = p0.Distance(p1);
    if (!(e.length > 0.0)) return false;
    e.geom = new Geom_Line(p0, gp_Dir(gp_Vec(p0, p1)));
    return true;
  }
  // Rational quadratic spans joined at knots of full multiplicity: poles 2k, 2k + 1, 2k + 2.
  if (g->Degree() != 2 || !g->IsRational()) return false;
  const int nk = g->NbKnots();
  if (g->NbPoles() != 2 * (nk - 1) + 1) return false;
  for (int i = 2; i < nk; ++i)
    if (g->Multiplicity(i) != 2) return false;
  // The circle through the first span's ends and middle.
  const gp_Pnt a = g->Value(g->Knot(1)), m = g->Value(0.5 * (g->Knot(1) + g->Knot(2))),
               c = g->Value(g->Knot(2));
  const gp_Vec ab(a, m), ac(a, c);
  const gp_Vec n = ab.Crossed(ac);
  if (!(n.Magnitude() > 1e-12 * ab.Magnitude() * ac.Magnitude()) || !(n.Magnitude() > 0.0))
    return false;
  // Circumcentre: a + (|ab|^2 (ac x n) + |ac|^2 (n x ab)) / (2 |n|^2).
  const gp_Vec off = (ac.Crossed(n) * ab.SquareMagnitude() + n.Crossed(ab) * ac.SquareMagnitude()) /
                     (2.0 * n.SquareMagnitude());
  e.centre = a.Translated(off);
  const double r = off.Magnitude();
  e.normal = gp_Dir(n);
  e.x = gp_Dir(gp_Vec(e.centre, a));
  // Every span on that circle (five points fix a conic), turning one way about the normal.
  double angle = 0.0;
  for (int k = 1; k < nk; ++k) {
    Elementary::Span sp;
    sp.ta = g->Knot(k);
    sp.tb = g->Knot(k + 1);
    for (int j = 0; j < 3; ++j) {
      sp.P[j] = g->Pole(2 * (k - 1) + 1 + j);
      sp.w[j] = g->Weight(2 * (k - 1) + 1 + j);
    }
    if (!(sp.w[0] > 0) || !(sp.w[1] > 0) || !(sp.w[2] > 0)) return false;
    sp.from = angle;
    double last = angle;
    for (int j = 1; j <= 4; ++j) {
      const gp_Pnt q = g->Value(sp.ta + (sp.tb - sp.ta) * j / 4.0);
      const gp_Vec v(e.centre, q);
      if (std::fabs(v.Magnitude() - r) > 1e-12 * r || std::fabs(v.Dot(gp_Vec(e.normal))) > 1e-12 * r)
        return false;
      double next = e.AngleOf(q);
      while (next < last - M_PI) next += 2 * M_PI;
      while (next > last + M_PI) next -= 2 * M_PI;
      if (!(next > last)) return false;
      last = next;
    }
    sp.to = last;
    angle = last;
    e.spans.push_back(sp);
  }
  e.arc = true;
  e.geom = new Geom_Circle(gp_Ax2(e.centre, e.normal, e.x), r);
  return true;
}

}  // namespace

int32_t CurveCurveExtrema(const QkCurve& a, const QkExtent1d& ia, const QkCurve& b,
                          const QkExtent1d& ib, double tolerance, double diagonal,
                          std::vector<std::pair<double, double>>& pairs) {
  if (!Available()) return QKGEO_UNAVAILABLE();
  const double scale = WorkingScale(tolerance, diagonal);
  return QKGEO_GUARD([&]() -> int32_t {
    Handle(Geom_BSplineCurve) ga = RecordCurve(a, scale), gb = RecordCurve(b, scale);
    Elementary ea, eb;
    if (AsElementary(ga, ea) && AsElementary(gb, eb)) {
      GeomAdaptor_Curve la(ea.geom, ea.On(ia.GetMin(), ga), ea.On(ia.GetMax(), ga));
      GeomAdaptor_Curve lb(eb.geom, eb.On(ib.GetMin(), gb), eb.On(ib.GetMax(), gb));
      Extrema_ExtCC ext(la, lb, 1e-10, 1e-10);
      if (ext.IsDone() && !ext.IsParallel()) {
        for (int i = 1; i <= ext.NbExt(); ++i) {
          Extrema_POnCurv pa, pb;
          ext.Points(i, pa, pb);
          pairs.emplace_back(ea.Off(pa.Parameter()), eb.Off(pb.Parameter()));
        }
      }
      return 1000;
    }
    Handle(Adaptor3d_Curve) ca, cb;
    if (!ga.IsNull())
      ca = new GeomAdaptor_Curve(ga, ia.GetMin(), ia.GetMax());
    else
      ca = new CurveAdaptor(a, ia.GetMin(), ia.GetMax(), scale);
    if (!gb.IsNull())
      cb = new GeomAdaptor_Curve(gb, ib.GetMin(), ib.GetMax());
    else
      cb = new CurveAdaptor(b, ib.GetMin(), ib.GetMax(), scale);
    Extrema_ExtCC ext(*ca, *cb, 1e-10, 1e-10);
    if (ext.IsDone() && !ext.IsParallel()) {
      for (int i = 1; i <= ext.NbExt(); ++i) {
        Extrema_POnCurv pa, pb;
        ext.Points(i, pa, pb);
        pairs.emplace_back(pa.Parameter(), pb.Parameter());
      }
    }
    return 1000;
  });
}

int32_t Deflection(const QkCurve& c, const QkExtent1d& interval, double chord, double angle,
                   uint32_t minimum, double diagonal, std::vector<double>& parameters) {
  if (!Available()) return QKGEO_UNAVAILABLE();
  const double scale = WorkingScale(chord > 0 ? chord : 1e-6, diagonal);
  return QKGEO_GUARD([&]() -> int32_t {
    const double a = interval.GetMin(), b = interval.GetMax();
    Handle(Geom_BSplineCurve) g = RecordCurve(c, scale);
    Handle(Adaptor3d_Curve) adaptor;
    if (!g.IsNull())
      adaptor = new GeomAdaptor_Curve(g, a, b);
    else
      adaptor = new CurveAdaptor(c, a, b, scale);
    // Without a chord limit the curvature deflection is left free (the size of the curve).
    const double deflection = chord > 0 ? chord * scale : std::fmax(1.0, diagonal * scale);
    const double turn = angle > 0 ? angle : M_PI;
    GCPnts_TangentialDeflection d(*adaptor, a, b, turn, deflection,
                                  static_cast<Standard_Integer>(std::max<uint32_t>(minimum + 1, 2)));
    if (d.NbPoints() > 1000000) throw Standard_Failure("work budget: too many points");
    for (int i = 1; i <= d.NbPoints(); ++i) parameters.push_back(d.Parameter(i));
    return 1000;
  });
}

uint32_t CachedCopies(const void* contextPool) {
  std::lock_guard<std::mutex> hold(g_cacheLock);
  auto it = g_caches.find(contextPool);
  return it == g_caches.end() ? 0 : static_cast<uint32_t>(it->second->entries.size());
}

// For the intersection bridge (QkOcctIntersect.cpp): the surface over the box as OCCT sees it
// (a bridged copy over the box, kept inside the copy's own domain, or the slot adaptor), and
// the guard.
Handle(Adaptor3d_Surface) SurfaceOver(const QkSurface& s, const QkExtent2d& box, double scale) {
  double up = 0, vp = 0;
  const QkSurface& answering = Answering(s, up, vp);
  Handle(Geom_Surface) g = RecordSurface(s, scale);
  if (g.IsNull()) return new SurfaceAdaptor(s, box, scale);
  const QkExtent2d own = &answering == &s ? box : answering.GetNaturalUVDomain();
  const double u0 = std::fmax(box.GetMin().x, own.GetMin().x), u1 = std::fmin(box.GetMax().x, own.GetMax().x);
  const double v0 = std::fmax(box.GetMin().y, own.GetMin().y), v1 = std::fmin(box.GetMax().y, own.GetMax().y);
  if (!(u0 < u1 && v0 < v1)) return new GeomAdaptor_Surface(g);
  return new GeomAdaptor_Surface(g, u0, u1, v0, v1);
}

int32_t GuardCall(const char* file, uint32_t line, const std::function<int32_t()>& f) noexcept {
  return Guard(file, line, f);
}

#else  // without OCCT

int32_t CurveFeet(const QkCurve&, const QkExtent1d&, const QkVector3d&, double, double,
                  std::vector<double>&) {
  return QKGEO_UNAVAILABLE();
}
int32_t SurfaceFeet(const QkSurface&, const QkExtent2d&, const QkVector3d&, double, double,
                    std::vector<QkVector2d>&) {
  return QKGEO_UNAVAILABLE();
}
int32_t CurveCurveExtrema(const QkCurve&, const QkExtent1d&, const QkCurve&, const QkExtent1d&,
                          double, double, std::vector<std::pair<double, double>>&) {
  return QKGEO_UNAVAILABLE();
}
int32_t Deflection(const QkCurve&, const QkExtent1d&, double, double, uint32_t, double,
                   std::vector<double>&) {
  return QKGEO_UNAVAILABLE();
}
uint32_t CachedCopies(const void*) { return 0; }

#endif

}  // namespace qkgeo
