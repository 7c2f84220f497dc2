// Stand-in for the kernel's piecewise merge: OCCT's general fuse of the two B-reps, rebuilt into
// the primary one with the faces that survive kept as the same objects.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "QkBrepBuilder.h"
#include "QkBrepEditor.h"
#include "QkFuseBridge.h"
#include "QkGeomSupport.h"
#include "qk/QkBrepData.h"
#include "qk/QkMerge.h"

using E = QkBrepEditor;

namespace {

// `kept` takes the place, the geometry and the uses of `made`, which takes kept's old ones (and
// goes with the B-rep that held `kept`). Attributes, indexes and identity stay with the objects.
void TakePlace(QkFace* kept, QkFace* made) {
  QkFaceuse* usesOfKept[2] = {E::Up(kept), E::Down(kept)};
  QkFaceuse* usesOfMade[2] = {E::Up(made), E::Down(made)};
  std::swap(E::SurfaceOf(kept), E::SurfaceOf(made));
  std::swap(E::SenseOf(kept), E::SenseOf(made));
  std::swap(E::DomainOf(kept), E::DomainOf(made));
  std::swap(E::UpwardOf(kept), E::UpwardOf(made));
  const double tolerance = kept->GetTolerance();
  kept->SetTolerance(made->GetTolerance());
  made->SetTolerance(tolerance);
  for (QkFaceuse* use : usesOfKept)
    if (use) E::FaceOf(use) = made;
  for (QkFaceuse* use : usesOfMade)
    if (use) E::FaceOf(use) = kept;
  E::ExchangePlaces(kept, made);
}

}  // namespace

int32_t QkMerge::PiecewiseMerge(QkSurfaceRelationType, int, int, QkBrep*& result) {
  QkBrep* a = m_intersector.GetPrimaryBrep();
  QkBrep* b = m_intersector.GetOtherBrep();
  if (!a || !b || a == b) return QKG_FAIL(1001, "the merge has not two B-reps");
  if (a->GetContext() != b->GetContext() || !a->GetContext())
    return QKG_FAIL(1001, "B-reps of two contexts cannot be merged");
  const QkContext& context = *a->GetContext();
  QkBrepData* data = nullptr;
  std::vector<QkFace*> origins;
  std::string why;
  int32_t rc = qkfusebridge::Fuse(*a, *b, context, data, origins, why);
  if (rc != 1000) return QKG_FAIL(rc, why.empty() ? "no memory for the general fuse" : why.c_str());
  QkBrep* built = new (context) QkBrep();
  if (!built) {
    delete data;
    return QKG_FAIL(1002, "no memory for the general fuse's B-rep");
  }
  QkTA<QkAttribute*> attributes;
  rc = built->MakeTopologyFromData(data, attributes, 0, 1);
  delete data;
  QkTA<QkFace*> faces;
  if (rc == 1000) built->GetFaces(faces);
  if (rc != 1000 || faces.GetSize() != origins.size()) {
    delete built;
    return QKG_FAIL(rc == 1002 ? 1002 : 1001, "the general fuse's result cannot be built");
  }
  // Every face of the result gets the UV curves of its edge uses, as the faces it replaces had.
  for (uint32_t i = 0; i < faces.GetSize() && rc == 1000; ++i) {
    double r[6];
    rc = faces[i]->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]);
  }
  if (rc != 1000) {
    delete built;
    return QKG_FAIL(rc == 1002 ? 1002 : 1001, "the general fuse's faces get no UV curves");
  }
  // The first image of each face is that face; further images get copies of its attributes.
  std::set<QkFace*> kept;
  std::vector<std::pair<QkFace*, QkFace*>> places, copies;
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    if (kept.insert(origins[i]).second)
      places.push_back({origins[i], faces[i]});
    else
      copies.push_back({origins[i], faces[i]});
  }
  for (const auto& [from, to] : copies)
    if (E::CopyAttributes(from, to) != 1000) {
      // The fuse stands; the attribute is lost on that piece only.
      qkos_ErrorMessage(1002, __FILE__, __LINE__, "no memory for a piece's attributes");
    }
  // A's old topology moves aside into a B-rep of its own before the result moves in, so that a
  // merge that fails puts it back (a merge fails before it moves anything): A and B are then as
  // they were. Taking places is undone by taking them again.
  for (const auto& [from, to] : places) TakePlace(from, to);
  QkBrep* old = nullptr;
  bool aside = false;  // old holds A's topology
  auto undo = [&](int32_t code, const char* why) {
    if (aside && a->MergeBrep(old, 0, 0, 0) != 1000)
      qkos_ErrorMessage(1001, __FILE__, __LINE__, "the first B-rep cannot be put back");
    for (const auto& [from, to] : places) TakePlace(from, to);
    delete old;
    delete built;
    return QKG_FAIL(code, why);
  };
  old = new (context) QkBrep();
  if (!old) return undo(1002, "no memory for the general fuse's B-rep");
  old->SetTolerance(a->GetTolerance());
  if ((rc = old->MergeBrep(a, 0, 0, 0)) != 1000)
    return undo(rc == 1002 ? 1002 : 1001, "the first B-rep cannot be set aside");
  aside = true;
  if ((rc = a->MergeBrep(built, 0, 0, 0)) != 1000)
    return undo(rc == 1002 ? 1002 : 1001, "the general fuse's result cannot be merged");
  delete old;
  delete built;
  QkBrepBuilder::DeleteTopology(*b, false);
  for (int i = 0; i < 2; ++i) {
    m_vertices[i].SetSize(0);
    m_edges[i].SetSize(0);
  }
  result = a;
  return 1000;
}
