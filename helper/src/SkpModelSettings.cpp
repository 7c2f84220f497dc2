// Rendering options, shadow settings and views.
#include <cstring>

#include "SkpSceneReader.h"

namespace pondrel {

using namespace sdk;

namespace {

// Converts a variant to the given type; false (value untouched) on failure.
bool ConvertVariant(const VARIANT& value, VARTYPE type, VARIANT& out) {
  VariantInit(&out);
  // The output is initialised before the conversion, so a failed call leaves it empty instead of
  // holding garbage.
  return SUCCEEDED(VariantChangeType(&out, const_cast<VARIANT*>(&value), 0, type));
}

// When conversion fails, the result is 0 rather than an untouched value. The same holds for
// ToUInt32 and for ToBool, which gives 0.
int32_t ToInt32(const VARIANT& value) {
  if (value.vt == VT_I4) return value.lVal;
  VARIANT converted;
  if (!ConvertVariant(value, VT_I4, converted)) return 0;
  return converted.lVal;
}

uint32_t ToUInt32(const VARIANT& value) {
  if (value.vt == VT_UI4) return value.ulVal;
  VARIANT converted;
  if (!ConvertVariant(value, VT_UI4, converted)) return 0;
  return converted.ulVal;
}

uint8_t ToBool(const VARIANT& value) {
  if (value.vt == VT_BOOL) return value.boolVal != VARIANT_FALSE ? 1 : 0;
  VARIANT converted;
  if (!ConvertVariant(value, VT_BOOL, converted)) return 0;
  return converted.boolVal != VARIANT_FALSE ? 1 : 0;
}

SkpViewRecord NewView() {
  SkpViewRecord record{};
  record.CameraValueA = 45.0;
  return record;
}

bool ReadCamera(SkpSceneReader& reader, ISkpCamera* camera, SkpViewRecord& record) {
  SkpPoint3d eye{}, target{};
  // Only the eye and target results are checked. The other getters' results are ignored, so on
  // failure those fields keep the defaults from NewView.
  if (!reader.Strict(camera->GetEye(&eye)) || !reader.Strict(camera->GetTarget(&target))) return false;
  record.Eye[0] = eye.x;
  record.Eye[1] = eye.y;
  record.Eye[2] = eye.z;
  record.Target[0] = target.x;
  record.Target[1] = target.y;
  record.Target[2] = target.z;
  camera->GetValueA(&record.CameraValueA);
  // flag is preloaded with the record's current value, so a GetFlag call that writes nothing
  // leaves it unchanged.
  long flag = record.CameraFlag;
  camera->GetFlag(&flag);
  record.CameraFlag = static_cast<int32_t>(flag);
  camera->GetValueB(&record.CameraValueB);
  camera->GetValueC(&record.CameraValueC);
  return true;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void CivilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day) {
  // This shifts the epoch to a March 1 start so that leap days fall at the end of a year. 146097
  // is the number of days in 400 Gregorian years. For days = 0, it yields year 1970, month 1, day
  // 1.
  days += 719468;
  // Floor division is done by hand for negative days, because C++ division truncates toward zero.
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t dayOfEra = days - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t y = yearOfEra + era * 400;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int32_t>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int32_t>(y + (month <= 2 ? 1 : 0));
}

}  // namespace

void SkpBreakDownTime(int64_t seconds, SkpShadowInfoRecord& record) {
  // The remainder is moved into 0..86399 because division truncates toward zero. For example, -1
  // second gives day -1 and rest 86399, that is 1969-12-31 23:59.
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  CivilFromDays(days, record.Year, record.Month, record.Day);
  record.Hour = static_cast<int32_t>(rest / 3600);
  record.Minute = static_cast<int32_t>(rest % 3600 / 60);
}

void SkpSceneReader::ReadRenderingOptions() {
  SkpRef<ISkpAttributeDictionaries> dictionaries;
  Model->GetAttributeDictionaries(dictionaries.Out());
  if (!dictionaries) return;
  long count = 0;
  // Any failed call checked with Strict ends the whole read, not just the current entry. Values
  // already stored stay in place.
  if (!Strict(dictionaries->GetCount(&count))) return;
  for (long i = 0; i < count; ++i) {
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = i;
    SkpRef<ISkpAttributeDictionary> dictionary;
    if (!Strict(dictionaries->GetItem(index, dictionary.Out()))) return;
    if (!dictionary) continue;
    BSTR rawName = nullptr;
    if (!Strict(dictionary->GetName(&rawName))) return;
    // The whole name, an embedded zero included: only the same length and
    // characters match.
    if (SkpTakeString(rawName, true) != "RenderingOptions") continue;
    SkpRef<ISkpDictionaryEntries> entries;
    if (!Strict(dictionary->GetEntries(entries.Out())) || !entries) continue;
    long entryCount = 0;
    if (!Strict(entries->GetCount(&entryCount))) return;
    for (long k = 0; k < entryCount; ++k) {
      SkpRef<ISkpDictionaryEntry> entry;
      if (!Strict(entries->GetItem(k, entry.Out()))) return;
      if (!entry) continue;
      BSTR rawKey = nullptr;
      if (!Strict(entry->GetKey(&rawKey))) return;
      std::string key = SkpTakeString(rawKey, true);
      VARIANT value;
      VariantInit(&value);
      if (!Strict(entry->GetValue(&value))) return;
      SkpRenderingOptionsRecord& o = RenderingOptions;
      // Keys must match exactly, case included, and unknown keys are ignored. EdgeDisplayMode is
      // reduced to 0 or 1.
      if (key == "EdgeDisplayMode")
        o.EdgeDisplayMode = ToInt32(value) != 0 ? 1 : 0;
      else if (key == "DrawSilhouettes")
        o.DrawSilhouettes = ToBool(value);
      else if (key == "SilhouetteWidth")
        o.SilhouetteWidth = ToInt32(value);
      else if (key == "EdgeColorMode")
        o.EdgeColorMode = ToInt32(value);
      else if (key == "RenderMode")
        o.RenderMode = ToInt32(value);
      else if (key == "Texture")
        o.Texture = ToBool(value);
      else if (key == "ForegroundColor")
        o.ForegroundColor = ToUInt32(value);
      else if (key == "FaceFrontColor")
        o.FaceFrontColor = ToUInt32(value);
      else if (key == "FaceBackColor")
        o.FaceBackColor = ToUInt32(value);
      // The value is cleared to release anything the variant owns before the next entry reuses the
      // name.
      VariantClear(&value);
    }
  }
}

void SkpSceneReader::ReadShadowInfo() {
  SkpRef<ISkpShadowInfo> info;
  Model->GetShadowInfo(info.Out());
  if (!info) return;
  SkpRef<ISkpKeyValueList> list;
  info->GetKeyValues(list.Out());
  if (!list) return;
  long count = 0;
  list->GetCount(&count);
  SkpShadowInfoRecord& s = ShadowInfo;
  // Unlike the rendering options, call results here go unchecked. A missing item or an unreadable
  // value just leaves the field as it was.
  for (long i = 0; i < count; ++i) {
    SkpRef<ISkpKeyValueItem> item;
    list->GetItem(i, item.Out());
    if (!item) continue;
    BSTR rawName = nullptr;
    item->GetName(&rawName);
    std::string name = SkpTakeString(rawName, true);
    VARIANT value;
    VariantInit(&value);
    item->GetValue(&value);
    auto is = [&name](const char* key) { return SkpEqualNoCase(name, key); };
    // Names match without regard to case, but each value must already have exactly the expected
    // variant type. No conversion is tried.
    if (is("DisplayShadows") && value.vt == VT_BOOL)
      s.DisplayShadows = value.boolVal != VARIANT_FALSE ? 1 : 0;
    else if (is("Latitude") && value.vt == VT_R8)
      s.Latitude = static_cast<float>(value.dblVal);
    else if (is("Longitude") && value.vt == VT_R8)
      s.Longitude = static_cast<float>(value.dblVal);
    else if (is("NorthAngle") && value.vt == VT_R8)
      s.NorthAngle = static_cast<float>(value.dblVal);
    else if (is("DaylightSavings") && value.vt == VT_BOOL)
      s.DaylightSavings = value.boolVal != VARIANT_FALSE ? 1 : 0;
    else if (is("ShadowTime_time_t") && value.vt == VT_I4)
      SkpBreakDownTime(static_cast<int64_t>(value.lVal), s);
    else if (is("TZOffset") && value.vt == VT_R8)
      s.TZOffset = static_cast<float>(value.dblVal);
    VariantClear(&value);
  }
}

void SkpSceneReader::ReadNamedViews() {
  if (!Settings.ReadViews) return;
  SkpRef<ISkpPages> pages;
  Model->GetPages(pages.Out());
  if (pages) {
    long count = 0;
    pages->GetCount(&count);
    for (long i = 0; i < count; ++i) {
      SkpRef<ISkpPage> page;
      pages->GetItem(i, page.Out());
      if (!page) continue;
      SkpRef<ISkpCamera> camera;
      page->GetCamera(camera.Out());
      if (!camera) continue;
      SkpViewRecord record = NewView();
      BSTR name = nullptr;
      page->GetName(&name);
      SkpCopyField(record.Name, sizeof record.Name, SkpTakeString(name));
      // A camera that fails to read ends the whole method. The views read so far are kept, and the
      // model camera fallback is skipped.
      if (!ReadCamera(*this, camera.Get(), record)) return;
      Views.push_back(record);
    }
  }
  // The model's own camera is used only when no page gave a view.
  if (!Views.empty()) return;
  SkpRef<ISkpCamera> camera;
  Model->GetCamera(camera.Out());
  if (!camera) return;
  SkpViewRecord record = NewView();
  if (ReadCamera(*this, camera.Get(), record)) Views.push_back(record);
}

}  // namespace pondrel
