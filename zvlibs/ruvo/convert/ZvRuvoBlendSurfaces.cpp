// Blend surfaces as kernel surfaces: a constant-radius blend skinned from the circular sections
// of its skeleton, a variable one through the kernel's fillet solver; the blend map that hands
// the faces of one solid copies of one conversion; one surface chosen by the current vertices;
// and a B-rep of one face per surface.
#include <cmath>

#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkMapPtrToPtr.h"
#include "qk/QkSurface.h"
#include "ZvBlendSkeleton.h"
#include "ZvBlendSupport.h"
#include "ZvCurveInterpolation.h"
#include "ZvGexaBlendSurface.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvRuvoBlendConversion.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoPointProjection.h"
#include "ZvSkinning.h"

namespace {

// These type codes are used with IsKindOf to check that kernel copies are B-splines.
constexpr int32_t kBSplineCurveType = 14033;
constexpr int32_t kBSplineSurfaceType = 15002;

// The map is made on first use and destroyed, values and all, when the library is unloaded.
class BlendMapHolder {
 public:
  // The map owns its values, the B-spline copies stored by Remember, so they are deleted before
  // the map itself.
  ~BlendMapHolder() {
    Clean();
    delete m_map;
  }
  QkMapPtrToPtr* Get() {
    if (m_map == nullptr) m_map = new (static_cast<const QkContext*>(nullptr)) QkMapPtrToPtr(100, nullptr);
    return m_map;
  }
  uint32_t Count() const { return m_map == nullptr ? 0 : m_map->GetCount(); }
  // Deletes every stored copy and empties the map, keeping the map itself for reuse.
  void Clean() {
    if (m_map == nullptr || m_map->IsEmpty()) return;
    QkTA<void*> values;
    m_map->GetAllValues(values);
    for (uint32_t i = 0; i < values.GetSize(); ++i)
      delete static_cast<QkBSplineSurface*>(values[i]);
    m_map->RemoveAll();
  }

