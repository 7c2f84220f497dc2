// The topology records: geometric entity base, body, lump, wire, shell, face, loop, coedge,
// edge, vertex and the tolerant forms.
#include "ZvSatTopology.h"

#include <new>

#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvStdAutoPtr.h"

namespace {

// The box group stands in records from version 800 outside Keelform files.
bool HasBox(unsigned int version, unsigned int keelform) { return version >= 800 && !keelform; }

// The presence logical comes first, and the reals follow only when it reads true, so values is
// left as it was for an absent box; count is 6 for every box in this file except the face's second
// box, which has 4.
ZvResultCode ReadBox(ZvSatAbstractInput& input, ZvSatBox& box, int count) {
  ZV_CHECK(input.ReadLogical(box.present, "F", "T"));
  if (box.present)
    for (int i = 0; i < count; ++i) ZV_CHECK(input.ReadReal(box.values[i]));
  return ZV_OK;
}

ZvResultCode WriteBox(ZvSatAbstractOutput& output, const ZvSatBox& box, int count) {
  // An absent box writes only its "F", whatever values it holds.
  ZV_CHECK(output.WriteLogical(box.present, "F", "T"));
  if (box.present)
    for (int i = 0; i < count; ++i) ZV_CHECK(output.WriteReal(box.values[i]));
  return ZV_OK;
}

// The integer that Keelform records of later versions hold before a record pointer: there when
// the next token is a number, not the pointer.
ZvResultCode ReadKeelformInteger(ZvSatAbstractInput& input, bool& held, int32_t& value) {
  // held is cleared first, so outside files flagged by IsTarnwickKeelformFile nothing is read and
  // the flag stays false.
  held = false;
  if (!input.IsTarnwickKeelformFile()) return ZV_OK;
  char next = 0;
  // A '$' as the next character starts the record pointer that follows, leaving value unread;
  // anything else is read as the integer.
  ZV_CHECK(input.PeekChar(next));
  held = next != '$';
  if (held) ZV_CHECK(input.ReadInt(value));
  return ZV_OK;
}

ZvResultCode WriteKeelformInteger(ZvSatAbstractOutput& output, bool held, int32_t value) {
  // The integer is written only when the output is flagged too and the record held one, so a
  // record read from such a file and written to another kind of file leaves it out.
  if (output.IsTarnwickKeelformFile() && held) ZV_CHECK(output.WriteInt(value));
  return ZV_OK;
}

// A word field; an enumeration word when asked.
ZvResultCode ReadWordField(ZvSatAbstractInput& input, ZvStdString& word, bool enumeration) {
  // The result is kept while the word is checked, so a word whose storage failed reports out of
  // memory ahead of any read error.
  ZvResultCode rc = enumeration ? input.ReadEnum(word) : input.ReadId(word);
  if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(rc);
  return ZV_OK;
}

// The held word, or the field's default word when none is held: a word field is never written
// empty.
bool HoldsWord(const ZvStdString& word) { return word.IsOkay() == ZV_OK && word.length() > 0; }

ZvResultCode WriteWordField(ZvSatAbstractOutput& output, const ZvStdString& word,
                            const char* fallback, bool enumeration) {
  // An empty word is replaced by the fallback, which goes through WriteWord even when an
  // enumeration is asked for.
  if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (word.length() == 0) {
    ZV_CHECK(output.WriteWord(fallback));
    return ZV_OK;
  }
  ZV_CHECK(enumeration ? output.WriteEnum(word) : output.WriteWord(word));
  return ZV_OK;
}

ZvResultCode CopyWord(const ZvStdString& source, ZvStdString& target) {
  // Assignment copies the text, and a failed allocation shows only through IsOkay.
  target = source;
  if (target.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

// ---- Geometric entity base -------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatGeomEntityBase)

ZvResultCode ZvSatGeomEntityBase::CopyTo(ZvSatGeomEntityBase* target) const {
  // Like every CopyTo in this file, a null target is refused first and the parent's fields are
  // copied before this class's own.
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatEntityBase::CopyTo(target));
  target->m_geometryInteger = m_geometryInteger;
  target->m_geometryPointer = m_geometryPointer;
  return ZV_OK;
}

ZvResultCode ZvSatGeomEntityBase::Read(ZvSatAbstractInput& input) {
  // Every Read in this file starts with its parent's Read, so tokens run from the entity base
  // through the geometric base to the record's own fields.
  ZV_CHECK(ZvSatEntityBase::Read(input));
  const unsigned int version = input.GetVersion();
  // The integer is present from version 1100 outside flagged files; the pointer from version 700
  // in every file.
  if (version >= 1100 && !input.IsTarnwickKeelformFile())
    ZV_CHECK(input.ReadInt(m_geometryInteger));
  if (version >= 700) ZV_CHECK(input.ReadPointer(m_geometryPointer));
  return ZV_OK;
}

ZvResultCode ZvSatGeomEntityBase::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatEntityBase::Write(output));
  const unsigned int version = output.GetVersion();
  // Write uses the same conditions as Read so a record written at a given version reads back with
  // the same tokens.
  if (version >= 1100 && !output.IsTarnwickKeelformFile())
    ZV_CHECK(output.WriteInt(m_geometryInteger));
  if (version >= 700) ZV_CHECK(output.WritePointer(m_geometryPointer));
  return ZV_OK;
}

