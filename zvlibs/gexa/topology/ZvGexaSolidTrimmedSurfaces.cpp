// Solids handed on face by face: the trimmed surfaces of shells, B-reps and non-manifold B-reps,
// with the attributes of the enclosing objects merged into each.
#include "ZvGexaAttributeList.h"
#include "ZvGexaBrep.h"
#include "ZvGexaTopologySupport.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvMessageLogger.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdMap.h"

namespace {

// Replaces the surface's chain by `outer` merged with it, the surface's attributes preferred
// (names join as "outer: surface").
ZvResultCode MergeEnclosingAttributes(const ZvGexaAttribute* outer, ZvGexaTrimmedSurface& surface) {
  ZvGexaAttribute* merged = nullptr;
  ZvResultCode rc = MergeAttributeLists(outer, surface.GetFirstAttribute(), false, merged);
  if (rc != ZV_OK) {
    delete merged;
    ZV_FAIL_WITH(rc);
  }
  surface.ResetAttributes(merged);
  return ZV_OK;
}

ZvResultCode ReportUnmadeFace(ZvAbstractMessageLogger& logger, const ZvGexaSolidFace& face,
                              ZvResultCode code) {
  ZvStdString text("Unable to create B-rep face");
  const ZvGexaNameProperty* name = FindNameProperty(face.p_attribute);
  if (name && name->GetName().size() != 0) {
    text += " (";
    text += name->GetName();
    text += ")";
  }
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return logger.SendWithReason(ZvSeverityError, text, code);
}

}  // namespace

ZvResultCode ZvGexaShell::MakeTrimmedSurfacesLog(ZvStdVector<ZvGexaTrimmedSurface*>& surfaces,
                                                 ZvAbstractMessageLogger* logger) const {
  ZvStdMap<unsigned, bool> made;
  for (uint32_t i = 0; i < p_face_list.size(); ++i) {
    unsigned faceIndex = p_face_list[i].first;
    if (made.find(faceIndex) != made.end()) continue;
    ZvStdAutoPtr<ZvGexaTrimmedSurface> surface;
    ZvResultCode rc = p_components.MakeFace(faceIndex, surface);
    if (rc != ZV_OK) {
      // The face is skipped, not marked: a later entry of it is tried again.
      if (logger) ReportUnmadeFace(*logger, *p_components.GetFace(faceIndex), rc);
      continue;
    }
    if (!p_face_list[i].second) surface->Invert();
    ZV_CHECK(MergeEnclosingAttributes(GetFirstAttribute(), *surface.get()));
    // A list that cannot grow keeps the surfaces appended before; this one is deleted.
    ZV_CHECK(ZvAppendKeeping(surfaces, surface.get()));
    surface.release();
    made[faceIndex] = true;
    if (made.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaBrep::MakeTrimmedSurfacesLog(ZvStdVector<ZvGexaTrimmedSurface*>& surfaces,
                                                ZvAbstractMessageLogger* logger) const {
  uint32_t first = surfaces.size();
  if (p_is_open_shell) {
    for (uint32_t i = 0; i < p_open_shells.size(); ++i)
      ZV_CHECK(p_open_shells[i]->MakeTrimmedSurfacesLog(surfaces, logger));
  } else {
    for (uint32_t i = 0; i < p_closed_shells.size(); ++i)
      ZV_CHECK(p_closed_shells[i].first->MakeTrimmedSurfacesLog(surfaces, logger));
  }
  for (uint32_t i = first; i < surfaces.size(); ++i)
    ZV_CHECK(MergeEnclosingAttributes(GetFirstAttribute(), *surfaces[i]));
  return ZV_OK;
}

ZvResultCode ZvGexaNMTBrep::MakeTrimmedSurfacesLog(ZvStdVector<ZvGexaTrimmedSurface*>& surfaces,
                                                   ZvAbstractMessageLogger* logger) const {
  for (uint32_t i = 0; i < p_breps.size(); ++i)
    ZV_CHECK(p_breps[i]->MakeTrimmedSurfacesLog(surfaces, logger));
  for (uint32_t i = 0; i < p_nmt_shells.size(); ++i)
    ZV_CHECK(p_nmt_shells[i].first->MakeTrimmedSurfacesLog(surfaces, logger));
  return ZV_OK;
}
