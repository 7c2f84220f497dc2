// Views over a components store: the abstract solid (one reference on a shared store) and the
// shell (major type 8), an edge-connected list of the store's faces, each with a sense, with its
// manifold and closed flags.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaObject.h"
#include "ZvGexaSolidComponents.h"
#include "ZvStdPair.h"
#include "ZvStdVector.h"

class ZvAbstractMessageLogger;
class ZvGexaShell;
class ZvGexaTrimmedSurface;

// (face index, sense): true uses the face with its own orientation.
typedef ZvStdVector<ZvStdPair<unsigned, bool>> ZvGexaOrientedFaces;

class ZvGexaAbstractSolid : public ZvGexaObject {
 public:
  // Takes one reference on the store's body for the solid's whole life.
  explicit ZvGexaAbstractSolid(const ZvGexaSolidComponents& store) : p_components(store) {}
  ~ZvGexaAbstractSolid() override;

  ZvGexaSolidComponents& GetComponents() { return p_components; }
  const ZvGexaSolidComponents& GetComponents() const { return p_components; }
  // The union of the boxes of the solid's shells; six zeros without shells.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // Appends the solid's shells (the list is not cleared).
  virtual ZvResultCode GetShells(ZvStdVector<const ZvGexaShell*>& shells) const = 0;
  // Appends one new trimmed surface (the caller's) per distinct face, carrying the attributes of
  // the face and of the shells and bodies around it. A face that cannot be made is skipped and,
  // with a logger, reported as "Unable to create B-rep face (name)".
  virtual ZvResultCode MakeTrimmedSurfacesLog(ZvStdVector<ZvGexaTrimmedSurface*>& surfaces,
                                              ZvAbstractMessageLogger* logger) const = 0;
  ZvResultCode MakeTrimmedSurfaces(ZvStdVector<ZvGexaTrimmedSurface*>& surfaces) const {
    return MakeTrimmedSurfacesLog(surfaces, nullptr);
  }
  // Views another store (nothing happens for the solid's own handle).
  virtual void ResetComponents(const ZvGexaSolidComponents& store);

 protected:
  ZvGexaSolidComponents p_components;
};

class ZvGexaShell : public ZvGexaAbstractSolid {
 public:
  // A shell without faces over the store.
  explicit ZvGexaShell(const ZvGexaSolidComponents& store)
      : ZvGexaAbstractSolid(store), p_is_manifold(false), p_is_closed(false) {}

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorShell; }
  bool IsManifold() const { return p_is_manifold; }
  bool IsClosed() const { return p_is_closed; }
  const ZvGexaOrientedFaces& GetFaces() const { return p_face_list; }
  unsigned CountFaces() const { return p_face_list.size(); }

  // Takes a copy of the list with flags computed from it; the shell is unchanged on failure
  // (2334 when the faces are not edge-connected, 1001 for an empty list).
  ZvResultCode SetFaces(const ZvGexaOrientedFaces& faces);
  // Takes a copy of the list and the flags as given.
  ZvResultCode SetFaces(const ZvGexaOrientedFaces& faces, bool manifold, bool closed);
  // Appends the entry and recomputes the flags; the entry stays when that fails.
  ZvResultCode AddFace(unsigned face, bool sense);

  // A shell over the same store with the same faces and flags.
  ZvResultCode MakeCopy(ZvGexaShell*& copy) const;
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // The union of the boxes of its faces' surfaces.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // Transforms a private copy of the store, so that other views keep their geometry.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode GetShells(ZvStdVector<const ZvGexaShell*>& shells) const override;
  // A face listed twice gives one trimmed surface, with the sense of its first entry.
  ZvResultCode MakeTrimmedSurfacesLog(ZvStdVector<ZvGexaTrimmedSurface*>& surfaces,
                                      ZvAbstractMessageLogger* logger) const override;

 private:
  ZvGexaOrientedFaces p_face_list;
  bool p_is_manifold;
  bool p_is_closed;
};

// Owning guard over a list of (shell, sense) pairs: while armed, its end deletes every shell of
// the list (the list keeps its stale entries).
class ZvShieldVectorShellAndFlag {
 public:
  explicit ZvShieldVectorShellAndFlag(const ZvStdVector<ZvStdPair<ZvGexaShell*, bool>>& list)
      : p_vector(&list), p_armed(true) {}
  ~ZvShieldVectorShellAndFlag();
  ZvShieldVectorShellAndFlag(const ZvShieldVectorShellAndFlag&) = delete;
  ZvShieldVectorShellAndFlag& operator=(const ZvShieldVectorShellAndFlag&) = delete;
  void Release() { p_armed = false; }

 private:
  const ZvStdVector<ZvStdPair<ZvGexaShell*, bool>>* p_vector;
  bool p_armed;
};

// The flags of a face list that forms one edge-connected component, or several that meet at
// vertices (then not manifold, and closed when each part is); 2334 ("Shell is not connected")
// with the outputs unwritten otherwise.
ZvResultCode CalculateSingleShellStatus(const ZvGexaSolidComponents& store,
                                        const ZvGexaOrientedFaces& faces, bool& manifold,
                                        bool& closed);
// The union of the boxes of the faces' surfaces; six zeros for no faces.
ZvResultCode GetFacesMinMaxBox(const ZvGexaSolidComponents& store,
                               const ZvStdVector<unsigned>& faces, minmaxbox& box);

constexpr ZvResultCode kZvShellNotManifold = 2331;   // "Shell is not manifold"
constexpr ZvResultCode kZvShellNotClosed = 2332;     // "Shell is not closed"
constexpr ZvResultCode kZvShellNotOpen = 2333;       // "Shell is not open"
constexpr ZvResultCode kZvShellNotConnected = 2334;  // "Shell is not connected"