ZvResultCode ZvSatGeomEntityBase::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  ZV_CHECK(ZvSatEntityBase::RenumberSatPointers(renumberer));
  // Only pointer fields are renumbered; m_geometryInteger is a plain value and is left as it is.
  ZV_CHECK(renumberer.Renumber(m_geometryPointer));
  return ZV_OK;
}

// ---- Body ------------------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityBody)

ZvResultCode ZvSatEntityBody::CopyTo(ZvSatEntityBody* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  target->m_bodyInteger = m_bodyInteger;
  target->m_lump = m_lump;
  target->m_wire = m_wire;
  target->m_transform = m_transform;
  target->m_box = m_box;
  return ZV_OK;
}

ZvResultCode ZvSatEntityBody::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatGeomEntityBase::Read(input));
  // Versions below 101 are refused once the base fields are read, both here and in Write.
  if (input.GetVersion() < 101) ZV_FAIL_WITH(ZV_FAIL);
  // The body integer comes before the three pointers only from kIntegerVersion.
  if (input.GetVersion() >= kIntegerVersion) ZV_CHECK(input.ReadInt(m_bodyInteger));
  ZV_CHECK(input.ReadPointer(m_lump));
  ZV_CHECK(input.ReadPointer(m_wire));
  ZV_CHECK(input.ReadPointer(m_transform));
  // From version 800 outside flagged files a box of six values follows; HasBox gives the same rule
  // to every other record here that carries a box.
  if (HasBox(input.GetVersion(), input.IsTarnwickKeelformFile()))
    ZV_CHECK(ReadBox(input, m_box, 6));
  return ZV_OK;
}

ZvResultCode ZvSatEntityBody::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatGeomEntityBase::Write(output));
  if (output.GetVersion() < 101) ZV_FAIL_WITH(ZV_FAIL);
  if (output.GetVersion() >= kIntegerVersion) ZV_CHECK(output.WriteInt(m_bodyInteger));
  ZV_CHECK(output.WritePointer(m_lump));
  ZV_CHECK(output.WritePointer(m_wire));
  ZV_CHECK(output.WritePointer(m_transform));
  if (HasBox(output.GetVersion(), output.IsTarnwickKeelformFile()))
    ZV_CHECK(WriteBox(output, m_box, 6));
  return ZV_OK;
}

ZvResultCode ZvSatEntityBody::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  // The parent's pointers are renumbered first, then each of the body's pointer fields; a pointer
  // left off this list would keep its old number.
  ZV_CHECK(ZvSatGeomEntityBase::RenumberSatPointers(renumberer));
  ZV_CHECK(renumberer.Renumber(m_lump));
  ZV_CHECK(renumberer.Renumber(m_wire));
  ZV_CHECK(renumberer.Renumber(m_transform));
  return ZV_OK;
}

// ---- Lump ------------------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityLump)

ZvResultCode ZvSatEntityLump::CopyTo(ZvSatEntityLump* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  target->m_next = m_next;
  target->m_shell = m_shell;
  target->m_body = m_body;
  target->m_box = m_box;
  return ZV_OK;
}

