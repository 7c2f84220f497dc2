// Stand-in for the kernel's search for duplicate faces: faces lying on one another.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkBrepEditor.h"
#include "QkBrepMeasure.h"
#include "QkGeomSupport.h"
#include "QkTopologySearch.h"
#include "qk/QkSew.h"
#include "qk/QkSurface.h"

using E = QkBrepEditor;

namespace {

// The face's box (its vertices and a grid of its points), and a count x count grid of points of
// the face: the points of a grid over its UV box that lie inside it.
struct Sampled {
  QkFace* face = nullptr;
  QkExtent3d box;
  std::vector<QkVector3d> points;
  double area = 0;
  bool ok = false;
};

Sampled Sample(QkFace* face, uint32_t count) {
  Sampled s;
  s.face = face;
  std::vector<qksearch::UVLoop> loops;
  if (!face->GetSurface() || qksearch::FaceUVLoops(*face, 8, loops) != 1000 || loops.empty()) return s;
  if (qkmeasure::FaceArea(*face, s.area) != 1000) return s;
  double lu = HUGE_VAL, hu = -HUGE_VAL, lv = HUGE_VAL, hv = -HUGE_VAL;
  for (const auto& l : loops)
    for (const QkVector2d& p : l.points) {
      lu = std::min(lu, p.x);
      hu = std::max(hu, p.x);
      lv = std::min(lv, p.y);
      hv = std::max(hv, p.y);
    }
  for (QkVertex* v : E::VerticesOf(face)) s.box.AddPoint3d(v->GetPoint());
  const uint32_t n = std::max(count, 2u);
  // The grid's cells' centres, so that no point lies on the boundary.
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = 0; j < n; ++j) {
      const QkVector2d uv(lu + (hu - lu) * (i + 0.5) / n, lv + (hv - lv) * (j + 0.5) / n);
      if (qksearch::Winding(loops, uv) == 0) continue;
      QkVector3d p;
      if (face->GetSurface()->EvaluatePoint(uv, p) != 1000) return s;
      s.points.push_back(p);
      s.box.AddPoint3d(p);
    }
  s.ok = !s.points.empty();
  return s;
}

// Whether every grid point of `a` lies on `b` within the tolerance.
bool LiesOn(const Sampled& a, const Sampled& b, double tolerance) {
  for (const QkVector3d& p : a.points) {
    QkPointClassType c = QK_POINT_UNCLASSIFIED;
    if (b.face->Point3DClassify(p, tolerance, 0, c) != 1000 || c == QK_POINT_UNCLASSIFIED) return false;
  }
  return true;
}

}  // namespace

int32_t QkSew::FindDuplicateFaces(QkBrep* brep, double factor, uint32_t count, QkTA<QkFace*>& faces) {
  faces.SetSize(0);
  if (!brep) return QKG_FAIL(1001, "no B-rep to search");
  if (!std::isfinite(factor) || !(factor > 0)) return QKG_FAIL(1001, "an area factor not finite and above 0");
  if (!std::isfinite(m_tolerance) || !(m_tolerance > 0))
    return QKG_FAIL(1001, "a tolerance not finite and above 0");
  if (count == 0 || count > 64) return QKG_FAIL(1001, "a grid count out of range");
  std::vector<QkFace*> all;
  if (QkOwningTopology* holder = E::FaceHolder(*brep)) {
    QkTopology* c = holder->GetList();
    for (uint32_t i = 0; i < holder->GetSize() && c; ++i, c = c->GetNext()) all.push_back(static_cast<QkFace*>(c));
  }
  if (all.size() > 20000) return QKG_FAIL(1001, "more faces than one search takes");
  std::vector<Sampled> samples;
  for (QkFace* f : all) samples.push_back(Sample(f, count));
  std::vector<char> listed(all.size(), 0);
  for (size_t j = 1; j < all.size(); ++j) {
    const Sampled& later = samples[j];
    if (!later.ok) continue;
    for (size_t i = 0; i < j && !listed[j]; ++i) {
      const Sampled& earlier = samples[i];
      if (!earlier.ok || listed[i]) continue;
      QkExtent3d a = earlier.box, b = later.box;
      if (a.MinimumDistance(b) > m_tolerance) continue;
      if (std::fabs(earlier.area - later.area) >= std::max(earlier.area, later.area) / factor) continue;
      if (!LiesOn(later, earlier, m_tolerance) || !LiesOn(earlier, later, m_tolerance)) continue;
      listed[j] = 1;
      const uint32_t before = faces.GetSize();
      faces.Add(all[j]);
      if (faces.GetSize() != before + 1) {
        faces.SetSize(0);
        return QKG_FAIL(1002, "no memory for the list of faces");
      }
    }
  }
  return 1000;
}
