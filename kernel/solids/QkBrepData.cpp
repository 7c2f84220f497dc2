// Stand-in for the kernel's B-rep description: its arrays, and their release with the
// attribute-index lists and the geometry left in them.
#include "qk/QkBrepData.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

// Every pointer starts null. Only makeArrays equal to 1 creates the ten arrays, and the m_unused
// members stay null either way.
QkBrepData::QkBrepData(int makeArrays)
    : m_closed(0), m_headerValue(0), m_tolerance(0.0), m_firstRegion(0), m_regionCount(0),
      m_headerWords{0, 0, 0}, m_headerValue2(0), m_regions(nullptr), m_shells(nullptr),
      m_unused3(nullptr), m_faceuses(nullptr), m_faces(nullptr), m_loops(nullptr),
      m_unused7(nullptr), m_edgeuses(nullptr), m_edges(nullptr), m_vertices(nullptr),
      m_unused11(nullptr), m_curves(nullptr), m_surfaces(nullptr), m_unused14(nullptr) {
  if (makeArrays != 1) return;
  const QkContext* context = GetContext();
  // Builds each array in the object's context, passing the context to the array's constructor when
  // there is one.
  auto make = [context](auto*& array) {
    using Array = std::remove_reference_t<decltype(*array)>;
    array = context ? new (context) Array(*context) : new (context) Array();
  };
  make(m_regions);
  make(m_shells);
  make(m_faceuses);
  make(m_faces);
  make(m_loops);
  make(m_edgeuses);
  make(m_edges);
  make(m_vertices);
  make(m_curves);
  make(m_surfaces);
  // A failed allocation is reported, but the object is still built; the destructor copes with any
  // null array.
  if (!HasArrays()) qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
}

bool QkBrepData::HasArrays() const {
  return m_regions && m_shells && m_faceuses && m_faces && m_loops && m_edgeuses && m_edges &&
         m_vertices && m_curves && m_surfaces;
}

namespace {

template <class T>
void CollectLists(const QkSArray<T>* records, std::vector<QkTA<uint32_t>*>& lists) {
  if (!records) return;
  for (uint32_t i = 0; i < records->GetSize(); ++i) {
    const T& record = records->GetDataArray()[i];
    if (record.m_attributeIndexes) lists.push_back(record.m_attributeIndexes);
  }
}

}  // namespace

// Records may share an attribute-index list, so the lists are gathered, sorted and made unique
// before deletion: three records holding one list free it once.
QkBrepData::~QkBrepData() {
  // Each attribute-index list once, however many records share it.
  std::vector<QkTA<uint32_t>*> lists;
  try {
    CollectLists(m_regions, lists);
    CollectLists(m_shells, lists);
    CollectLists(m_faceuses, lists);
    CollectLists(m_faces, lists);
    CollectLists(m_loops, lists);
    CollectLists(m_edgeuses, lists);
    CollectLists(m_edges, lists);
    CollectLists(m_vertices, lists);
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
  } catch (...) {
    // If the gathering throws, no list is deleted at all, and that is reported instead.
    lists.clear();
    qkos_ErrorMessage(1002, __FILE__, __LINE__, "attribute-index lists not released");
  }
  for (QkTA<uint32_t>* list : lists) delete list;
  // The curves and surfaces still in the arrays belong to the description and are deleted with it.
  if (m_curves)
    for (uint32_t i = 0; i < m_curves->GetSize(); ++i) delete m_curves->GetDataArray()[i];
  if (m_surfaces)
    for (uint32_t i = 0; i < m_surfaces->GetSize(); ++i) delete m_surfaces->GetDataArray()[i];
  delete m_regions;
  delete m_shells;
  delete m_faceuses;
  delete m_faces;
  delete m_loops;
  delete m_edgeuses;
  delete m_edges;
  delete m_vertices;
  delete m_curves;
  delete m_surfaces;
}
