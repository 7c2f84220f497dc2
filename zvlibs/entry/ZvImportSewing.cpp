/*
 * Drives the kernel's sewing object over imported B-reps. SewOpenBreps picks the open B-reps and
 * hands each to SewBrep, which runs edge-length sewing and then passes at growing tolerances.
 * RemoveDuplicateFaces searches each B-rep for duplicate faces and deletes them. Before each
 * kernel call the sewing object goes to the observer, when one is set, so tests see exactly what
 * the kernel receives.
 */
#include "ZvImportSewing.h"

#include <cmath>

#include "qk/QkBrep.h"
#include "qk/QkExtent3d.h"
#include "qk/QkSew.h"
#include "ZvEntryTrace.h"

namespace {

ZvSewingObserver g_observer = nullptr;

void Observe(ZvSewingCall call, const QkSew& sew, const QkBrep* brep) {
  if (g_observer != nullptr) g_observer(call, sew, brep);
}

// Restores the B-rep's editing word when the scope ends.
class EditingWordScope {
 public:
  // The destructor puts the saved word back, so every early return through ZV_ENTRY_CHECK restores
  // it as well.
  EditingWordScope(QkBrep* brep, uint32_t word) : m_brep(brep), m_saved(brep->GetEditingWord()) {
    m_brep->SetEditingWord(word);
  }
  ~EditingWordScope() { m_brep->SetEditingWord(m_saved); }
  EditingWordScope(const EditingWordScope&) = delete;
  EditingWordScope& operator=(const EditingWordScope&) = delete;

 private:
  QkBrep* m_brep;
  uint32_t m_saved;
};

// At most this many sewing passes: with a tolerance that keeps growing while the passes keep
// sewing, the loop still ends.
constexpr uint32_t kMaxPasses = 64;

}  // namespace

void ZvSetSewingObserver(ZvSewingObserver observer) { g_observer = observer; }

ZvResultCode SewBrep(QkBrep* brep, double tolerance, uint32_t& sewn) {
  (void)tolerance;
  if (brep == nullptr) ZV_ENTRY_FAIL_WITH(ZV_FAIL);
  EditingWordScope editing(brep, 1);
  QkExtent3d box;
  ZV_ENTRY_CHECK(brep->CalculateBoundingBox(box, 1));
  const double squared = box.GetSize().LengthSquared();
  const double diagonal = squared > 0.0 ? std::sqrt(squared) : 0.0;
  double t = brep->GetTolerance() / 10.0;

  QkSewCallBack callBack;
  {
    QkSew sew(callBack, diagonal / 1000.0, 0, 0);
    sew.m_word3 = 1;
    uint32_t joined = 0, pairs = 0;
    Observe(ZvSewingCall::EdgeLength, sew, brep);
    ZV_ENTRY_CHECK(sew.EdgeLengthSewing(brep, 20, joined, pairs));
    if (pairs == 0) {
      sew.m_word1 = 1;
      Observe(ZvSewingCall::EdgeLength, sew, brep);
      ZV_ENTRY_CHECK(sew.EdgeLengthSewing(brep, 20, joined, pairs));
    }
  }
  // With a B-rep tolerance of 1e-3 the passes run at 1e-4, 4e-4, 1.6e-3 and 6.4e-3, and 2.56e-2
  // ends the loop. The finiteness test ends it at once for a NaN or infinite tolerance.
  for (uint32_t pass = 1; pass <= kMaxPasses && std::isfinite(t) && t < 10.0 * brep->GetTolerance();
       ++pass) {
    QkSew sew(callBack, t, 0, 0);
    sew.m_word3 = 0;
    sew.m_word4 = 1;
    sew.m_word5 = 0;
    sew.m_word6 = pass > 2 ? 1 : 0;
    sew.m_word7 = 0;
    uint32_t joined = 0;
    double least = 0.0, largest = 0.0;
    Observe(ZvSewingCall::Pass, sew, brep);
    // A failing pass answers 1001 instead of the kernel's code.
    if (sew.DoSewing(brep, nullptr, nullptr, joined, sewn, least, largest) != ZV_OK) return ZV_FAIL;
    if (sewn == 0) break;
    t *= 4.0;
  }
  return ZV_OK;
}

ZvResultCode SewOpenBreps(QkTA<QkBrep*>& breps) {
  const uint32_t count = breps.GetSize();
  QkTA<QkRegion*> regions;
  for (uint32_t i = 0; i < count; ++i) {
    QkBrep* brep = breps[i];
    if (brep == nullptr) continue;
    regions.ReSet();
    brep->GetRegions(regions);
    // A B-rep with two or more regions is taken as closed and left unsewn.
    if (regions.GetSize() >= 2) continue;
    uint32_t sewn = 0;
    // SewBrep saves this 1 and restores it, so the word has to be cleared here, both after a
    // failure and after success.
    brep->SetEditingWord(1);
    if (SewBrep(brep, brep->GetTolerance(), sewn) != ZV_OK) {
      brep->SetEditingWord(0);
      return ZV_FAIL;
    }
    if (sewn != 0) {
      int flipped = 0;
      QkTimerCallback timer;
      brep->OrientTrimmedSurfaces(1, flipped, 1, &timer);
    }
    brep->SetEditingWord(0);
  }
  return ZV_OK;
}

ZvResultCode RemoveDuplicateFaces(QkTA<QkBrep*>& breps) {
  QkTA<QkFace*> faces;
  faces.SetDataSize(32);
  QkSewCallBack callBack;
  for (uint32_t i = 0; i < breps.GetSize(); ++i) {
    QkBrep* brep = breps[i];
    if (brep == nullptr) continue;
    // Each B-rep gets its own sewing object at that B-rep's tolerance, and the face list is reset
    // so it holds only this B-rep's duplicates.
    QkSew sew(callBack, brep->GetTolerance(), 1, 1);
    faces.ReSet();
    Observe(ZvSewingCall::DuplicateSearch, sew, brep);
    ZV_ENTRY_CHECK(sew.FindDuplicateFaces(brep, 100.0, 5, faces));
    for (uint32_t f = 0; f < faces.GetSize(); ++f) brep->DeleteFace(faces[f]);
    int flipped = 0;
    QkTimerCallback timer;
    brep->OrientTrimmedSurfaces(1, flipped, 0, &timer);
  }
  return ZV_OK;
}