ZvResultCode ZvSatEntityLump::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatGeomEntityBase::Read(input));
  // The next-lump pointer, the shell pointer and the owning body pointer, in that order.
  ZV_CHECK(input.ReadPointer(m_next));
  ZV_CHECK(input.ReadPointer(m_shell));
  ZV_CHECK(input.ReadPointer(m_body));
  if (HasBox(input.GetVersion(), input.IsTarnwickKeelformFile()))
    ZV_CHECK(ReadBox(input, m_box, 6));
  return ZV_OK;
}

ZvResultCode ZvSatEntityLump::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatGeomEntityBase::Write(output));
  ZV_CHECK(output.WritePointer(m_next));
  ZV_CHECK(output.WritePointer(m_shell));
  ZV_CHECK(output.WritePointer(m_body));
  if (HasBox(output.GetVersion(), output.IsTarnwickKeelformFile()))
    ZV_CHECK(WriteBox(output, m_box, 6));
  return ZV_OK;
}

ZvResultCode ZvSatEntityLump::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  ZV_CHECK(ZvSatGeomEntityBase::RenumberSatPointers(renumberer));
  ZV_CHECK(renumberer.Renumber(m_next));
  ZV_CHECK(renumberer.Renumber(m_shell));
  ZV_CHECK(renumberer.Renumber(m_body));
  return ZV_OK;
}

// ---- Wire ------------------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityWire)

ZvResultCode ZvSatEntityWire::CopyTo(ZvSatEntityWire* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  target->m_next = m_next;
  target->m_coedge = m_coedge;
  target->m_owner = m_owner;
  target->m_subshell = m_subshell;
  ZV_CHECK(CopyWord(m_side, target->m_side));
  target->m_box = m_box;
  return ZV_OK;
}

ZvResultCode ZvSatEntityWire::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatGeomEntityBase::Read(input));
  ZV_CHECK(input.ReadPointer(m_next));
  ZV_CHECK(input.ReadPointer(m_coedge));
  ZV_CHECK(input.ReadPointer(m_owner));
  // The subshell pointer and the side word appear only from version 107; the side is read as an
  // enumeration.
  if (input.GetVersion() >= 107) {
    ZV_CHECK(input.ReadPointer(m_subshell));
    ZV_CHECK(ReadWordField(input, m_side, true));
  }
  if (HasBox(input.GetVersion(), input.IsTarnwickKeelformFile()))
    ZV_CHECK(ReadBox(input, m_box, 6));
  return ZV_OK;
}

ZvResultCode ZvSatEntityWire::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatGeomEntityBase::Write(output));
  ZV_CHECK(output.WritePointer(m_next));
  ZV_CHECK(output.WritePointer(m_coedge));
  ZV_CHECK(output.WritePointer(m_owner));
  if (output.GetVersion() >= 107) {
    ZV_CHECK(output.WritePointer(m_subshell));
    // An empty side is written as kDefaultSide, so a record read below 107 still gives a word when
    // written at 107 or later.
    ZV_CHECK(WriteWordField(output, m_side, kDefaultSide, true));
  }
  if (HasBox(output.GetVersion(), output.IsTarnwickKeelformFile()))
    ZV_CHECK(WriteBox(output, m_box, 6));
  return ZV_OK;
}

ZvResultCode ZvSatEntityWire::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  ZV_CHECK(ZvSatGeomEntityBase::RenumberSatPointers(renumberer));
  ZV_CHECK(renumberer.Renumber(m_next));
  ZV_CHECK(renumberer.Renumber(m_coedge));
  ZV_CHECK(renumberer.Renumber(m_owner));
  ZV_CHECK(renumberer.Renumber(m_subshell));
  return ZV_OK;
}

// ---- Shell -----------------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityShell)

ZvResultCode ZvSatEntityShell::CopyTo(ZvSatEntityShell* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  target->m_next = m_next;
  target->m_subshell = m_subshell;
  target->m_face = m_face;
  target->m_wire = m_wire;
  target->m_lump = m_lump;
  target->m_box = m_box;
  return ZV_OK;
}

