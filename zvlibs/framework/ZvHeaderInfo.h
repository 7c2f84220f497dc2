// What a file says about itself apart from its geometry: tolerance, units, names, date, notes and
// named layers.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvOptional.h"
#include "ZvStdMap.h"
#include "ZvStdPair.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"
#include "ZvUnits.h"

// A free note carried by a header; concrete notes come from the caller of AddNote.
class ZvGenericNote {
 public:
  ZvGenericNote() = default;
  ZvGenericNote(const ZvGenericNote&) = default;
  ZvGenericNote& operator=(const ZvGenericNote&) = default;
  virtual ~ZvGenericNote() {}
  // A new note equal to this one, owned by the caller.
  virtual ZvResultCode MakeCopy(ZvGenericNote*& copy) const = 0;
};

// A named layer.
class ZvLayerInfo : public ZvNewDelete {
 public:
  ZvLayerInfo() : m_igesLevel(0) {}
  ZvLayerInfo(const ZvLayerInfo& other) = default;
  ZvLayerInfo& operator=(const ZvLayerInfo& other) = default;
  ~ZvLayerInfo() {}

  // The name; callers check IsOkay on a copied layer before reading it.
  const ZvStdString& GetName() const { return m_name; }
  // 1002 (name unchanged) for a name in the error state; 1002 when the copy fails.
  ZvResultCode SetName(const ZvStdString& name);
  int32_t GetIGESLevel() const { return m_igesLevel; }
  void SetIGESLevel(int32_t level) { m_igesLevel = level; }
  // A new layer info with the same name and level, owned by the caller.
  ZvResultCode MakeCopy(ZvLayerInfo*& copy) const;

 private:
  ZvStdString m_name;
  int32_t m_igesLevel;
};

class ZvHeaderInfo {
 public:
  typedef ZvStdPair<int32_t, ZvLayerInfo*> LayerEntry;

  ZvHeaderInfo() = default;
  // Deletes every note and every layer info.
  ~ZvHeaderInfo();
  ZvHeaderInfo(const ZvHeaderInfo&) = delete;
  ZvHeaderInfo& operator=(const ZvHeaderInfo&) = delete;

  bool IsGlobalTolerancePresent() const { return m_tolerance.IsDataPresent(); }
  double GetGlobalTolerance() const { return m_tolerance.Get(); }
  ZvResultCode SetGlobalTolerance(double tolerance);

  // One length unit of the file is `factor` times `units`.
  bool IsGlobalUnitsPresent() const { return m_units.IsDataPresent(); }
  void GetGlobalUnits(ZvUnits& units, double& factor) const;
  ZvResultCode SetGlobalUnits(ZvUnits units, double factor);

  bool IsProductNamePresent() const { return m_productName.IsDataPresent(); }
  const ZvStdString& GetProductName() const { return m_productName.Get(); }
  ZvResultCode SetProductName(const ZvStdString& text);

  bool IsSoftwareNamePresent() const { return m_softwareName.IsDataPresent(); }
  const ZvStdString& GetSoftwareName() const { return m_softwareName.Get(); }
  ZvResultCode SetSoftwareName(const ZvStdString& text);

  bool IsPreprocessorNamePresent() const { return m_preprocessorName.IsDataPresent(); }
  const ZvStdString& GetPreprocessorName() const { return m_preprocessorName.Get(); }
  ZvResultCode SetPreprocessorName(const ZvStdString& text);

  bool IsAuthorPresent() const { return m_author.IsDataPresent(); }
  const ZvStdString& GetAuthor() const { return m_author.Get(); }
  ZvResultCode SetAuthor(const ZvStdString& text);

  bool IsOrganizationPresent() const { return m_organization.IsDataPresent(); }
  const ZvStdString& GetOrganization() const { return m_organization.Get(); }
  ZvResultCode SetOrganization(const ZvStdString& text);

  bool IsDatePresent() const { return m_date.IsDataPresent(); }
  const ZvStdString& GetDate() const { return m_date.Get(); }
  ZvResultCode SetDate(const ZvStdString& text);

  // Takes the note over; on 1002 the note is not stored and stays the caller's, and the notes
  // held before stay held.
  ZvResultCode AddNote(ZvGenericNote* note);
  const ZvStdVector<ZvGenericNote*>& GetNotes() const { return m_notes; }
  bool AreNotesPresent() const;

  // Takes the layer over; a layer info already stored under the number is deleted first. On 1002
  // the layer is not stored and stays the caller's, and the layers held before stay held.
  ZvResultCode AddLayer(int32_t number, ZvLayerInfo* layer);
  // The layer info of a number, or null.
  const ZvLayerInfo* GetLayer(int32_t number) const;
  // The layer table in ascending number.
  const LayerEntry* LayersBegin() const;
  const LayerEntry* LayersEnd() const;

  // Copies every field of `other` except the date; notes are added after the ones held, the
  // layer table is replaced. Copying a header from itself changes nothing.
  ZvResultCode CopyFrom(const ZvHeaderInfo& other);

 private:
  void DeleteLayers();

  ZvOptional<double> m_tolerance;
  ZvOptional<ZvStdPair<ZvUnits, double>> m_units;
  ZvOptional<ZvStdString> m_productName;
  ZvOptional<ZvStdString> m_softwareName;
  ZvOptional<ZvStdString> m_preprocessorName;
  ZvOptional<ZvStdString> m_author;
  ZvOptional<ZvStdString> m_organization;
  ZvOptional<ZvStdString> m_date;
  ZvStdVector<ZvGenericNote*> m_notes;
  ZvStdMap<int32_t, ZvLayerInfo*> m_layers;
  // Slots of the current blocks of the two tables (0 before the first addition): below the
  // size + 1 a table takes one more entry without allocating.
  uint32_t m_noteRoom = 0;
  uint32_t m_layerRoom = 0;
};