 private:
  QkMapPtrToPtr* m_map = nullptr;
};

BlendMapHolder& BlendMap() {
  // A function-local static, built on first call and destroyed at unload.
  static BlendMapHolder holder;
  return holder;
}

// A copy of a B-spline surface in the context; 1002 when it cannot be had.
ZvResultCode CopySurface(const QkContext& context, const QkBSplineSurface* surface,
                         QkBSplineSurface*& copy) {
  copy = nullptr;
  QkSurface* made = nullptr;
  ZV_RGO_CHECK(surface->Copy(context, made));
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // A copy that is not a B-spline surface is deleted and reported as a failure.
  if (!made->IsKindOf(kBSplineSurfaceType)) {
    delete made;
    ZV_RGO_FAIL_WITH(ZV_FAIL);
  }
  copy = static_cast<QkBSplineSurface*>(made);
  return ZV_OK;
}

// Stores a copy of the surface under the key (nothing for a null key). A key already holding a
// surface keeps it.
ZvResultCode Remember(const QkContext& context, const void* key, const QkBSplineSurface* surface) {
  if (key == nullptr) return ZV_OK;
  QkMapPtrToPtr* map = BlendMap().Get();
  if (map == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The first surface stored for a key stays; later conversions under the same key do not replace
  // it.
  if (map->GetValueAt(const_cast<void*>(key)) != nullptr) return ZV_OK;
  QkBSplineSurface* copy = nullptr;
  ZV_RGO_CHECK(CopySurface(context, surface, copy));
  const uint32_t before = map->GetCount();
  void*& slot = (*map)[const_cast<void*>(key)];
  // The key held nothing before, so a working insert must grow the count; an unchanged count means
  // the insert failed.
  if (map->GetCount() == before) {
    delete copy;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // The map takes the copy; the caller keeps `surface`.
  slot = copy;
  return ZV_OK;
}

// Appends the surface to the caller's array; on failure it is deleted.
ZvResultCode Hand(QkTA<QkBSplineSurface*>& surfaces, QkBSplineSurface* surface) {
  const uint32_t before = surfaces.GetSize();
  surfaces.Add(surface);
  // A failed Add is detected by the unchanged size, and the surface is deleted here so the caller
  // need not.
  if (surfaces.GetSize() != before + 1) {
    delete surface;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

void DeleteAll(ZvStdVector<QkBSplineCurve*>& curves) {
  for (uint32_t i = 0; i < curves.size(); ++i) delete curves[i];
  curves.clear();
}

// The kernel's skinning of the sections (each at its parameter), u reversed afterwards. A
// failure is tried once more; a surface the kernel did not make is a failure.
ZvResultCode KernelSkinning(const QkContext& context, ZvStdVector<QkBSplineCurve*>& sections,
                            const ZvStdVector<double>& parameters, bool closed,
                            QkBSplineSurface*& surface) {
  // For a closed spine the last section is replaced by a copy of the first, so the skin closes
  // exactly. If the copy fails, the last section is simply kept.
  if (closed && sections.size() > 1) {
    QkCurve* copy = nullptr;
    if (sections[0]->Copy(context, copy) == ZV_OK && copy != nullptr) {
      if (copy->IsKindOf(kBSplineCurveType)) {
        delete sections[sections.size() - 1];
        sections[sections.size() - 1] = static_cast<QkBSplineCurve*>(copy);
      } else {
        delete copy;
      }
    }
  }
  QkTA<QkBSplineCurve*> curves;
  QkTA<double> at;
  for (uint32_t i = 0; i < sections.size(); ++i) {
    curves.Add(sections[i]);
    at.Add(parameters[i]);
  }
  // A short array means an Add failed.
  if (curves.GetSize() != sections.size() || at.GetSize() != sections.size())
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The sections' knots are synchronised first, because skinning needs compatible curves.
  ZV_RGO_CHECK(QkBSplineCurve::SyncronizeKnotsOfCurves(curves, 1e-8, 0.0));
  QkSurface* slots[2] = {nullptr, nullptr};
  QkBSplineSurface* made = nullptr;
  int32_t rc = QkBSplineSurface::CreateSkinnedSurface(context, curves, 1, QK_V_PARAM, 0.0,
                                                     nullptr, nullptr, 0, at, slots, made, 3);
  // The second attempt is identical to the first. A success that yields no surface counts as a
  // failure.
  if (rc != ZV_OK || made == nullptr) {
    delete made;
    made = nullptr;
    rc = QkBSplineSurface::CreateSkinnedSurface(context, curves, 1, QK_V_PARAM, 0.0, nullptr,
                                                nullptr, 0, at, slots, made, 3);
    if (rc == ZV_OK && made == nullptr) rc = ZV_FAIL;
    if (rc != ZV_OK) {
      delete made;
      ZV_RGO_FAIL_WITH(rc);
    }
  }
  // Reversing u is part of the result, and a failed reverse discards the surface.
  rc = made->Reverse(QK_U_PARAM);
  if (rc != ZV_OK) {
    delete made;
    ZV_RGO_FAIL_WITH(rc);
  }
  surface = made;
  return ZV_OK;
}

}  // namespace

uint32_t ZvBlendMapCount() { return BlendMap().Count(); }

void ZvGexaObjectToRuvo::CleanBlendMap() { BlendMap().Clean(); }

// Skins a constant-radius blend in two passes over the skeleton's sample parameters. The first
// pass chains each sample's contact UVs into the next as starting values and keeps the largest
// section deviation, whatever GetSection returns. The second pass restarts each sample from its
// recorded contacts and keeps only the sections that succeed, with their parameters, so both lists
// stay aligned. The sections are then skinned by this library (`own`) or by the kernel, and they
// are deleted on every path.
ZvResultCode ZvMakeSkinnedBlendSurface(const QkContext& context, const QkBSplineCurve* spine,
                                       double radius, const ZvBlendSupportBase& left,
                                       const ZvBlendSupportBase& right, double tolerance,
                                       bool own, const ZvGexaBlendCrossSection* crossSection,
                                       double& deviation, QkBSplineSurface*& surface) {
  surface = nullptr;
  deviation = 0.0;
  if (spine == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZvBlendSkeleton skeleton(spine, radius, left, right, tolerance);
  QkTA<double> samples;
  ZV_RGO_CHECK(skeleton.GetSuggestedSampleParameters(spine, samples));
  if (samples.GetSize() == 0) ZV_RGO_FAIL_WITH(ZV_ASSERT_FAILURE);
  const bool closed = spine->IsClosed(spine->GetNaturalInterval(), tolerance) != 0;

  // First pass: the contacts of every sample, each the start of the next, and the deviation.
  int firstGood = 1, secondGood = 1;
  QkVector2d uv1(0, 0), uv2(0, 0);
  ZvStdVector<QkVector2d> leftUVs, rightUVs;
  for (uint32_t i = 0; i < samples.GetSize(); ++i) {
    ZvStdAutoPtr<QkBSplineCurve> section;
    double sectionDeviation = 0.0;
    (void)skeleton.GetSection(context, samples[i], section, firstGood, secondGood,
                              sectionDeviation, uv1, uv2, crossSection);
    if (sectionDeviation > deviation) deviation = sectionDeviation;
    leftUVs.push_back(uv1);
    rightUVs.push_back(uv2);
    if (leftUVs.IsOkay() != ZV_OK || rightUVs.IsOkay() != ZV_OK)
      ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }

  // Second pass: the sections that can be had, from the contacts of the first.
  ZvStdVector<QkBSplineCurve*> sections;
  ZvStdVector<double> parameters;
  ZvResultCode rc = ZV_OK;
  for (uint32_t i = 0; i < samples.GetSize() && rc == ZV_OK; ++i) {
    uv1 = leftUVs[i];
    uv2 = rightUVs[i];
    ZvStdAutoPtr<QkBSplineCurve> section;
    double sectionDeviation = 0.0;
    if (skeleton.GetSection(context, samples[i], section, firstGood, secondGood,
                            sectionDeviation, uv1, uv2, crossSection) != ZV_OK ||
        section.get() == nullptr)
      continue;
    // The raw pointer is pushed before release, so a failed push leaves the section with its
    // holder to be deleted.
    sections.push_back(section.get());
    if (sections.IsOkay() != ZV_OK) {
      rc = ZV_OUT_OF_MEMORY;
      break;
    }
    section.release();
    parameters.push_back(samples[i]);
    // If this push fails, `sections` holds one more entry than `parameters`; the loop stops and
    // DeleteAll frees them all.
    if (parameters.IsOkay() != ZV_OK) rc = ZV_OUT_OF_MEMORY;
  }
  if (rc != ZV_OK) {
    DeleteAll(sections);
    ZV_RGO_FAIL_WITH(rc);
  }

  if (own) {
    ZvStdVector<double> knots;
    rc = GetKnotsFromParameters(parameters, 3, knots);
    ZvStdAutoPtr<QkBSplineSurface> made;
    if (rc == ZV_OK) rc = SkinCompatiableCurves(context, sections, parameters, 3, knots, made);
    DeleteAll(sections);
    if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
    surface = made.release();
    return ZV_OK;
  }
  rc = KernelSkinning(context, sections, parameters, closed, surface);
  DeleteAll(sections);
  if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvSkinBlendSurface(const QkContext& context, const QkBSplineCurve* spine,
                                double radius, const ZvBlendSupportBase& left,
                                const ZvBlendSupportBase& right, double tolerance,
                                int algorithm, const ZvGexaBlendCrossSection* crossSection,
                                double& deviation, QkBSplineSurface*& surface) {
  surface = nullptr;
  bool firstOwn = false, fallBack = false;
  // Algorithm 0 is kernel then own, 1 is own then kernel, 2 is kernel only, and 3 is own only. A
  // fallback reruns the whole two-pass sampling.
  switch (algorithm) {
    case 0: firstOwn = false; fallBack = true; break;
    case 1: firstOwn = true; fallBack = true; break;
    case 2: firstOwn = false; fallBack = false; break;
    case 3: firstOwn = true; fallBack = false; break;
    default: ZV_RGO_FAIL_WITH(ZV_FAIL);
  }
  ZvResultCode rc = ZvMakeSkinnedBlendSurface(context, spine, radius, left, right, tolerance,
                                              firstOwn, crossSection, deviation, surface);
  if (rc == ZV_OK) return ZV_OK;
  if (!fallBack) ZV_RGO_FAIL_WITH(rc);
  ZV_RGO_CHECK(ZvMakeSkinnedBlendSurface(context, spine, radius, left, right, tolerance,
                                         !firstOwn, crossSection, deviation, surface));
  return ZV_OK;
}

// A blend with a cached conversion for its original surface gets a fresh copy of it. A variable
// blend goes through ConvertSurfaceVariableRadius. A constant blend gets its spine and both
// supports converted analytically, is skinned with its left radius, then has its attributes added.
// Each new surface is cached by key before it is appended, and each successful path appends one
// surface to `surfaces`.
ZvResultCode ZvGexaObjectToRuvo::ConvertSurfaceInternal(const ZvGexaBlendSurface* blend,
                                                        QkTA<QkBSplineSurface*>& surfaces) {
  if (blend == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const void* key = blend->GetOrigSurface();
  if (key != nullptr) {
    QkMapPtrToPtr* map = BlendMap().Get();
    const void* held = map == nullptr ? nullptr : map->GetValueAt(const_cast<void*>(key));
    if (held != nullptr) {
      QkBSplineSurface* copy = nullptr;
      ZV_RGO_CHECK(CopySurface(Context, static_cast<const QkBSplineSurface*>(held), copy));
      ZV_RGO_CHECK(Hand(surfaces, copy));
      return ZV_OK;
    }
  }

  if (blend->IsVariable()) {
    QkBSplineSurface* made = nullptr;
    ZV_RGO_CHECK(ConvertSurfaceVariableRadius(blend, made));
    // A variable blend that gives no surface is a failure, never a blend without faces.
    if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
    ZvResultCode rc = Remember(Context, key, made);
    if (rc != ZV_OK) {
      delete made;
      ZV_RGO_FAIL_WITH(rc);
    }
    ZV_RGO_CHECK(Hand(surfaces, made));
    return ZV_OK;
  }

  // A constant blend without a spine fails with code 2328.
  if (blend->GetSpine() == nullptr) ZV_RGO_FAIL_WITH(2328);
  QkBSplineCurve* spine = nullptr;
  ZV_RGO_CHECK(ConvertCurve(3, blend->GetSpine(), spine));
  ZvStdAutoPtr<QkBSplineCurve> spineHolder(spine);
  ZvStdAutoPtr<ZvBlendSupportBase> left, right;
  ZV_RGO_CHECK(ConvertBlendSupport(spine, blend->GetLeftOffset(), blend->GetLeftSupport(),
                                   Tolerance3D, blend->GetFitTolerance(), true, left));
  ZV_RGO_CHECK(ConvertBlendSupport(spine, blend->GetRightOffset(), blend->GetRightSupport(),
                                   Tolerance3D, blend->GetFitTolerance(), true, right));
  double deviation = 0.0;
  QkBSplineSurface* made = nullptr;
  ZV_RGO_CHECK(ZvSkinBlendSurface(Context, spine, std::fabs(blend->GetLeftOffset()), *left.get(),
                                  *right.get(), Tolerance3D, SkinningAlgorithm,
                                  blend->GetCrossSection(), deviation, made));
  // Remember stores only a copy, so `made` is still this method's and is deleted if attributes or
  // caching fail.
  ZvResultCode rc = ConvertAttributes(blend, made);
  if (rc == ZV_OK) rc = Remember(Context, key, made);
  if (rc != ZV_OK) {
    delete made;
    ZV_RGO_FAIL_WITH(rc);
  }
  ZV_RGO_CHECK(Hand(surfaces, made));
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertSurface(const ZvGexaBlendSurface* blend,
                                                QkTA<QkBSplineSurface*>& surfaces) {
  ZV_RGO_CHECK(ConvertSurfaceInternal(blend, surfaces));
  return ZV_OK;
}

// Converts the blend and, when there are several surfaces, keeps the one whose drops of the
// current vertices lie closest. Example: summed distances of 0.3 and 0.2 keep the second, while a
// vertex that does not drop within ten times the 3D tolerance scores 1e50. Every surface other
// than the one returned is deleted.
ZvResultCode ZvGexaObjectToRuvo::ConvertSurface(const ZvGexaBlendSurface* blend,
                                                QkSurface*& out) {
  out = nullptr;
  QkTA<QkBSplineSurface*> surfaces;
  ZvResultCode rc = ConvertSurfaceInternal(blend, surfaces);
  // A success that returns no surfaces is turned into an assertion failure.
  if (rc == ZV_OK && surfaces.GetSize() == 0) rc = ZV_RGO_ASSERT2(false);
  uint32_t best = 0;
  if (rc == ZV_OK && surfaces.GetSize() > 1) {
    // Each surface scored by how far the current vertices lie from it; the first of the
    // lowest scores wins.
    const double tolerance = 10.0 * Tolerance3D;
    double bestScore = 0.0;
    for (uint32_t i = 0; i < surfaces.GetSize() && rc == ZV_OK; ++i) {
      double score = 0.0;
      for (uint32_t j = 0; j < CurrentVertices.size() && rc == ZV_OK; ++j) {
        bool found = false;
        QkVector3d uv;
        rc = ZvDropPoint(surfaces[i], CurrentVertices[j], tolerance, found, uv);
        if (rc != ZV_OK) break;
        if (!found) {
          score = 1e50;
          break;
        }
        QkVector3d onSurface;
        rc = surfaces[i]->EvaluatePoint(QkVector2d(uv.x, uv.y), onSurface);
        if (rc == ZV_OK) score += (onSurface - CurrentVertices[j]).Length();
      }
      if (rc == ZV_OK && (i == 0 || score < bestScore)) {
        bestScore = score;
        best = i;
      }
    }
  }
  // On failure every surface is deleted, and `out` stays null.
  if (rc != ZV_OK) {
    for (uint32_t i = 0; i < surfaces.GetSize(); ++i) delete surfaces[i];
    ZV_RGO_FAIL_WITH(rc);
  }
  for (uint32_t i = 0; i < surfaces.GetSize(); ++i)
    if (i != best) delete surfaces[i];
  out = surfaces[best];
  return ZV_OK;
}

// Builds one face per surface over its natural UV domain. Each array slot is cleared before its
// surface is handed over, so after a failure only the surfaces not yet handed are deleted, along
// with the B-rep. A plain ZV_FAIL from face creation is reported as 2202.
ZvResultCode ZvGexaObjectToRuvo::ConvertSurface(const ZvGexaBlendSurface* blend, QkBrep*& out) {
  out = nullptr;
  QkTA<QkBSplineSurface*> surfaces;
  ZV_RGO_CHECK(ConvertSurfaceInternal(blend, surfaces));
  QkBrep* brep = new (Context) QkBrep();
  if (brep == nullptr) {
    for (uint32_t i = 0; i < surfaces.GetSize(); ++i) delete surfaces[i];
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  brep->SetTolerance(Tolerance3D);
  for (uint32_t i = 0; i < surfaces.GetSize(); ++i) {
    QkFace* face = nullptr;
    QkBSplineSurface* surface = surfaces[i];
    surfaces[i] = nullptr;
    // The B-rep takes the surface whatever the answer.
    int32_t rc = brep->CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), face);
    if (rc != ZV_OK) {
      for (uint32_t j = i + 1; j < surfaces.GetSize(); ++j) delete surfaces[j];
      delete brep;
      ZV_RGO_FAIL_WITH(rc == ZV_FAIL ? 2202 : rc);
    }
  }
  out = brep;
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertBlendSurface(const ZvGexaSurface* blend, QkSurface*& out) {
  out = nullptr;
  // Only a surface whose minor type is blend is accepted.
  if (blend == nullptr || blend->GetMinorType() != kZvGexaSurfaceBlend)
    ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZV_RGO_CHECK(ConvertSurface(static_cast<const ZvGexaBlendSurface*>(blend), out));
  return ZV_OK;
}