ZvResultCode ZvSatEntityShell::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatGeomEntityBase::Read(input));
  ZV_CHECK(input.ReadPointer(m_next));
  // The subshell and face pointers come before the wire pointer, which only later versions hold.
  ZV_CHECK(input.ReadPointer(m_subshell));
  ZV_CHECK(input.ReadPointer(m_face));
  // Below version 107 the file has no wire pointer, so m_wire is set to -1 rather than keeping its
  // previous value.
  if (input.GetVersion() >= 107)
    ZV_CHECK(input.ReadPointer(m_wire));
  else
    m_wire = -1;
  ZV_CHECK(input.ReadPointer(m_lump));
  if (HasBox(input.GetVersion(), input.IsTarnwickKeelformFile()))
    ZV_CHECK(ReadBox(input, m_box, 6));
  return ZV_OK;
}

ZvResultCode ZvSatEntityShell::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatGeomEntityBase::Write(output));
  ZV_CHECK(output.WritePointer(m_next));
  ZV_CHECK(output.WritePointer(m_subshell));
  ZV_CHECK(output.WritePointer(m_face));
  // The wire pointer is left out below 107, matching Read.
  if (output.GetVersion() >= 107) ZV_CHECK(output.WritePointer(m_wire));
  ZV_CHECK(output.WritePointer(m_lump));
  if (HasBox(output.GetVersion(), output.IsTarnwickKeelformFile()))
    ZV_CHECK(WriteBox(output, m_box, 6));
  return ZV_OK;
}

ZvResultCode ZvSatEntityShell::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  ZV_CHECK(ZvSatGeomEntityBase::RenumberSatPointers(renumberer));
  ZV_CHECK(renumberer.Renumber(m_next));
  ZV_CHECK(renumberer.Renumber(m_subshell));
  ZV_CHECK(renumberer.Renumber(m_face));
  ZV_CHECK(renumberer.Renumber(m_wire));
  ZV_CHECK(renumberer.Renumber(m_lump));
  return ZV_OK;
}

// ---- Face ------------------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityFace)

ZvResultCode ZvSatEntityFace::CopyTo(ZvSatEntityFace* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  target->m_next = m_next;
  target->m_loop = m_loop;
  target->m_shell = m_shell;
  target->m_subshell = m_subshell;
  target->m_surface = m_surface;
  target->m_reversed = m_reversed;
  target->m_doubleSided = m_doubleSided;
  target->m_containmentIn = m_containmentIn;
  target->m_box = m_box;
  target->m_secondBox = m_secondBox;
  return ZV_OK;
}

ZvResultCode ZvSatEntityFace::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatGeomEntityBase::Read(input));
  const unsigned int version = input.GetVersion();
  // Taken once and passed on to HasBox and the second-box test below.
  const unsigned int keelform = input.IsTarnwickKeelformFile();
  ZV_CHECK(input.ReadPointer(m_next));
  ZV_CHECK(input.ReadPointer(m_loop));
  ZV_CHECK(input.ReadPointer(m_shell));
  ZV_CHECK(input.ReadPointer(m_subshell));
  ZV_CHECK(input.ReadPointer(m_surface));
  ZV_CHECK(input.ReadLogical(m_reversed, "forward", "reversed"));
  // The sidedness word is present from version 105; the containment word follows only for a
  // double-sided face.
  if (version >= 105) {
    ZV_CHECK(input.ReadLogical(m_doubleSided, "single", "double"));
    if (m_doubleSided)
      ZV_CHECK(input.ReadLogical(m_containmentIn, "out", "in"));
    else
      m_containmentIn = false;
  } else {
    // Older files have neither word, so both flags are set false.
    m_doubleSided = false;
    m_containmentIn = false;
  }
  if (HasBox(version, keelform)) ZV_CHECK(ReadBox(input, m_box, 6));
  // From version 1000 outside flagged files a second box of four values follows the first.
  if (version >= 1000 && !keelform) ZV_CHECK(ReadBox(input, m_secondBox, 4));
  return ZV_OK;
}

