// Meshes over a components store.
#include "ZvGexaMesh.h"

#include "ZvCoordinateSystem.h"
#include "ZvGexaTopologySupport.h"
#include "ZvStdAutoPtr.h"

namespace {

// Grows `list` to max(index + 1, count) with `fill` in the new places when index is beyond it;
// on failure the list is as it was.
template <class T>
ZvResultCode GrowToHold(ZvStdVector<T>& list, unsigned index, uint32_t count, const T& fill) {
  // Example: a list of size 3 with index 7 and count 5 grows to 8; index 3 with count 10 grows to
  // 10; index 2 leaves the list as it is.
  if (index < list.size()) return ZV_OK;
  uint32_t size = index + 1 > count ? index + 1 : count;
  // The new list is built separately and swapped in, so a failed resize leaves the old values in
  // place.
  ZvStdVector<T> grown;
  grown.resize(size);
  if (grown.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t k = 0; k < size; ++k) grown[k] = k < list.size() ? list[k] : fill;
  list.swap(grown);
  return ZV_OK;
}

}  // namespace

ZvGexaMesh::ZvGexaMesh(const ZvGexaSolidComponents& store) : m_components(store) {}

ZvGexaMesh::~ZvGexaMesh() {
  if (!m_facets.InError()) {
    m_facets.IsOkay();
    // The mesh owns its facets and deletes them here.
    for (uint32_t i = 0; i < m_facets.size(); ++i) delete m_facets[i];
  }
}

ZvResultCode ZvGexaMesh::AppendFacet(ZvGexaMeshFacet* facet) {
  // The mesh takes the facet in either case: on failure it is deleted here, so callers release
  // their holder before the call.
  ZvResultCode rc = ZvAppendKeeping(m_facets, facet);
  if (rc != ZV_OK) {
    delete facet;
    ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaMesh::AddFacet(const ZvStdVector<unsigned>& vertices) {
  ZvStdAutoPtr<ZvGexaMeshFacet> facet(new ZvGexaMeshFacet);
  if (!facet.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The indices are copied as given; GetMinMaxBox later reads the store vertex at each of them.
  facet->m_vertices = vertices;
  if (facet->m_vertices.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(AppendFacet(facet.release()));
  return ZV_OK;
}

ZvResultCode ZvGexaMesh::AddFacet(const ZvStdVector<point>& points, double tolerance) {
  ZvStdAutoPtr<ZvGexaMeshFacet> facet(new ZvGexaMeshFacet);
  if (!facet.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  facet->m_vertices.reserve(points.size());
  if (facet->m_vertices.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < points.size(); ++i) {
    uint32_t index = 0;
    // Each point is matched against the store's vertices within tolerance or appended to the
    // store, so two corners closer than tolerance share one index.
    ZV_CHECK(m_components.FindOrAddVertex(points[i], tolerance, index));
    facet->m_vertices.push_back(index);
    if (facet->m_vertices.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZV_CHECK(AppendFacet(facet.release()));
  return ZV_OK;
}

ZvResultCode ZvGexaMesh::SetVertexNormal(unsigned vertex, const point& normal) {
  // The fill (0, 0, 0) is also what GetVertexNormal returns beyond the list, so an unset normal
  // reads the same inside or beyond it.
  ZV_CHECK(GrowToHold(m_normals, vertex, m_components.GetNumberVertices(),
                      ZvMakePoint(0, 0, 0)));
  m_normals[vertex] = normal;
  return ZV_OK;
}

ZvResultCode ZvGexaMesh::SetTextureCoordinate(unsigned vertex, double u, double v) {
  // Filling with kNoTextureCoordinate makes unset entries inside the list read like those beyond
  // it.
  ZV_CHECK(GrowToHold(m_textures, vertex, m_components.GetNumberVertices(),
                      TextureCoordinate(kNoTextureCoordinate, kNoTextureCoordinate)));
  m_textures[vertex] = TextureCoordinate(u, v);
  return ZV_OK;
}

ZvResultCode ZvGexaMesh::SetTextureCoordinate(unsigned vertex, const point& uv) {
  // The z of uv is ignored.
  return SetTextureCoordinate(vertex, uv.x, uv.y);
}

point ZvGexaMesh::GetVertexNormal(unsigned vertex) const {
  return vertex < m_normals.size() ? m_normals[vertex] : ZvMakePoint(0, 0, 0);
}

point ZvGexaMesh::GetTextureCoordinate(unsigned vertex) const {
  if (vertex >= m_textures.size())
    return ZvMakePoint(kNoTextureCoordinate, kNoTextureCoordinate, 0);
  return ZvMakePoint(m_textures[vertex].first, m_textures[vertex].second, 0);
}

ZvResultCode ZvGexaMesh::MakeCopy(ZvGexaMesh*& copy) const {
  // The copy is built over m_components, so both meshes view the same store until one of them
  // transforms.
  ZvStdAutoPtr<ZvGexaMesh> made(new ZvGexaMesh(m_components));
  if (!made.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Facets are copied through AddFacet, so the copy owns facet objects of its own; on a failure
  // the held copy and its facets are deleted.
  for (uint32_t i = 0; i < m_facets.size(); ++i) ZV_CHECK(made->AddFacet(m_facets[i]->m_vertices));
  made->m_textures = m_textures;
  if (made->m_textures.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  made->m_normals = m_normals;
  if (made->m_normals.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(made->MimicAttributes(this));
  copy = made.release();
  return ZV_OK;
}

ZvResultCode ZvGexaMesh::MakeCopy(ZvGexaObject*& copy) const {
  return ZvGexaForwardCopy(*this, copy);
}

ZvResultCode ZvGexaMesh::GetMinMaxBox(minmaxbox& box) const {
  ZvGrowingBox grown;
  for (uint32_t i = 0; i < m_facets.size(); ++i) {
    const ZvStdVector<unsigned>& corners = m_facets[i]->m_vertices;
    for (uint32_t k = 0; k < corners.size(); ++k) grown.Add(m_components.GetVertex(corners[k]));
  }
  if (!grown.IsEmpty()) box = grown.Get();
  return ZV_OK;
}

ZvResultCode ZvGexaMesh::Transform(const rmatrix* matrix) {
  // The store is made private before it is transformed, so the vertices seen by other meshes over
  // the same store do not move.
  ZV_CHECK(m_components.MakeOwnCopy());
  // Going through the virtual ResetComponents lets a derived class respond to the store that has
  // just become private.
  ResetComponents(m_components);
  ZV_CHECK(m_components.Transform(matrix));
  // Normals are transformed as vectors, not as points.
  for (uint32_t i = 0; i < m_normals.size(); ++i) TransformVector(matrix, m_normals[i]);
  return ZV_OK;
}

void ZvGexaMesh::ResetComponents(const ZvGexaSolidComponents& store) { m_components.Reset(store); }
