// Laws and law data: the functions by which some procedural curves and surfaces are defined,
// carried from file to memory and back without being evaluated.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatRecord.h"
#include "ZvSatSurfaceDefs.h"
#include "ZvSatTransform.h"
#include "ZvSatValues.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

class ZvSatAbstractInput;
class ZvSatAbstractOutput;
class ZvSatFile;
template <class T>
class ZvFactory;

// One law-data entry: a transform ("TRANS"), a curve with two reals ("EDGE") or a surface with
// two intervals ("SURF"); any other kind has nothing after the kind.
class ZvSatLawData {
 public:
  ZvSatLawData() = default;
  // Owns its curve and surface: copies go through MakeCopy.
  ZvSatLawData(const ZvSatLawData&) = delete;
  ZvSatLawData& operator=(const ZvSatLawData&) = delete;
  virtual ~ZvSatLawData();

  virtual ZvSatTypeTag GetType() const { return kZvSatTagLawData; }
  virtual const char* GetTypeName() const { return "lawdata"; }
  virtual ZvResultCode Create(ZvSatLawData*& out) const;
  virtual ZvResultCode MakeCopy(ZvSatLawData*& out) const;
  virtual bool CanSafelyCastToType(ZvSatTypeTag tag) const { return tag == kZvSatTagLawData; }
  virtual ZvResultCode Read(ZvSatAbstractInput& input);
  virtual ZvResultCode Write(ZvSatAbstractOutput& output) const;

  // Copies every field into a default-constructed target; curve and surface are duplicated.
  ZvResultCode CopyTo(ZvSatLawData* target) const;
  // Not a record of the table: always null.
  static const ZvSatLawData* Get(const ZvSatFile& file, int index);
  static ZvResultCode BuildObjectFactory(ZvFactory<ZvSatLawData>& factory);

  ZvStdString m_kind;
  ZvSatTransf m_transf;                  // kind "TRANS"
  ZvSatCurveBase* m_curve = nullptr;     // kind "EDGE"; owned
  double m_firstReal = 0.0;              // kind "EDGE"
  double m_secondReal = 0.0;             // kind "EDGE"
  ZvSatSurfaceBase* m_surface = nullptr; // kind "SURF"; owned
  ZvSatInterval m_firstInterval;         // kind "SURF"
  ZvSatInterval m_secondInterval;        // kind "SURF"
};

// Holder of one law-data entry in a law's list. It has no destructor and its assignment copies
// the pointer: the law that keeps the list frees and copies the entries.
class ZvSatLawDataWrapper {
 public:
  ZvSatLawDataWrapper() = default;

  // Deletes the held entry, if any, and leaves the holder empty.
  void Destory();
  // Creates an entry when empty (1002 without memory), then the entry reads its fields.
  ZvResultCode Read(ZvSatAbstractInput& input);
  // An empty holder fails with 1001 and writes nothing.
  ZvResultCode Write(ZvSatAbstractOutput& output) const;

  ZvSatLawData* m_data = nullptr;
};

// A law: its text, for "EDGE" an edge curve, two reals and (from version 501) a second text,
// and, unless the text is "null_law", a counted list of law-data entries.
class ZvSatLaw {
 public:
  ZvSatLaw() = default;
  // Owns its edge curve and entries: copies go through MakeCopy and CopyTo.
  ZvSatLaw(const ZvSatLaw&) = delete;
  ZvSatLaw& operator=(const ZvSatLaw&) = delete;
  virtual ~ZvSatLaw();

  virtual ZvSatTypeTag GetType() const { return kZvSatTagLaw; }
  virtual const char* GetTypeName() const { return "law"; }
  virtual ZvResultCode Create(ZvSatLaw*& out) const;
  virtual ZvResultCode MakeCopy(ZvSatLaw*& out) const;
  virtual bool CanSafelyCastToType(ZvSatTypeTag tag) const { return tag == kZvSatTagLaw; }
  // A negative or unreasonable law-data count fails with 1001; the list grows only as its
  // entries are read.
  virtual ZvResultCode Read(ZvSatAbstractInput& input);
  // A count that is not the length of the list is refused with 1005 before anything is
  // written.
  virtual ZvResultCode Write(ZvSatAbstractOutput& output) const;

  // Copies every field into a default-constructed target; nothing is shared.
  ZvResultCode CopyTo(ZvSatLaw* target) const;
  static const ZvSatLaw* Get(const ZvSatFile& file, int index);
  static ZvResultCode BuildObjectFactory(ZvFactory<ZvSatLaw>& factory);

  // Deletes the edge curve and every entry and empties the list.
  void Clear();

  ZvStdString m_text;
  ZvSatCurveBase* m_edgeCurve = nullptr;  // text "EDGE"; owned
  double m_firstEdgeReal = 0.0;           // text "EDGE"
  double m_secondEdgeReal = 0.0;          // text "EDGE"
  ZvStdString m_secondText;               // text "EDGE", from version 501
  int32_t m_count = 0;                    // the length of m_data
  ZvStdVector<ZvSatLawDataWrapper> m_data;
};

// Holder of one law in a subtype's list of laws; as ZvSatLawDataWrapper, the subtype that keeps
// the list frees and copies the laws.
class ZvSatLawWrapper {
 public:
  ZvSatLawWrapper() = default;

  void Destory();
  ZvResultCode Read(ZvSatAbstractInput& input);
  ZvResultCode Write(ZvSatAbstractOutput& output) const;

  ZvSatLaw* m_law = nullptr;
};

// Helpers for subtypes that keep a counted list of laws (the count first, then the laws).
// Reads the count and the laws; a negative or unreasonable count fails with 1001 and the list
// grows only as laws are read. On failure the laws read so far stay in the list.
ZvResultCode ZvSatReadLawList(ZvSatAbstractInput& input, int32_t& count,
                              ZvStdVector<ZvSatLawWrapper>& laws);
// Writes the count and the laws; a count that is not the length of the list: 1005, nothing
// written.
ZvResultCode ZvSatWriteLawList(ZvSatAbstractOutput& output, int32_t count,
                               const ZvStdVector<ZvSatLawWrapper>& laws);
// Deep copy of a list of laws into an empty target list (1002 without memory; the laws copied
// so far stay in the target, to be freed by its owner).
ZvResultCode ZvSatCopyLawList(const ZvStdVector<ZvSatLawWrapper>& source,
                              ZvStdVector<ZvSatLawWrapper>& target);
// Frees every law of the list and empties it.
void ZvSatDestroyLawList(ZvStdVector<ZvSatLawWrapper>& laws);