ZvResultCode ZvSatEntityFace::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatGeomEntityBase::Write(output));
  const unsigned int version = output.GetVersion();
  const unsigned int keelform = output.IsTarnwickKeelformFile();
  ZV_CHECK(output.WritePointer(m_next));
  ZV_CHECK(output.WritePointer(m_loop));
  ZV_CHECK(output.WritePointer(m_shell));
  ZV_CHECK(output.WritePointer(m_subshell));
  ZV_CHECK(output.WritePointer(m_surface));
  ZV_CHECK(output.WriteLogical(m_reversed, "forward", "reversed"));
  if (version >= 105) {
    ZV_CHECK(output.WriteLogical(m_doubleSided, "single", "double"));
    // Containment is written only for a double-sided face, matching the condition on read.
    if (m_doubleSided) ZV_CHECK(output.WriteLogical(m_containmentIn, "out", "in"));
  }
  if (HasBox(version, keelform)) ZV_CHECK(WriteBox(output, m_box, 6));
  if (version >= 1000 && !keelform) ZV_CHECK(WriteBox(output, m_secondBox, 4));
  return ZV_OK;
}

ZvResultCode ZvSatEntityFace::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  ZV_CHECK(ZvSatGeomEntityBase::RenumberSatPointers(renumberer));
  ZV_CHECK(renumberer.Renumber(m_next));
  ZV_CHECK(renumberer.Renumber(m_loop));
  ZV_CHECK(renumberer.Renumber(m_shell));
  ZV_CHECK(renumberer.Renumber(m_subshell));
  ZV_CHECK(renumberer.Renumber(m_surface));
  return ZV_OK;
}

// ---- Loop ------------------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityLoop)

bool ZvSatEntityLoop::TypeHasReference(const ZvStdString& word) {
  // A word whose storage failed counts as having no reference.
  if (word.IsOkay() != ZV_OK) return false;
  // Only these three loop types carry a pointer and a logical after the word.
  return word == "periphery" || word == "u_sep" || word == "hole";
}

ZvResultCode ZvSatEntityLoop::CopyTo(ZvSatEntityLoop* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  target->m_next = m_next;
  target->m_coedge = m_coedge;
  target->m_face = m_face;
  target->m_box = m_box;
  ZV_CHECK(CopyWord(m_loopType, target->m_loopType));
  target->m_loopTypePointer = m_loopTypePointer;
  target->m_loopTypeFlag = m_loopTypeFlag;
  return ZV_OK;
}

ZvResultCode ZvSatEntityLoop::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatGeomEntityBase::Read(input));
  const unsigned int version = input.GetVersion();
  const unsigned int keelform = input.IsTarnwickKeelformFile();
  ZV_CHECK(input.ReadPointer(m_next));
  ZV_CHECK(input.ReadPointer(m_coedge));
  ZV_CHECK(input.ReadPointer(m_face));
  if (HasBox(version, keelform)) ZV_CHECK(ReadBox(input, m_box, 6));
  // The loop type and whatever follows it exist from version 1000 outside flagged files, after the
  // box.
  if (version >= 1000 && !keelform) {
    // Read as a plain id, not an enumeration.
    ZV_CHECK(ReadWordField(input, m_loopType, false));
    // For other words m_loopTypePointer and m_loopTypeFlag are not read and keep their prior
    // values.
    if (TypeHasReference(m_loopType)) {
      ZV_CHECK(input.ReadPointer(m_loopTypePointer));
      ZV_CHECK(input.ReadLogical(m_loopTypeFlag, "F", "T"));
    }
  }
  return ZV_OK;
}

ZvResultCode ZvSatEntityLoop::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatGeomEntityBase::Write(output));
  const unsigned int version = output.GetVersion();
  const unsigned int keelform = output.IsTarnwickKeelformFile();
  ZV_CHECK(output.WritePointer(m_next));
  ZV_CHECK(output.WritePointer(m_coedge));
  ZV_CHECK(output.WritePointer(m_face));
  if (HasBox(version, keelform)) ZV_CHECK(WriteBox(output, m_box, 6));
  if (version >= 1000 && !keelform) {
    // An empty loop type is written as kDefaultLoopType.
    ZV_CHECK(WriteWordField(output, m_loopType, kDefaultLoopType, false));
    // The default word is followed by nothing.
    if (HoldsWord(m_loopType) && TypeHasReference(m_loopType)) {
      ZV_CHECK(output.WritePointer(m_loopTypePointer));
      ZV_CHECK(output.WriteLogical(m_loopTypeFlag, "F", "T"));
    }
  }
  return ZV_OK;
}

