// Records and subtypes whose type words no factory knows, kept with their text.
#pragma once
#include "ZvCommon.h"
#include "ZvSatKeptText.h"
#include "ZvSatRecord.h"
#include "ZvStdString.h"

// An entity of an unregistered type word: the full word, a record of the nearest known class
// that reads the fields it knows, and the rest of the record as kept text.
//
// A record whose fields could not be read is kept the same way, whole: its full word and its
// whole text, written back as it came. Its inner record is then a plain entity record with
// null attribute pointer and history number that stands for it in typed lookups and is
// neither read nor written.
class ZvSatEntityUnknown : public ZvSatEntityBase {
 public:
  ZvSatEntityUnknown() = default;
  ~ZvSatEntityUnknown() override;
  ZvSatEntityUnknown(const ZvSatEntityUnknown&) = delete;
  ZvSatEntityUnknown& operator=(const ZvSatEntityUnknown&) = delete;

  ZvSatTypeTag GetType() const override { return kZvSatTagEntityUnknown; }
  const char* GetTypeName() const override;
  ZvResultCode Create(ZvSatEntityBase*& out) const override;
  // A deep copy: word, a copy of the inner record and the kept text.
  ZvResultCode MakeCopy(ZvSatEntityBase*& out) const override;
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  // Renumbers the inner record's pointers and those of the kept text.
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;

  ZvResultCode CopyTo(ZvSatEntityUnknown* target) const;

  // Stores the word and takes the inner record (owned from now on, also on failure).
  ZvResultCode Initialise(const ZvStdString& word, ZvSatEntityBase* inner);
  // Makes this a record kept whole under the word, and reads the whole text of the record up
  // to its terminator, which stays unread.
  ZvResultCode ReadWhole(const ZvStdString& word, ZvSatAbstractInput& input);
  // True for a record kept whole.
  bool IsKeptWhole() const { return m_whole; }
  // Why a record kept whole could not be read, when the reader could say ("the number "1e999"
  // is not finite"); empty otherwise.
  const ZvStdString& GetReadFailure() const { return m_readFailure; }
  ZvResultCode SetReadFailure(const char* reason);
  const ZvStdString& GetWord() const { return m_word; }
  const ZvSatEntityBase* GetInner() const { return m_inner; }
  ZvSatEntityBase* GetInner() { return m_inner; }
  const ZvSatKeptText& GetKeptText() const { return m_kept; }

 private:
  ZvStdString m_word;
  ZvSatEntityBase* m_inner = nullptr;
  ZvSatKeptText m_kept;
  bool m_whole = false;
  ZvStdString m_readFailure;
};

// A subtype of an unregistered type word: the word and its body, kept whole with the subtypes
// nested in it.
class ZvSatSubtypeUnknown : public ZvSatSubtype {
 public:
  ZvSatSubtypeUnknown() = default;
  ~ZvSatSubtypeUnknown() override = default;
  ZvSatSubtypeUnknown(const ZvSatSubtypeUnknown&) = delete;
  ZvSatSubtypeUnknown& operator=(const ZvSatSubtypeUnknown&) = delete;

  ZvSatTypeTag GetType() const override { return kZvSatTagSubtypeUnknown; }
  const char* GetTypeName() const override;
  ZvResultCode Create(ZvSatSubtype*& out) const override;
  ZvResultCode MakeCopy(ZvSatSubtype*& out) const override;
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  // Writes the body back, nested subtypes included.
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;

  ZvResultCode CopyTo(ZvSatSubtypeUnknown* target) const;
  ZvResultCode SetWord(const ZvStdString& word);
  const ZvStdString& GetWord() const { return m_word; }
  // For the body of a subtype that its class could not read, and of the subtypes in it: the
  // end of the body is kept as it stood, whitespace included, and no blank is added before the
  // closing brace, so that a body that failed for want of a blank before its brace ("I}") reads
  // the same way once written back.
  void KeepExactEnd() { m_kept.SetExactEnd(true); }
  const ZvSatKeptText& GetKeptText() const { return m_kept; }

 private:
  ZvStdString m_word;
  ZvSatKeptText m_kept;
};
