// The SAT processor's frame: construction, counting, the run over the top-level records, the
// guard that every record conversion passes through, and the dispatch on the record type.
#include "ZvGexaSatProcessor.h"

#include <cstdio>


#include "ZvGexaAttributeList.h"
#include "ZvGexaCurve.h"
#include "ZvGexaImporterInterface.h"
#include "ZvGexaObject.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSurface.h"
#include "ZvHeaderInfo.h"
#include "ZvMessageLogger.h"
#include "ZvProgressTracker.h"
#include "ZvSat.h"
#include "ZvSatGeometry.h"
#include "ZvSatTopology.h"
#include "ZvUnits.h"

namespace {

// The abort a progress tracker answers when the user stops the work.
constexpr ZvResultCode kUserAbort = 2319;

// The tolerance of a file that gives none.
constexpr double kDefaultTolerance = 1e-5;

}  // namespace

// The file and the logger are held as references, so both must outlive the processor; the stack
// and progress pointers are kept as given.
ZvGexaSatProcessor::ZvGexaSatProcessor(ZvSatFile& satFile, stacks* stack,
                                       ZvAbstractMessageLogger& logger,
                                       ZvProgressTrackerInterface* progress)
    : satFile(satFile), stack(stack), logger(logger), progress(progress) {}

// Frees every assembly instance copy gathered in instanceCopies, which the processor owns.
ZvGexaSatProcessor::~ZvGexaSatProcessor() {
  for (ZvGexaAssemblyInstance* instance : instanceCopies) ZvDeleteAssemblyInstanceCopy(instance);
}

