// The SAT creator: construction, the header, Prelude, Postlude and the storing of records.
#include "ZvGexaSatCreator.h"

#include <ctime>

#include "ZvLocalTime.h"
#include "ZvOptions.h"
#include "ZvSatFile.h"
#include "ZvSatRecord.h"

namespace {

// The SAT version written when the export options give no file version.
constexpr int32_t kDefaultSatVersion = 500;
constexpr const char* kSoftwareName = "Lorandel Translators";
constexpr const char* kPreprocessorName = "Lorandel SAT v1.2.6-maint";
constexpr const char* kUnknownName = "Unknown";
// ctime_r writes at most 26 bytes.
constexpr size_t kCtimeBufferSize = 32;

// Checks the source and then the copy, because ZvStdString reports a failed allocation through
// IsOkay instead of throwing.
ZvResultCode CopyName(const ZvStdString& name, ZvStdString& target) {
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  target = name;
  if (target.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

// Delegates to the version constructor. The chosen version passes through unsigned int and is
// stored back as int32_t.
ZvGexaSatCreator::ZvGexaSatCreator(ZvSatFile& satFile, double tolerance,
                                   const ZvExportOptions& options)
    : ZvGexaSatCreator(satFile, tolerance,
                       static_cast<unsigned int>(options.FileVersion.IsDataPresent()
                                                     ? options.FileVersion.Get()
                                                     : kDefaultSatVersion)) {}

ZvGexaSatCreator::ZvGexaSatCreator(ZvSatFile& satFile, double tolerance, unsigned int version)
    : ZvGexaExporterInterface(tolerance),
      p_sat_file(&satFile),
      p_write_tolerance(tolerance),
      p_sat_version(static_cast<int32_t>(version)),
      p_offset_surface_writing(true) {}

ZvGexaSatCreator::~ZvGexaSatCreator() {}

// Reads the version from the file itself rather than from p_sat_version; the two agree once
// Prelude has stored p_sat_version in the header.
unsigned int ZvGexaSatCreator::HeaderVersion() const { return p_sat_file->GetVersion(); }

ZvResultCode ZvGexaSatCreator::Prelude(const ZvStdString& fileName) {
  if (fileName.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvSatHeader& header = p_sat_file->GetHeader();
  // Resets the header for a new file: the record count stays 0 until Postlude, and units -1 means
  // none, matching SetUnits.
  header.m_version = p_sat_version;
  header.m_recordCount = 0;
  header.m_flags = 0;
  header.m_units = -1.0;
  header.m_resabs = 1e-6;
  header.m_resnor = 1e-10;
  // Through the table, so that a derived creator sees every name.
  ZV_CHECK(SetProductName(fileName));
  ZV_CHECK(SetFileName(fileName));
  ZV_CHECK(SetAuthor(ZvStdString(kUnknownName)));
  ZV_CHECK(SetOrganization(ZvStdString(kUnknownName)));
  // SetSoftwareName fills the header's product string and SetPreprocessorName its format-version
  // string; the other four setters store nothing here.
  ZV_CHECK(SetSoftwareName(ZvStdString(kSoftwareName)));
  ZV_CHECK(SetPreprocessorName(ZvStdString(kPreprocessorName)));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::Postlude() {
  ZvSatHeader& header = p_sat_file->GetHeader();
  header.m_recordCount = static_cast<int32_t>(p_sat_file->GetNumberEntities());
  // A set holds each top-level record once, so a body registered twice is still counted once.
  header.m_bodyCount = static_cast<int32_t>(p_top_level_records.size());
  // The layout of ctime, in a buffer of this call's own.
  char text[kCtimeBufferSize] = {};
  // The ctime layout ends with a newline, which the erase below removes so that the header date is
  // a single line.
  ZvLocalTimeText(std::time(nullptr), text, sizeof text);
  ZvStdString date(text);
  if (date.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Without this check, erase on an empty text would start at length() - 1, which wraps around.
  ZV_CHECK(zv_assert2(date.length() != 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  date.erase(date.length() - 1, 1);
  if (date.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  header.m_date = date;
  if (header.m_date.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Must be the last step: moving the bodies to the front renumbers every record index handed out
  // before.
  ZV_CHECK(p_sat_file->MoveEntitiesUp(p_top_level_records));
  return ZV_OK;
}

// These do nothing in this class; Prelude calls them through the virtual table so a derived
// creator can keep the names.
ZvResultCode ZvGexaSatCreator::SetProductName(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaSatCreator::SetFileName(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaSatCreator::SetAuthor(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaSatCreator::SetOrganization(const ZvStdString&) { return ZV_OK; }

ZvResultCode ZvGexaSatCreator::SetSoftwareName(const ZvStdString& name) {
  ZV_CHECK(CopyName(name, p_sat_file->GetHeader().m_product));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::SetPreprocessorName(const ZvStdString& name) {
  ZV_CHECK(CopyName(name, p_sat_file->GetHeader().m_formatVersion));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::SetUnits(ZvUnits units) {
  p_sat_file->GetHeader().m_units =
      units == ZvUnitsNoUnitsSpecified ? -1.0 : ConversionFactor(ZvUnitsMillimeters, units);
  return ZV_OK;
}

// A trimmed surface produces no record here.
ZvResultCode ZvGexaSatCreator::WriteTrimmedSurface(const ZvGexaTrimmedSurface*) { return ZV_OK; }

ZvResultCode ZvGexaSatCreator::StoreEntity(ZvSatEntityBase* entity,
                                           const ZvGexaAttribute* attributes, int& index) {
  // A null entity is reported as a failed allocation.
  if (!entity) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvResultCode rc = p_sat_file->AddEntity(entity, index);
  if (rc != ZV_OK) {
    // Not taken by the file: nobody else holds it.
    delete entity;
    ZV_FAIL_WITH(rc);
  }
  // A value of -1 means no attributes. The attribute records are added after the entity, so they
  // follow their owner directly in the file.
  int32_t first = -1;
  ZV_CHECK(WriteAttributes(attributes, static_cast<unsigned int>(index), first));
  entity->SetAttributePointer(first);
  return ZV_OK;
}
