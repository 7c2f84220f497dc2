// SAT topology records: the geometric entity base and body, lump, wire, shell, face, loop,
// coedge, edge and vertex with their tolerant forms.
//
// Every record begins with the entity root's fields (attribute pointer; history number from
// version 700), then the geometric entity base's (an integer from version 1100 outside Keelform
// files; a pointer from version 700), then its own. Record pointers are record indices, -1 for
// none; resolve them with the static Get of the expected class. The fields are public data
// members.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatRecord.h"
#include "ZvSatTopologyProtocol.h"
#include "ZvStdString.h"

// The bounding-box group of a record: from version 800 outside Keelform files, a flag "F"/"T"
// and, when it is true, the reals of the box.
struct ZvSatBox {
  bool present = false;
  double values[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};

// Base of the topology and geometry records.
class ZvSatGeomEntityBase : public ZvSatEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatGeomEntityBase, ZvSatEntityBase, kZvSatTagGeomEntityBase,
                                 "geomentity")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;
  ZvResultCode CopyTo(ZvSatGeomEntityBase* target) const;

  int32_t m_geometryInteger = -1;  // from version 1100, not in Keelform files
  int32_t m_geometryPointer = -1;  // from version 700
};

// "body": from version 3000 an integer, then the first lump, the first wire and the transform.
// Refused below version 101.
class ZvSatEntityBody : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityBody, ZvSatGeomEntityBase, kZvSatTagEntityBody, "body")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;
  ZvResultCode CopyTo(ZvSatEntityBody* target) const;

  // The first version whose body records carry the integer before the lump pointer.
  static constexpr unsigned int kIntegerVersion = 3000;

  int32_t m_bodyInteger = 0;  // from version 3000; 0 for a body read below it or built
  int32_t m_lump = -1;
  int32_t m_wire = -1;
  int32_t m_transform = -1;
  ZvSatBox m_box;
};

// "lump": next lump of the body, first shell, owning body.
class ZvSatEntityLump : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityLump, ZvSatGeomEntityBase, kZvSatTagEntityLump, "lump")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;
  ZvResultCode CopyTo(ZvSatEntityLump* target) const;

  int32_t m_next = -1;
  int32_t m_shell = -1;
  int32_t m_body = -1;
  ZvSatBox m_box;
};

// "wire": next wire, first coedge, owning body or shell; subshell and side word from 107.
class ZvSatEntityWire : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityWire, ZvSatGeomEntityBase, kZvSatTagEntityWire, "wire")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;
  ZvResultCode CopyTo(ZvSatEntityWire* target) const;

  // The side word written when none is held (a wire read below version 107 or built empty).
  static constexpr const char* kDefaultSide = "out";

  int32_t m_next = -1;
  int32_t m_coedge = -1;
  int32_t m_owner = -1;
  int32_t m_subshell = -1;
  ZvStdString m_side;
  ZvSatBox m_box;
};

// "shell": next shell, subshell, first face, first wire (from 107), owning lump.
class ZvSatEntityShell : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityShell, ZvSatGeomEntityBase, kZvSatTagEntityShell,
                                 "shell")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;
  ZvResultCode CopyTo(ZvSatEntityShell* target) const;

  int32_t m_next = -1;
  int32_t m_subshell = -1;
  int32_t m_face = -1;
  int32_t m_wire = -1;
  int32_t m_lump = -1;
  ZvSatBox m_box;
};

// "face": next face, first loop, owning shell, subshell, surface record, sense, sidedness and
// containment (from 105), box and a second box of four reals (from 1000).
class ZvSatEntityFace : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityFace, ZvSatGeomEntityBase, kZvSatTagEntityFace, "face")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;
  ZvResultCode CopyTo(ZvSatEntityFace* target) const;

  int32_t m_next = -1;
  int32_t m_loop = -1;
  int32_t m_shell = -1;
  int32_t m_subshell = -1;
  int32_t m_surface = -1;
  bool m_reversed = false;       // "forward" / "reversed"
  bool m_doubleSided = false;    // "single" / "double"
  bool m_containmentIn = false;  // "out" / "in", only for a double-sided face
  ZvSatBox m_box;
  ZvSatBox m_secondBox;  // four reals
};