ZvResultCode ZvSatEntityLoop::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  ZV_CHECK(ZvSatGeomEntityBase::RenumberSatPointers(renumberer));
  ZV_CHECK(renumberer.Renumber(m_next));
  ZV_CHECK(renumberer.Renumber(m_coedge));
  ZV_CHECK(renumberer.Renumber(m_face));
  // m_loopTypePointer is passed to the renumberer whatever the loop type holds.
  ZV_CHECK(renumberer.Renumber(m_loopTypePointer));
  return ZV_OK;
}

// ---- Coedge ----------------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityCoedge)

ZvResultCode ZvSatEntityCoedge::CopyTo(ZvSatEntityCoedge* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  target->m_next = m_next;
  target->m_previous = m_previous;
  target->m_partner = m_partner;
  target->m_edge = m_edge;
  target->m_senseNumber = m_senseNumber;
  target->m_reversed = m_reversed;
  target->m_owner = m_owner;
  target->m_hasKeelformInteger = m_hasKeelformInteger;
  target->m_keelformInteger = m_keelformInteger;
  target->m_pcurve = m_pcurve;
  return ZV_OK;
}

ZvResultCode ZvSatEntityCoedge::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatGeomEntityBase::Read(input));
  ZV_CHECK(input.ReadPointer(m_next));
  ZV_CHECK(input.ReadPointer(m_previous));
  ZV_CHECK(input.ReadPointer(m_partner));
  ZV_CHECK(input.ReadPointer(m_edge));
  // Both forms of the sense keep one meaning, so that the record can be written in either era.
  if (input.GetVersion() < 202) {
    ZV_CHECK(input.ReadInt(m_senseNumber));
    // Any nonzero number counts as reversed, and the number itself is kept, so a sense of 2 read
    // below 202 is written back as 2 at such a version and as "reversed" from 202.
    m_reversed = m_senseNumber != 0;
  } else {
    ZV_CHECK(input.ReadLogical(m_reversed, "forward", "reversed"));
    // Read as a logical, the number is rebuilt as 1 or 0.
    m_senseNumber = m_reversed ? 1 : 0;
  }
  ZV_CHECK(input.ReadPointer(m_owner));
  // The optional integer sits between the owner and the pcurve pointer; m_hasKeelformInteger
  // records whether it was there so Write can repeat it.
  ZV_CHECK(ReadKeelformInteger(input, m_hasKeelformInteger, m_keelformInteger));
  ZV_CHECK(input.ReadPointer(m_pcurve));
  return ZV_OK;
}

ZvResultCode ZvSatEntityCoedge::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatGeomEntityBase::Write(output));
  ZV_CHECK(output.WritePointer(m_next));
  ZV_CHECK(output.WritePointer(m_previous));
  ZV_CHECK(output.WritePointer(m_partner));
  ZV_CHECK(output.WritePointer(m_edge));
  if (output.GetVersion() < 202)
    ZV_CHECK(output.WriteInt(m_senseNumber));
  else
    ZV_CHECK(output.WriteLogical(m_reversed, "forward", "reversed"));
  ZV_CHECK(output.WritePointer(m_owner));
  ZV_CHECK(WriteKeelformInteger(output, m_hasKeelformInteger, m_keelformInteger));
  ZV_CHECK(output.WritePointer(m_pcurve));
  return ZV_OK;
}

ZvResultCode ZvSatEntityCoedge::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  ZV_CHECK(ZvSatGeomEntityBase::RenumberSatPointers(renumberer));
  ZV_CHECK(renumberer.Renumber(m_next));
  ZV_CHECK(renumberer.Renumber(m_previous));
  ZV_CHECK(renumberer.Renumber(m_partner));
  ZV_CHECK(renumberer.Renumber(m_edge));
  ZV_CHECK(renumberer.Renumber(m_owner));
  ZV_CHECK(renumberer.Renumber(m_pcurve));
  return ZV_OK;
}

// ---- Tolerant coedge -------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityTCoedge)

