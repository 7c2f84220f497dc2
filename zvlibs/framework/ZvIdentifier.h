// Record identifiers: where a translated object came from in its source file.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

// The kind of file, and of translator, that an identifier or a file name belongs to.
enum ZvTranslatorCode : int32_t {
  ZvTranslatorUnknown = 0,       // no concrete type
  ZvTranslatorIges = 1,
  ZvTranslatorVdafs = 2,
  ZvTranslatorStep = 3,
  ZvTranslatorSat = 4,
  ZvTranslatorKernelModel = 5,   // the kernel's own model format
  ZvTranslatorKernelSecond = 6,  // the kernel's second format
  ZvTranslatorZof = 7,
  ZvTranslator3dm = 8,
  ZvTranslatorCatiaV4 = 9,       // model, export and session files of the earlier CATIA
  ZvTranslatorCatiaV5 = 10,
  ZvTranslatorParasolid = 11,
  ZvTranslatorPrtAsmSecond = 12,  // the second system that writes .prt and .asm files
  ZvTranslatorPrtAsmFirst = 13,   // the first system that writes .prt and .asm files
  ZvTranslatorSolidWorks = 14,
  ZvTranslatorGexaObjects = 15,   // the library's own object format
  ZvTranslatorPrtAsm = 16,        // a .prt or .asm file whose system the name does not decide
};

// Abstract base of all identifiers. Every operation that fills an out parameter hands a new
// identifier to the caller, who deletes it; an identifier never owns another one.
class ZvAbstractIdentifier : public ZvNewDelete {
 public:
  ZvAbstractIdentifier() = default;
  ZvAbstractIdentifier(const ZvAbstractIdentifier&) {}
  ZvAbstractIdentifier& operator=(const ZvAbstractIdentifier&) { return *this; }
  virtual ~ZvAbstractIdentifier() {}

  // Records the owner's identity in this identifier.
  virtual ZvResultCode SetAsOwner(const ZvAbstractIdentifier* owner) = 0;
  // A new identifier equal to this one. The base body reports and returns 1001.
  virtual ZvResultCode MakeCopy(ZvAbstractIdentifier*& copy) const = 0;
  // A new identifier of the same class made from a name.
  virtual ZvResultCode MakeSameTypeNewId(const ZvStdString& name,
                                         ZvAbstractIdentifier*& id) const = 0;
  // A new identifier of the same class made from a record number.
  virtual ZvResultCode MakeSameTypeNewId(uint32_t number, ZvAbstractIdentifier*& id) const = 0;
  // The base body answers 0 (no concrete type).
  virtual ZvTranslatorCode GetConcreteType() const = 0;
  // The base body answers an empty string.
  virtual ZvStdString GetName() const = 0;

  // Identifiers have no order and no equality: both answer false for any pair.
  bool operator==(const ZvAbstractIdentifier&) const { return false; }
  bool operator<(const ZvAbstractIdentifier&) const { return false; }

 protected:
  // A new, empty identifier of the same class.
  virtual ZvResultCode MakeSameType(ZvAbstractIdentifier*& id) const = 0;
};

// The identifier of an object whose origin is not known.
class ZvNoIdentifier : public ZvAbstractIdentifier {
 public:
  ZvNoIdentifier() = default;
  ~ZvNoIdentifier() override {}

  ZvResultCode SetAsOwner(const ZvAbstractIdentifier* owner) override;
  ZvResultCode MakeCopy(ZvAbstractIdentifier*& copy) const override;
  ZvResultCode MakeSameTypeNewId(const ZvStdString& name,
                                 ZvAbstractIdentifier*& id) const override;
  ZvResultCode MakeSameTypeNewId(uint32_t number, ZvAbstractIdentifier*& id) const override;
  ZvTranslatorCode GetConcreteType() const override;
  ZvStdString GetName() const override;

 protected:
  ZvResultCode MakeSameType(ZvAbstractIdentifier*& id) const override;
};

// An identifier made of record numbers: the entity's own number and the numbers of the entities
// that own it. Concrete classes name their translator code and make empty identifiers of their
// own class.
class ZvIdentifierNumbers : public ZvAbstractIdentifier {
 public:
  explicit ZvIdentifierNumbers(uint32_t number = 0);
  // The owners are copied; a source list in the error state gives a list in the error state.
  ZvIdentifierNumbers(uint32_t number, const ZvStdVector<uint32_t>& owners);
  ZvIdentifierNumbers(const ZvIdentifierNumbers& other);
  ZvIdentifierNumbers& operator=(const ZvIdentifierNumbers& other);
  ~ZvIdentifierNumbers() override;

  uint32_t GetDE() const { return m_number; }
  const ZvStdVector<uint32_t>& GetOwningDEs() const { return m_owners; }
  // The last owner number; the own number when nothing owns this entity.
  uint32_t GetHighestOwner() const;
  // 1000, or 1002 (reported) when the owner list is in the error state.
  ZvResultCode IsOkay() const;

  // Puts the owner's owner numbers and then the owner's number in front of this list. An owner
  // that is not a number identifier gives 1001 and leaves the list unchanged.
  ZvResultCode SetAsOwner(const ZvAbstractIdentifier* owner) override;
  ZvResultCode MakeCopy(ZvAbstractIdentifier*& copy) const override;
  // Number identifiers cannot be made from a name: 1001, the out parameter unchanged.
  ZvResultCode MakeSameTypeNewId(const ZvStdString& name,
                                 ZvAbstractIdentifier*& id) const override;
  ZvResultCode MakeSameTypeNewId(uint32_t number, ZvAbstractIdentifier*& id) const override;
  // The number, then " (" and the owners from the last to the first, then ")".
  ZvStdString GetName() const override;

 protected:
  uint32_t m_number;
  ZvStdVector<uint32_t> m_owners;
};

// A new identifier of the same kind as `id` from a record number or from a name.
ZvResultCode MakeSameTypeNewId(const ZvAbstractIdentifier* id, uint32_t number,
                               ZvAbstractIdentifier*& newId);
ZvResultCode MakeSameTypeNewId(const ZvAbstractIdentifier* id, const ZvStdString& name,
                               ZvAbstractIdentifier*& newId);
