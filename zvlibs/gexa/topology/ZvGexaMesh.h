// A faceted body (major type 15): polygons whose corners index the vertices of a components
// store, with optional normals and texture coordinates per store vertex.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaObject.h"
#include "ZvGexaSolidComponents.h"
#include "ZvStdPair.h"
#include "ZvStdVector.h"

// One polygon of a mesh: its corner vertex indices in corner order, any number of them.
class ZvGexaMeshFacet : public ZvNewDelete {
 public:
  ZvGexaMeshFacet() {}
  ZvGexaMeshFacet(const ZvGexaMeshFacet& other) : m_vertices(other.m_vertices) {}
  ZvGexaMeshFacet& operator=(const ZvGexaMeshFacet& other) {
    m_vertices = other.m_vertices;
    return *this;
  }

  ZvStdVector<unsigned> m_vertices;
};

class ZvGexaMesh : public ZvGexaObject {
 public:
  // A texture coordinate (u, v).
  typedef ZvStdPair<double, double> TextureCoordinate;
  // The value of an unset texture coordinate component.
  static constexpr double kNoTextureCoordinate = 1e50;

  // An empty mesh sharing the store.
  explicit ZvGexaMesh(const ZvGexaSolidComponents& store);
  ~ZvGexaMesh() override;

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorMesh; }

  ZvGexaSolidComponents& GetComponents() { return m_components; }
  const ZvGexaSolidComponents& GetComponents() const { return m_components; }
  unsigned GetNumberFacets() const { return m_facets.size(); }
  // Facet i; i must be below the facet count.
  const ZvGexaMeshFacet* GetFacet(unsigned i) const { return m_facets[i]; }
  bool HasVertexNormals() const { return m_normals.size() != 0; }
  bool HasTextureCoordinates() const { return m_textures.size() != 0; }

  // Appends a facet with a copy of the corner list (indices are not checked).
  ZvResultCode AddFacet(const ZvStdVector<unsigned>& vertices);
  // Appends a facet whose corners are the points, each found or added in the store at the
  // tolerance; on failure the mesh keeps its facets while vertices already added stay.
  ZvResultCode AddFacet(const ZvStdVector<point>& points, double tolerance);

  // Store the value of one vertex, growing the list to max(vertex + 1, vertex count) with
  // unset values when it is too short.
  ZvResultCode SetVertexNormal(unsigned vertex, const point& normal);
  ZvResultCode SetTextureCoordinate(unsigned vertex, double u, double v);
  ZvResultCode SetTextureCoordinate(unsigned vertex, const point& uv);
  // The stored values, or (0, 0, 0) and (1e50, 1e50, 0) beyond the lists.
  point GetVertexNormal(unsigned vertex) const;
  point GetTextureCoordinate(unsigned vertex) const;

  // A mesh over the same store with the same facets, normals, texture coordinates and
  // attributes.
  ZvResultCode MakeCopy(ZvGexaMesh*& copy) const;
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // The box of the vertices the facets use; a mesh without facets leaves the box alone.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // Transforms a private copy of the store and the normals.
  ZvResultCode Transform(const rmatrix* matrix) override;
  // Views another store (nothing happens for the mesh's own handle).
  virtual void ResetComponents(const ZvGexaSolidComponents& store);

 private:
  ZvResultCode AppendFacet(ZvGexaMeshFacet* facet);

  ZvGexaSolidComponents m_components;
  ZvStdVector<ZvGexaMeshFacet*> m_facets;
  ZvStdVector<point> m_normals;
  ZvStdVector<TextureCoordinate> m_textures;
};