// Allocates the identifier with the record's number and hands it to AddId; a failure from AddId is
// passed back through ZV_CHECK.
ZvResultCode AddSatIdentifier(int number, ZvGexaObject* object) {
  ZvSatIdentifier* id = new ZvSatIdentifier(static_cast<uint32_t>(number));
  if (!id) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(AddId(id, object));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::CountAll(unsigned& points, unsigned& curves, unsigned& surfaces,
                                          unsigned& trimmedSurfaces, unsigned& breps,
                                          unsigned& faces) const {
  // Every output is zeroed first, so nothing the caller held carries over; the walk below only
  // ever raises breps and faces.
  points = curves = surfaces = trimmedSurfaces = breps = faces = 0;
  // Walks every record in the file, whatever its place or type.
  for (const ZvSatData::Entry* entry = satFile.BeginData(); entry != satFile.EndData(); ++entry) {
    const ZvSatTypeTag type = entry->second->GetType();
    if (type == kZvSatTagEntityBody) ++breps;
    if (type == kZvSatTagEntityFace) ++faces;
  }
  return ZV_OK;
}

// The importer receives, in order, the header, the entity counts, the tolerance, and then the
// converted objects inside a progress countdown.
ZvResultCode ZvGexaSatProcessor::SendToInterface(ZvGexaImporterInterface& importer) {
  const ZvSatHeader& satHeader = satFile.GetHeader();

  ZvHeaderInfo header;
  // A resabs of 0 is read as absent, and the header is left without a global tolerance.
  if (satHeader.m_resabs != 0.0) ZV_CHECK(header.SetGlobalTolerance(satHeader.m_resabs));
  // Units are read only from version 200 on, and only when not -1. If SimplifyUnits finds a named
  // unit for the file's scale, that unit is set with factor 1.0; otherwise millimetres are set
  // with the file's value as the factor.
  if (satHeader.m_version >= 200 && satHeader.m_units != -1.0) {
    ZvUnits units = ZvUnitsMillimeters;
    if (SimplifyUnits(ZvUnitsMillimeters, satHeader.m_units, units))
      ZV_CHECK(header.SetGlobalUnits(units, 1.0));
    else
      ZV_CHECK(header.SetGlobalUnits(ZvUnitsMillimeters, satHeader.m_units));
  }
  if (satHeader.m_product.length() != 0) ZV_CHECK(header.SetSoftwareName(satHeader.m_product));
  if (satHeader.m_formatVersion.length() != 0)
    ZV_CHECK(header.SetPreprocessorName(satHeader.m_formatVersion));
  ZV_CHECK(importer.PassHeader(header));

  unsigned points = 0, curves = 0, surfaces = 0, trimmedSurfaces = 0, breps = 0, faces = 0;
  // The same counts go to the importer and to the log.
  ZV_CHECK(CountAll(points, curves, surfaces, trimmedSurfaces, breps, faces));
  ZV_CHECK(importer.PassEntityCounts(points, curves, surfaces, trimmedSurfaces, breps, faces));
  ZV_CHECK(ReportEntityCounts(logger, points, curves, surfaces, trimmedSurfaces, breps, faces));

  double tolerance = satHeader.m_resabs;
  // For example, a header with resabs 0 logs the warning and passes 1e-5 to the importer.
  if (tolerance == 0.0) {
    ZV_CHECK(logger.Send(ZvSeverityWarning, "Unable to find tolerance in file.  Using 1e-5."));
    tolerance = kDefaultTolerance;
  }
  ZV_CHECK(importer.PassTolerance(tolerance));

  // A positive body count from the header sets how many leading records are taken; when the header
  // gives 0 or less, the number of body records counted above is used instead.
  uint64_t topLevel = satHeader.m_bodyCount > 0 ? static_cast<uint64_t>(satHeader.m_bodyCount) : 0;
  if (topLevel == 0) topLevel = breps;

  ZvProgressTrackerCountdownWrapper countdown(progress);
  // The countdown is sized by the face count from CountAll, not by the number of records.
  ZV_CHECK(countdown.StartCountdown(faces));

  // Writers put the top-level records first, as many as the header counts. A body behind them
  // (a file whose records another tool renumbered) is taken too, after them.
  uint64_t taken = 0;
  uint64_t bodiesTaken = 0;
  const ZvSatData::Entry* entry = satFile.BeginData();
  // The first topLevel records are taken whatever their type; bodies among them are counted so the
  // second pass knows whether any remain.
  for (; entry != satFile.EndData() && taken < topLevel; ++entry, ++taken) {
    if (entry->second && entry->second->GetType() == kZvSatTagEntityBody) ++bodiesTaken;
    const ZvResultCode rc = SendTopLevel(importer, static_cast<int>(entry->first), entry->second);
    if (rc != ZV_OK) return rc;  // reported where it arose
  }
  // Example: the header counts 2 and the file holds 3 bodies, but the first two records are one
  // body and one other record. Then bodiesTaken is 1 and breps is 3, so the scan goes on past
  // them.
  if (bodiesTaken < breps) {
    bool warned = false;
    for (; entry != satFile.EndData(); ++entry) {
      if (!entry->second || entry->second->GetType() != kZvSatTagEntityBody) continue;
      // A body that a taken record already converted (an assembly's part) is not taken twice.
      if (nameStatus.find(static_cast<int>(entry->first)) != nameStatus.end()) continue;
      // The warning is sent once per run, before the first late body.
      if (!warned) {
        ZV_CHECK(logger.Send(ZvSeverityWarning, "Bodies found after the top-level records"));
        warned = true;
      }
      const ZvResultCode rc = SendTopLevel(importer, static_cast<int>(entry->first), entry->second);
      if (rc != ZV_OK) return rc;
    }
  }

  // Reached only when no record ended the run early.
  ZV_CHECK(countdown.EndCountdown());
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::SendTopLevel(ZvGexaImporterInterface& importer, int index,
                                               const ZvSatEntityBase* record) {
  ZvStdAutoPtr<ZvGexaObject> object;
  // The conversion runs through the guard, so the record's status and log scope are kept.
  ZvResultCode rc = ProcessWrapper(&ZvGexaSatProcessor::ProcessInternal, index, record, object);
  if (rc != ZV_OK) {
    ZV_REPORT(rc);
    // An abort from the progress tracker ends the run; any other failure skips the record.
    if (rc == kUserAbort) return rc;
    return ZV_OK;
  }
  // A record whose type ProcessInternal has no case for succeeds with nothing made, and is passed
  // over here.
  if (!object.get()) return ZV_OK;
  ZvSatIdentifier id(static_cast<uint32_t>(index));
  rc = PassObject(importer, id, object.get());
  if (rc != ZV_OK) {
    ZV_REPORT(rc);
    // A failed pass is reported; it ends the run only when out of memory or aborted, otherwise the
    // object is dropped and the run goes on.
    if (rc == ZV_OUT_OF_MEMORY || rc == kUserAbort) return rc;
  }
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::Process(int index, ZvStdAutoPtr<ZvGexaObject>& result) {
  // The presence check comes before GetEntity, and the message names the missing number.
  if (!satFile.EntityPresent(index)) {
    char text[64];
    std::snprintf(text, sizeof text, "record #%d does not exist", index);
    qkos_ErrorMessage(ZV_FAIL, __FILE__, static_cast<uint32_t>(__LINE__), text);
    return ZV_FAIL;
  }
  ZV_CHECK(ProcessWrapper(&ZvGexaSatProcessor::ProcessInternal, index, satFile.GetEntity(index),
                          result));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::Process(int index, const ZvSatEntityBase* entity,
                                         ZvStdAutoPtr<ZvGexaObject>& result) {
  // No presence check is made here; a null entity is refused by ProcessInternal.
  ZV_CHECK(ProcessWrapper(&ZvGexaSatProcessor::ProcessInternal, index, entity, result));
  return ZV_OK;
}

namespace {

// A converted referenced record (number `index`) that must be of one major type (`what`, in
// words), moved into its typed holder.
template <class T>
ZvResultCode TakeTyped(ZvStdAutoPtr<ZvGexaObject>& made, ZvGexaObjectMajorType major,
                       int index, const char* what, ZvStdAutoPtr<T>& result) {
  // An empty result also fails, for example a record whose type has no conversion. The static_cast
  // below relies on this major-type check.
  if (!made.get() || made->GetMajorType() != major) {
    char text[80];
    std::snprintf(text, sizeof text, "record #%d is not %s", index, what);
    qkos_ErrorMessage(ZV_FAIL, __FILE__, static_cast<uint32_t>(__LINE__), text);
    return ZV_FAIL;
  }
  result.reset(static_cast<T*>(made.release()));
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaSatProcessor::Process(int index, ZvStdAutoPtr<ZvGexaPoint>& result) {
  ZvStdAutoPtr<ZvGexaObject> made;
  // Going through the index overload applies the presence check and the guard to the referenced
  // record.
  ZV_CHECK(Process(index, made));
  ZV_CHECK(TakeTyped(made, kZvGexaMajorPoint, index, "a point", result));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::Process(int index, ZvStdAutoPtr<ZvGexaCurve>& result) {
  ZvStdAutoPtr<ZvGexaObject> made;
  ZV_CHECK(Process(index, made));
  ZV_CHECK(TakeTyped(made, kZvGexaMajorCurve, index, "a curve", result));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::Process(int index, ZvStdAutoPtr<ZvGexaSurface>& result) {
  ZvStdAutoPtr<ZvGexaObject> made;
  ZV_CHECK(Process(index, made));
  ZV_CHECK(TakeTyped(made, kZvGexaMajorSurface, index, "a surface", result));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessWrapper(ProcessFunction function, int index,
                                                const ZvSatEntityBase* entity,
                                                ZvStdAutoPtr<ZvGexaObject>& result) {
  // A negative index is refused before it reaches the status map or the identifier.
  if (index < 0) {
    ZV_REPORT(ZV_ASSERT_FAILURE);
    return ZV_ASSERT_FAILURE;
  }
  const ZvStdPair<int, int>* known = nameStatus.find(index);
  // A record still Working is being converted further up the same call chain, so reaching it again
  // means a reference loop and fails with 2325. A Failed record fails at once without a new
  // attempt or log scope. A Created record falls through and is converted again, making a new
  // object.
  if (known != nameStatus.end()) {
    if (known->second == NameStatusWorking) ZV_FAIL_WITH(2325);
    if (known->second == NameStatusFailed) return ZV_FAIL;
  }
  nameStatus[index] = NameStatusWorking;
  ZV_CHECK(nameStatus.IsOkay());

  ZvSatIdentifier id(static_cast<uint32_t>(index));
  ZV_CHECK(id.IsOkay());
  // While this object lives, log messages are tied to this record's identifier.
  ZvMessageEntityIdentifierWrapper scope(logger, ZvEntityNone, id);

  // Calls the given member function, in practice ProcessInternal, on this processor.
  const ZvResultCode rc = (this->*function)(index, entity, result);
  if (rc == ZV_OK) {
    ZV_CHECK(logger.SendEntityCreated());
    nameStatus[index] = NameStatusCreated;
    ZV_CHECK(nameStatus.IsOkay());
    return ZV_OK;
  }
  // The failure is logged against the record and marked Failed before its code is returned, so
  // later references to the record fail at once.
  ZV_CHECK(logger.SendEntityNotCreated(rc));
  nameStatus[index] = NameStatusFailed;
  ZV_CHECK(nameStatus.IsOkay());
  ZV_FAIL_WITH(rc);
}

ZvResultCode ZvGexaSatProcessor::ProcessInternal(int index, const ZvSatEntityBase* entity,
                                                 ZvStdAutoPtr<ZvGexaObject>& result) {
  // A null entity fails; types without a case below return success with result left empty.
  if (!entity) ZV_FAIL_WITH(ZV_FAIL);
  switch (entity->GetType()) {
    case kZvSatTagEntityBody:
      ZV_CHECK(ProcessBody(index, static_cast<const ZvSatEntityBody*>(entity), result));
      break;
    case kZvSatTagEntityPoint:
      ZV_CHECK(ProcessPoint(index, static_cast<const ZvSatEntityPoint*>(entity), result));
      break;
    case kZvSatTagEntityPlane:
      ZV_CHECK(ProcessPlane(index, static_cast<const ZvSatEntityPlane*>(entity), result));
      break;
    case kZvSatTagEntitySphere:
      ZV_CHECK(ProcessSphere(index, static_cast<const ZvSatEntitySphere*>(entity), result));
      break;
    case kZvSatTagEntityCone:
      ZV_CHECK(ProcessCone(index, static_cast<const ZvSatEntityCone*>(entity), result));
      break;
    case kZvSatTagEntityTorus:
      ZV_CHECK(ProcessTorus(index, static_cast<const ZvSatEntityTorus*>(entity), result));
      break;
    case kZvSatTagEntitySpline:
      ZV_CHECK(ProcessSpline(index, static_cast<const ZvSatEntitySpline*>(entity), result));
      break;
    case kZvSatTagEntityIntcurve:
      ZV_CHECK(ProcessIntcurve(index, static_cast<const ZvSatEntityIntcurve*>(entity), result));
      break;
    default:
      break;
  }
  return ZV_OK;
}
