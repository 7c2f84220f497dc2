// The work record of one body conversion: the components store that every shell and B-rep made
// for the body views, and the maps from SAT edge and vertex record indices to their entries in
// the store, through which two coedges of one edge, and the edges that meet at one vertex, find
// one store entry.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaSolidComponents.h"
#include "ZvStdMap.h"

class ZvSatSolidComponentInfo {
 public:
  // An empty store (without a body when it cannot be allocated: ask HasStore), empty maps,
  // sharing on.
  ZvSatSolidComponentInfo() : m_noSharing(false) {}
  ZvSatSolidComponentInfo(const ZvSatSolidComponentInfo&) = delete;
  ZvSatSolidComponentInfo& operator=(const ZvSatSolidComponentInfo&) = delete;

  bool HasStore() const { return m_components.HasBody(); }
  ZvGexaSolidComponents& GetComponents() { return m_components; }
  const ZvGexaSolidComponents& GetComponents() const { return m_components; }

  // While set, every edge and vertex record is converted anew, never found in the maps.
  bool GetNoSharing() const { return m_noSharing; }
  void SetNoSharing(bool noSharing) { m_noSharing = noSharing; }

  // The store index of a record converted before for this body; false when sharing is off or
  // the record is not mapped.
  bool FindEdge(int record, uint32_t& index) const { return Find(m_edgeIndexMap, record, index); }
  bool FindVertex(int record, uint32_t& index) const {
    return Find(m_vertexIndexMap, record, index);
  }
  // Inserts or overwrites the entry; 1002 when the map is left in its out-of-memory state.
  ZvResultCode SetEdgeIndex(int record, uint32_t index) {
    return Set(m_edgeIndexMap, record, index);
  }
  ZvResultCode SetVertexIndex(int record, uint32_t index) {
    return Set(m_vertexIndexMap, record, index);
  }

 private:
  typedef ZvStdMap<int, uint32_t> IndexMap;

  bool Find(const IndexMap& map, int record, uint32_t& index) const {
    if (m_noSharing) return false;
    const IndexMap::value_type* entry = map.find(record);
    if (entry == map.end()) return false;
    index = entry->second;
    return true;
  }
  static ZvResultCode Set(IndexMap& map, int record, uint32_t index) {
    map[record] = index;
    if (map.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    return ZV_OK;
  }

  ZvGexaSolidComponents m_components;
  IndexMap m_edgeIndexMap;
  IndexMap m_vertexIndexMap;
  bool m_noSharing;
};
