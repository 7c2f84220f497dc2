// The driver's solids: nothing, loose faces, one exploded B-rep merged face by face, or one
// connected B-rep through the shell convertor; a solid that fails is reported and, when the
// receptacle asks for it, rescued face by face.
#include <cstdio>
#include <new>

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaBrep.h"
#include "ZvGexaShell.h"
#include "ZvGexaToRuvo.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvFailureReason.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoObjectPassing.h"
#include "ZvRuvoReceptacleInterface.h"
#include "ZvShieldVector.h"

namespace {

bool IsSolid(const ZvGexaObject* object) {
  const ZvGexaObjectMajorType major = object->GetMajorType();
  return major == kZvGexaMajorShell || major == kZvGexaMajorBrep || major == kZvGexaMajorNMTBrep;
}

// Appends the B-rep; on failure it is deleted and nothing is appended.
ZvResultCode Append(QkBrep* brep, ZvStdVector<QkTopology*>& results) {
  results.push_back(brep);
  if (results.IsOkay() != ZV_OK) {
    delete brep;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

// "Trying to create B-rep face" and its kind, with the fallback prefix and the face's name.
ZvResultCode FaceMessage(const char* what, bool fallback, const ZvGexaTrimmedSurface* trimmed,
                         ZvStdString& text) {
  text = fallback ? "In fallback path: " : "";
  text += what;
  for (const ZvGexaAttribute* a = trimmed->GetFirstAttribute(); a != nullptr;
       a = a->GetNextAttribute()) {
    if (a->GetType() != kZvGexaAttrName) continue;
    const ZvStdString& name = static_cast<const ZvGexaNameProperty*>(a)->GetName();
    if (name.size() != 0) {
      text += " (";
      text += name;
      text += ")";
    }
    break;
  }
  ZV_RGO_CHECK(text.IsOkay());
  return ZV_OK;
}

}  // namespace

const ZvGexaAttribute* ZvFindExplodedProperty(const ZvGexaAttribute* first) {
  for (const ZvGexaAttribute* a = first; a != nullptr; a = a->GetNextAttribute())
    if (a->GetType() == kZvGexaAttrExploded) return a;
  return nullptr;
}

ZvResultCode ZvGexaToRuvo::CreateSolid(const ZvAbstractIdentifier& id, const ZvGexaObject* solid) {
  if (solid == nullptr || !IsSolid(solid)) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZvStdVector<QkTopology*> results;
  ZvResultCode rc = ConvertSolid(static_cast<const ZvGexaAbstractSolid*>(solid), results, &id);
  if (rc != ZV_OK) {
    for (QkTopology* t : results) delete t;
    ZV_RGO_FAIL_WITH(rc);
  }
  ZV_RGO_CHECK(PassTopologyObjects(Receptacle, results));
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ConvertSolid(const ZvGexaAbstractSolid* solid,
                                        ZvStdVector<QkTopology*>& results,
                                        const ZvAbstractIdentifier* identifier) {
  if (solid == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  if (!Receptacle.ShouldMakeBreps()) return ZV_OK;
  // Whatever road the solid takes (loose faces, the rescue of a failed solid, a failure on the
  // way), its blend surfaces leave with it.
  BlendMapScope blends;
  if (!Receptacle.ShouldAllSolidsBeSolids()) {
    // Loose faces, one object per face.
    ZvStdVector<ZvGexaTrimmedSurface*> faces;
    ZvShieldVector<ZvGexaTrimmedSurface> shield(faces);
    ZV_RGO_CHECK(solid->MakeTrimmedSurfacesLog(faces, nullptr));
    for (const ZvGexaTrimmedSurface* face : faces)
      ZV_RGO_CHECK(ConvertTrimmedSurface(face, results, identifier));
    return ZV_OK;
  }
  ++BrepsFound;
  ZvFindObjectIdentifier(solid, identifier);
  ZvMessageEntityIdentifierWrapper scope(Logger, ZvEntityBrep, *identifier);
  // What the failure trace is told from here on says why the solid fails, if it does.
  const ZvFailureReason why;
  const ZvGexaObjectMajorType major = solid->GetMajorType();
  QkBrep* brep = nullptr;
  if (Receptacle.ShouldAllSolidsBeExploded() || major == kZvGexaMajorNMTBrep ||
      major == kZvGexaMajorShell) {
    ZV_RGO_CHECK(CreateExplodedBrep(*identifier, solid, false, brep));
    CleanBlendMap();
    if (brep == nullptr) {
      // An exploded solid without faces failed: it is reported, and counts failed, as any
      // other solid that fails.
      ZV_RGO_CHECK(ReportFailedSolid(*identifier, ZV_FAIL, why));
      return ZV_OK;
    }
    ZV_RGO_CHECK(ZvTagAndAppendBrep(solid, brep, results));
    ++BrepsCreated;
    return ZV_OK;
  }
  ZvResultCode rc;
  if (ZvFindExplodedProperty(solid->GetFirstAttribute()) != nullptr) {
    rc = CreateExplodedBrep(*identifier, solid, true, brep);
  } else {
    rc = ConvertBrep(static_cast<const ZvGexaBrep*>(solid), brep);
    if (rc == ZV_OK && brep == nullptr) {
      qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GEXA_OBJECT, static_cast<uint32_t>(__LINE__),
                        "the B-rep conversion gave no B-rep");
    }
  }
  if (rc == ZV_OK && brep == nullptr) rc = ZV_FAIL;
  CleanBlendMap();
  if (rc == ZV_OK) {
    ZV_RGO_CHECK(ZvTagAndAppendBrep(solid, brep, results));
    ZV_RGO_CHECK(Logger.SendEntityCreated());
    ++BrepsCreated;
    return ZV_OK;
  }
  delete brep;
  brep = nullptr;
  ZV_RGO_CHECK(ReportFailedSolid(*identifier, rc, why));
  // The solid failed and counts failed; what its faces give is handed on beside it.
  if (Receptacle.ShouldMakeFacesOfFailedBrep()) {
    ZV_RGO_CHECK(CreateExplodedBrep(*identifier, solid, true, brep));
    if (brep != nullptr) ZV_RGO_CHECK(Append(brep, results));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ReportFailedSolid(const ZvAbstractIdentifier& identifier,
                                             ZvResultCode code, const ZvFailureReason& why) {
  ZV_RGO_CHECK(Receptacle.PassException(identifier, ZvEntityBrep, code));
  const ZvStdString reason = why.Text(code);
  ZV_RGO_CHECK(reason.IsOkay());
  ZV_RGO_CHECK(Logger.SendEntityNotCreatedBecause(code, reason));
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::CreateExplodedBrep(const ZvAbstractIdentifier&,
                                              const ZvGexaAbstractSolid* solid, bool fallback,
                                              QkBrep*& brep) {
  brep = nullptr;
  ZvStdVector<ZvGexaTrimmedSurface*> faces;
  ZvShieldVector<ZvGexaTrimmedSurface> shield(faces);
  ZV_RGO_CHECK(solid->MakeTrimmedSurfacesLog(faces, &Logger));
  ZvResultCode rc = ZV_OK;
  uint32_t failed = 0;
  for (uint32_t i = 0; rc == ZV_OK && i < faces.size(); ++i) {
    const ZvGexaTrimmedSurface* face = faces[i];
    ZvStdString text;
    rc = FaceMessage("Trying to create B-rep face", fallback, face, text);
    if (rc == ZV_OK) rc = Logger.Send(ZvSeverityInfo, text);
    if (rc != ZV_OK) break;
    QkBrep* faceBrep = nullptr;
    const ZvFailureReason why;
    ZvResultCode made = ConvertFallbackTrimmedSurface(face, faceBrep);
    if (made == ZV_OK && faceBrep == nullptr) {
      made = ZV_FAIL;
      qkos_ErrorMessage(made, ZV_RUVO_GEXA_OBJECT, static_cast<uint32_t>(__LINE__),
                        "the face's conversion gave no B-rep");
    }
    if (made != ZV_OK) {
      ++failed;
      rc = FaceMessage("Unable to create B-rep face", fallback, face, text);
      const ZvStdString reason = why.Text(made);
      if (rc == ZV_OK) rc = reason.IsOkay();
      if (rc == ZV_OK) rc = Logger.SendWithReason(ZvSeverityError, text, made, reason);
      continue;
    }
    rc = MoveBrepAttributesToFaces(faceBrep);
    if (rc == ZV_OK && brep == nullptr) {
      brep = faceBrep;
      continue;
    }
    if (rc == ZV_OK) rc = brep->MergeBrep(faceBrep, 0, 0, 0);
    delete faceBrep;
  }
  if (rc == ZV_OK && brep != nullptr) rc = ConvertAttributes(solid, brep);
  if (rc == ZV_OK && brep != nullptr && brep->FindAttribute(ZV_ATTRIBUTE_EXPLODED) == nullptr) {
    QkLongAttribute* exploded = new (Context)
        QkLongAttribute(ZV_ATTRIBUTE_EXPLODED, 0, QK_ATTRIBUTE_COPY_AND_SPLIT);
    if (exploded == nullptr) rc = ZV_OUT_OF_MEMORY;
    if (rc == ZV_OK) {
      rc = brep->AddAttribute(exploded);
      if (rc != ZV_OK) delete exploded;
    }
  }
  if (rc != ZV_OK) {
    // Unlike the kernel's habit of leaving a half-built B-rep with the caller, nothing is
    // handed out on failure.
    delete brep;
    brep = nullptr;
    ZV_RGO_FAIL_WITH(rc);
  }
  if (brep == nullptr) {
    // Why the solid gave nothing, for its not-created line (each face's own reason is logged
    // with it).
    char text[96];
    if (faces.size() == 0) {
      std::snprintf(text, sizeof text, "the solid yields no face to build");
    } else {
      std::snprintf(text, sizeof text, "none of its %u faces could be made", failed);
    }
    qkos_ErrorMessage(ZV_FAIL, ZV_RUVO_GEXA_OBJECT, static_cast<uint32_t>(__LINE__), text);
  }
  return ZV_OK;
}