// "loop": next loop, first coedge, owning face, box, and from version 1000 (not in Keelform
// files) the loop type word, followed for "periphery", "u_sep" and "hole" by a pointer and a
// flag.
class ZvSatEntityLoop : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityLoop, ZvSatGeomEntityBase, kZvSatTagEntityLoop, "loop")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;
  ZvResultCode CopyTo(ZvSatEntityLoop* target) const;

  // The type word written when none is held (a loop read below version 1000 or built empty).
  static constexpr const char* kDefaultLoopType = "unknown";
  // True for the type words that a pointer and a flag follow.
  static bool TypeHasReference(const ZvStdString& word);

  int32_t m_next = -1;
  int32_t m_coedge = -1;
  int32_t m_face = -1;
  ZvSatBox m_box;
  ZvStdString m_loopType;
  int32_t m_loopTypePointer = -1;
  bool m_loopTypeFlag = false;  // "F" / "T"
};

// "coedge": next, previous, partner, edge, sense (a number below version 202, a word from
// 202), owning loop or wire, in Keelform files of later versions an integer, pcurve record.
class ZvSatEntityCoedge : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityCoedge, ZvSatGeomEntityBase, kZvSatTagEntityCoedge,
                                 "coedge")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;
  ZvResultCode CopyTo(ZvSatEntityCoedge* target) const;

  // Sets both forms of the sense.
  void SetReversed(bool reversed) {
    m_reversed = reversed;
    m_senseNumber = reversed ? 1 : 0;
  }

  int32_t m_next = -1;
  int32_t m_previous = -1;
  int32_t m_partner = -1;
  int32_t m_edge = -1;
  // The sense in its two forms: the number (0 forward, else reversed) below version 202, the
  // flag from 202. Reading either sets the other to the same meaning.
  int32_t m_senseNumber = 0;
  bool m_reversed = false;  // "forward" / "reversed"
  int32_t m_owner = -1;
  // An integer that Keelform files of later versions (22700) hold between the owner and the
  // pcurve pointer: read wherever a Keelform coedge has it, written to Keelform files when held.
  bool m_hasKeelformInteger = false;
  int32_t m_keelformInteger = 0;
  int32_t m_pcurve = -1;
};

// "tcoedge-coedge": a coedge with a parameter range and a box.
class ZvSatEntityTCoedge : public ZvSatEntityCoedge {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityTCoedge, ZvSatEntityCoedge, kZvSatTagEntityTCoedge,
                                 "tcoedge-coedge")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode CopyTo(ZvSatEntityTCoedge* target) const;

  double m_rangeStart = 0.0;
  double m_rangeEnd = 0.0;
  ZvSatBox m_box;
};

// "edge": start vertex and parameter, end vertex and parameter (the parameters below version
// 101 and from 401), one coedge, curve record, sense, convexity (two words, from 401), box.
class ZvSatEntityEdge : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityEdge, ZvSatGeomEntityBase, kZvSatTagEntityEdge, "edge")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;
  ZvResultCode CopyTo(ZvSatEntityEdge* target) const;

  // The convexity words written when none are held (an edge read below version 401 or built
  // empty): the counted text "unknown".
  static constexpr const char* kDefaultConvexityLength = "7";
  static constexpr const char* kDefaultConvexity = "unknown";

  int32_t m_startVertex = -1;
  double m_startParameter = 0.0;
  int32_t m_endVertex = -1;
  double m_endParameter = 0.0;
  int32_t m_coedge = -1;
  int32_t m_curve = -1;
  bool m_reversed = false;  // "forward" / "reversed"
  ZvStdString m_convexityLength;
  ZvStdString m_convexity;
  ZvSatBox m_box;
};

// "tedge-edge": an edge with a tolerance.
class ZvSatEntityTEdge : public ZvSatEntityEdge {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityTEdge, ZvSatEntityEdge, kZvSatTagEntityTEdge,
                                 "tedge-edge")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode CopyTo(ZvSatEntityTEdge* target) const;

  double m_tolerance = 0.0;
};

// "vertex": one edge that uses the vertex and the point record.
class ZvSatEntityVertex : public ZvSatGeomEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityVertex, ZvSatGeomEntityBase, kZvSatTagEntityVertex,
                                 "vertex")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;
  ZvResultCode CopyTo(ZvSatEntityVertex* target) const;

  int32_t m_edge = -1;
  // An integer that Keelform files of later versions hold between the edge and the point: read
  // wherever a Keelform vertex has it, written to Keelform files when held (read or set).
  bool m_hasKeelformInteger = false;
  int32_t m_keelformInteger = 0;
  int32_t m_point = -1;
};

// "tvertex-vertex": a vertex with a tolerance.
class ZvSatEntityTVertex : public ZvSatEntityVertex {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityTVertex, ZvSatEntityVertex, kZvSatTagEntityTVertex,
                                 "tvertex-vertex")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode CopyTo(ZvSatEntityTVertex* target) const;

  double m_tolerance = 0.0;
};