ZvResultCode ZvSatEntityTCoedge::CopyTo(ZvSatEntityTCoedge* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  // The whole coedge is copied first, then the range reals and the box.
  ZV_CHECK(ZvSatEntityCoedge::CopyTo(target));
  target->m_rangeStart = m_rangeStart;
  target->m_rangeEnd = m_rangeEnd;
  target->m_box = m_box;
  return ZV_OK;
}

ZvResultCode ZvSatEntityTCoedge::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatEntityCoedge::Read(input));
  // The two range reals come right after the coedge's fields, and the box, when the version has
  // one, after them.
  ZV_CHECK(input.ReadReal(m_rangeStart));
  ZV_CHECK(input.ReadReal(m_rangeEnd));
  if (HasBox(input.GetVersion(), input.IsTarnwickKeelformFile()))
    ZV_CHECK(ReadBox(input, m_box, 6));
  return ZV_OK;
}

ZvResultCode ZvSatEntityTCoedge::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatEntityCoedge::Write(output));
  ZV_CHECK(output.WriteReal(m_rangeStart));
  ZV_CHECK(output.WriteReal(m_rangeEnd));
  if (HasBox(output.GetVersion(), output.IsTarnwickKeelformFile()))
    ZV_CHECK(WriteBox(output, m_box, 6));
  return ZV_OK;
}

// ---- Edge ------------------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityEdge)

namespace {
// The parameters stand below version 101 and from 401.
bool EdgeHasParameters(unsigned int version) { return version < 101 || version >= 401; }
}  // namespace

ZvResultCode ZvSatEntityEdge::CopyTo(ZvSatEntityEdge* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  target->m_startVertex = m_startVertex;
  target->m_startParameter = m_startParameter;
  target->m_endVertex = m_endVertex;
  target->m_endParameter = m_endParameter;
  target->m_coedge = m_coedge;
  target->m_curve = m_curve;
  target->m_reversed = m_reversed;
  ZV_CHECK(CopyWord(m_convexityLength, target->m_convexityLength));
  ZV_CHECK(CopyWord(m_convexity, target->m_convexity));
  target->m_box = m_box;
  return ZV_OK;
}

ZvResultCode ZvSatEntityEdge::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatGeomEntityBase::Read(input));
  const unsigned int version = input.GetVersion();
  ZV_CHECK(input.ReadPointer(m_startVertex));
  // The start and end parameters follow their vertices only below 101 and from 401; between those
  // versions they keep their prior values.
  if (EdgeHasParameters(version)) ZV_CHECK(input.ReadReal(m_startParameter));
  ZV_CHECK(input.ReadPointer(m_endVertex));
  if (EdgeHasParameters(version)) ZV_CHECK(input.ReadReal(m_endParameter));
  ZV_CHECK(input.ReadPointer(m_coedge));
  ZV_CHECK(input.ReadPointer(m_curve));
  ZV_CHECK(input.ReadLogical(m_reversed, "forward", "reversed"));
  if (version >= 401) {
    // The two words from version 401 are read as plain ids, not enumerations.
    ZV_CHECK(ReadWordField(input, m_convexityLength, false));
    ZV_CHECK(ReadWordField(input, m_convexity, false));
  }
  if (HasBox(version, input.IsTarnwickKeelformFile())) ZV_CHECK(ReadBox(input, m_box, 6));
  return ZV_OK;
}

ZvResultCode ZvSatEntityEdge::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatGeomEntityBase::Write(output));
  const unsigned int version = output.GetVersion();
  ZV_CHECK(output.WritePointer(m_startVertex));
  if (EdgeHasParameters(version)) ZV_CHECK(output.WriteReal(m_startParameter));
  ZV_CHECK(output.WritePointer(m_endVertex));
  if (EdgeHasParameters(version)) ZV_CHECK(output.WriteReal(m_endParameter));
  ZV_CHECK(output.WritePointer(m_coedge));
  ZV_CHECK(output.WritePointer(m_curve));
  ZV_CHECK(output.WriteLogical(m_reversed, "forward", "reversed"));
  if (version >= 401) {
    // The two words are one counted text: written together, or both as the default.
    if (HoldsWord(m_convexityLength) && HoldsWord(m_convexity)) {
      ZV_CHECK(output.WriteWord(m_convexityLength));
      ZV_CHECK(output.WriteWord(m_convexity));
    } else {
      // When either word is missing both defaults are written, so a pair with one half empty never
      // reaches the output.
      ZV_CHECK(output.WriteWord(kDefaultConvexityLength));
      ZV_CHECK(output.WriteWord(kDefaultConvexity));
    }
  }
  if (HasBox(version, output.IsTarnwickKeelformFile())) ZV_CHECK(WriteBox(output, m_box, 6));
  return ZV_OK;
}

