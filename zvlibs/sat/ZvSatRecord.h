// The common protocol of SAT record classes: the entity and subtype roots, the roots of the
// nested-definition families, and the index map through which entities renumber their pointers.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatTypeTag.h"
#include "ZvStdMap.h"

class ZvSatAbstractInput;
class ZvSatAbstractOutput;
class ZvSatFile;
template <class T>
class ZvFactory;

// Map from old to new record index.
class ZvSatRenumberer {
 public:
  ZvSatRenumberer() = default;
  ~ZvSatRenumberer() = default;
  ZvSatRenumberer(const ZvSatRenumberer&) = delete;
  ZvSatRenumberer& operator=(const ZvSatRenumberer&) = delete;

  // Maps the old index to the new one, replacing an earlier mapping; 1005 for a negative index.
  ZvResultCode EstablishMap(int oldIndex, int newIndex);
  bool MappingPresent(int oldIndex) const;
  // 1001 when the old index is not mapped (the out value is then unchanged).
  ZvResultCode LookupMapping(int oldIndex, int& newIndex) const;
  // Replaces a record index by its new index in place; negative indices stay; an unmapped
  // index gives 1001 and stays.
  ZvResultCode Renumber(int& index) const;

 private:
  ZvStdMap<int32_t, int32_t> m_map;
};

// Root of every entity record: the attribute pointer and, from version 700, the history number.
class ZvSatEntityBase {
 public:
  ZvSatEntityBase() = default;
  ZvSatEntityBase(const ZvSatEntityBase&) = default;
  ZvSatEntityBase& operator=(const ZvSatEntityBase&) = default;
  virtual ~ZvSatEntityBase() = default;

  virtual ZvSatTypeTag GetType() const { return kZvSatTagEntityBase; }
  virtual const char* GetTypeName() const { return "entity"; }
  virtual ZvResultCode Create(ZvSatEntityBase*& out) const;
  virtual ZvResultCode MakeCopy(ZvSatEntityBase*& out) const;
  virtual bool CanSafelyCastToType(ZvSatTypeTag tag) const { return tag == kZvSatTagEntityBase; }
  virtual ZvResultCode Read(ZvSatAbstractInput& input);
  virtual ZvResultCode Write(ZvSatAbstractOutput& output) const;
  virtual ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer);

  ZvResultCode CopyTo(ZvSatEntityBase* target) const;
  static const ZvSatEntityBase* Get(const ZvSatFile& file, int index);
  static ZvResultCode BuildObjectFactory(ZvFactory<ZvSatEntityBase>& factory);

  int32_t GetAttributePointer() const { return m_attribute; }
  void SetAttributePointer(int32_t index) { m_attribute = index; }
  int32_t GetHistoryNumber() const { return m_history; }
  void SetHistoryNumber(int32_t number) { m_history = number; }

 protected:
  int32_t m_attribute = -1;
  int32_t m_history = -1;
};

// The record stored under an index, seen through an unknown record as its inner record, when
// it answers true to the tag; else null. The typed `Get` of every entity class uses it.
const ZvSatEntityBase* ZvSatLookupEntity(const ZvSatFile& file, int index, ZvSatTypeTag tag);

// Root of every subtype. From version 2600 (so also in Keelform files of 22700) a subtype's
// definition carries an integer right after its type word ("{ exactsur 0 full nubs ..."); the
// subtype table reads it into the root before the body, and the writer writes it back after the
// word at those versions and leaves it out below. A subtype of an unknown word keeps it in its
// body text instead.
//
// Some subtypes have a second, long form of their type word, which newer files write (see
// ZvSatSubtypeLongForm): such a subtype is read by the short word's class, remembers the form,
// answers the long word from GetTypeName and is written back with it.
class ZvSatSubtype {
 public:
  ZvSatSubtype() = default;
  ZvSatSubtype(const ZvSatSubtype&) = default;
  ZvSatSubtype& operator=(const ZvSatSubtype&) = default;
  virtual ~ZvSatSubtype() = default;

  virtual ZvSatTypeTag GetType() const { return kZvSatTagSubtype; }
  virtual const char* GetTypeName() const { return "internal_subtype_base"; }
  virtual ZvResultCode Create(ZvSatSubtype*& out) const;
  virtual ZvResultCode MakeCopy(ZvSatSubtype*& out) const;
  virtual bool CanSafelyCastToType(ZvSatTypeTag tag) const { return tag == kZvSatTagSubtype; }
  virtual ZvResultCode Read(ZvSatAbstractInput& input);
  virtual ZvResultCode Write(ZvSatAbstractOutput& output) const;