ZvResultCode ZvSatEntityEdge::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  ZV_CHECK(ZvSatGeomEntityBase::RenumberSatPointers(renumberer));
  // The parameters are values, not pointers, so only the four pointer fields go to the renumberer.
  ZV_CHECK(renumberer.Renumber(m_startVertex));
  ZV_CHECK(renumberer.Renumber(m_endVertex));
  ZV_CHECK(renumberer.Renumber(m_coedge));
  ZV_CHECK(renumberer.Renumber(m_curve));
  return ZV_OK;
}

// ---- Tolerant edge ---------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityTEdge)

ZvResultCode ZvSatEntityTEdge::CopyTo(ZvSatEntityTEdge* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatEntityEdge::CopyTo(target));
  target->m_tolerance = m_tolerance;
  return ZV_OK;
}

ZvResultCode ZvSatEntityTEdge::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatEntityEdge::Read(input));
  // The tolerance real follows the complete edge record, including its box.
  ZV_CHECK(input.ReadReal(m_tolerance));
  return ZV_OK;
}

ZvResultCode ZvSatEntityTEdge::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatEntityEdge::Write(output));
  ZV_CHECK(output.WriteReal(m_tolerance));
  return ZV_OK;
}

// ---- Vertex ----------------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityVertex)

ZvResultCode ZvSatEntityVertex::CopyTo(ZvSatEntityVertex* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatGeomEntityBase::CopyTo(target));
  target->m_edge = m_edge;
  target->m_hasKeelformInteger = m_hasKeelformInteger;
  target->m_keelformInteger = m_keelformInteger;
  target->m_point = m_point;
  return ZV_OK;
}

ZvResultCode ZvSatEntityVertex::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatGeomEntityBase::Read(input));
  ZV_CHECK(input.ReadPointer(m_edge));
  // As for the coedge, the optional integer sits before the last pointer, here the point.
  ZV_CHECK(ReadKeelformInteger(input, m_hasKeelformInteger, m_keelformInteger));
  ZV_CHECK(input.ReadPointer(m_point));
  return ZV_OK;
}

ZvResultCode ZvSatEntityVertex::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatGeomEntityBase::Write(output));
  ZV_CHECK(output.WritePointer(m_edge));
  ZV_CHECK(WriteKeelformInteger(output, m_hasKeelformInteger, m_keelformInteger));
  ZV_CHECK(output.WritePointer(m_point));
  return ZV_OK;
}

ZvResultCode ZvSatEntityVertex::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  ZV_CHECK(ZvSatGeomEntityBase::RenumberSatPointers(renumberer));
  // The edge and the point are the vertex's only pointer fields.
  ZV_CHECK(renumberer.Renumber(m_edge));
  ZV_CHECK(renumberer.Renumber(m_point));
  return ZV_OK;
}

// ---- Tolerant vertex -------------------------------------------------------------------------

ZV_SAT_TOPOLOGY_ENTITY_DEFINE(ZvSatEntityTVertex)

ZvResultCode ZvSatEntityTVertex::CopyTo(ZvSatEntityTVertex* target) const {
  if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);
  ZV_CHECK(ZvSatEntityVertex::CopyTo(target));
  target->m_tolerance = m_tolerance;
  return ZV_OK;
}

ZvResultCode ZvSatEntityTVertex::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatEntityVertex::Read(input));
  // The tolerance real follows the complete vertex record, including its optional integer.
  ZV_CHECK(input.ReadReal(m_tolerance));
  return ZV_OK;
}

ZvResultCode ZvSatEntityTVertex::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatEntityVertex::Write(output));
  ZV_CHECK(output.WriteReal(m_tolerance));
  return ZV_OK;
}