  ZvResultCode CopyTo(ZvSatSubtype* target) const;
  // Subtypes are not records of the table: always null.
  static const ZvSatSubtype* Get(const ZvSatFile& file, int index);
  static ZvResultCode BuildObjectFactory(ZvFactory<ZvSatSubtype>& factory);

  // Whether the definition carries the integer after its type word at this version: from
  // 2600, or as its long form has it.
  bool HasSubtypeInteger(unsigned int version) const;

  // The integer after the type word (0 for a subtype read below version 2600 or built).
  int32_t m_subtypeInteger = 0;
  // Read under the long form of its type word, and written back so.
  bool m_longForm = false;
};

// The first version whose subtype definitions carry the integer after their type word.
constexpr unsigned int kZvSatSubtypeIntegerVersion = 2600;

// The long forms of subtype type words that files of newer programs write (Keelform 22700), in
// place of the short words of the same subtypes, which older files write. Each is read by the
// short word's class, which keeps the form: "int_int_cur" and "par_int_cur" hold the short
// forms' fields and a few more (see ZvSatSubtypeIntcur and ZvSatSubtypeParintcur), "sweep_sur"
// has a body of its own (ZvSatSubtypeSweepsur), "exp_par_cur" the same fields. A subtype in a
// long form reads and writes its fields so at every version. Three carry an integer right after
// the word at every version (a stamp such as 22140, where the short forms carry the integer of
// version 2600 on); "exp_par_cur" carries none, at any version.
struct ZvSatSubtypeLongForm {
  ZvSatTypeTag tag;
  const char* shortWord;
  const char* longWord;
  bool integerAfterWord;
};
constexpr ZvSatSubtypeLongForm kZvSatSubtypeLongForms[] = {
    {kZvSatTagSubtypeIntintcur, "surfintcur", "int_int_cur", true},
    {kZvSatTagSubtypeParintcur, "parcur", "par_int_cur", true},
    {kZvSatTagSubtypeExpParcur, "exppc", "exp_par_cur", false},
    {kZvSatTagSubtypeSweepsur, "sweepsur", "sweep_sur", true},
};
// The long form of the subtypes of a tag; null when there is none.
const ZvSatSubtypeLongForm* ZvSatFindSubtypeLongForm(ZvSatTypeTag tag);
// The type word of a subtype of this tag: the long one when it was read so.
inline const char* ZvSatSubtypeWord(const ZvSatSubtype& subtype, ZvSatTypeTag tag,
                                    const char* shortWord) {
  if (!subtype.m_longForm) return shortWord;
  const ZvSatSubtypeLongForm* form = ZvSatFindSubtypeLongForm(tag);
  return form ? form->longWord : shortWord;
}

// Roots of the nested-definition families that the input's factories create by type word. Each
// root holds the fields that every definition of its family reads and writes (the curve's range,
// the surface's two ranges, the pcurve definition, the fields of every variable radius, blend
// support and boundary) and is declared with its family: ZvSatCurveDefs.h (curve and pcurve),
// ZvSatSurfaceDefs.h (surface), ZvSatBlend.h (variable radius, blend support) and
// ZvSatBoundary.h (boundary geometry).
class ZvSatCurveBase;
class ZvSatPcurveBase;
class ZvSatSurfaceBase;
class ZvSatBlendSupportBase;
class ZvSatBoundaryGeomBase;
class ZvSatVarRadius;

// The protocol members of a root of a nested-definition family, in a class body (opens a public
// section). Construction, copying and destruction are the root's own.
#define ZV_SAT_DEFINITION_ROOT_PROTOCOL(Class, Tag, Word)                   \
 public:                                                                   \
  virtual ZvSatTypeTag GetType() const { return Tag; }                     \
  virtual const char* GetTypeName() const { return Word; }                 \
  virtual ZvResultCode Create(Class*& out) const;                          \
  virtual ZvResultCode MakeCopy(Class*& out) const;                        \
  virtual bool CanSafelyCastToType(ZvSatTypeTag tag) const { return tag == Tag; } \
  /* The fields of the family, which every definition of it reads and writes. */ \
  virtual ZvResultCode Read(ZvSatAbstractInput& input);                    \
  virtual ZvResultCode Write(ZvSatAbstractOutput& output) const;           \
  ZvResultCode CopyTo(Class* target) const;                                \
  /* Definitions are never records of the table: always null. */           \
  static const Class* Get(const ZvSatFile& file, int index);               \
  static ZvResultCode BuildObjectFactory(ZvFactory<Class>& factory);
