// A surface with the trim loops that cut a face out of it (major type 7): the neutral form of one
// face. It owns its surface and loops together or borrows them together; it becomes owning for
// good when it must change them.
#pragma once
#include <cstdint>

#include "ZvGexaSurface.h"
#include "ZvGexaTrimLoop.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

class ZvGexaTrimmedSurface : public ZvGexaObject {
 public:
  ZvGexaTrimmedSurface(ZvGexaSurface* surface, bool ownsComponents)
      : p_owns_components(ownsComponents), p_surface(surface), p_loops_ordered(false),
        p_outer_loop_natural(false), p_loops_oriented(false), p_needs_inverting(false) {}
  ~ZvGexaTrimmedSurface() override;
  // 1002 with the surface left to the caller when it cannot be allocated.
  static ZvResultCode MakeTrimmedSurface(ZvGexaSurface* surface, bool ownsComponents,
                                         ZvGexaTrimmedSurface*& made);

  ZvGexaSurface* GetSurface() { return p_surface; }
  const ZvGexaSurface* GetSurface() const { return p_surface; }
  const ZvStdVector<ZvGexaTrimLoop*>& GetTrimLoops() const { return p_trim_loops; }
  bool OwnsComponents() const { return p_owns_components; }
  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorTrimmedSurface; }

  void MarkTrimLoopsCorrectlyOrdered() { p_loops_ordered = true; }
  void MarkTrimLoopsCorrectlyOriented() { p_loops_oriented = true; }
  bool AreTrimLoopsCorrectlyOriented() const { return p_loops_oriented; }
  bool IsOuterTrimLoopNatural() const { return p_outer_loop_natural; }
  // Every stored loop is an inner loop of the surface's natural boundary.
  ZvResultCode NaturalOuterTrimLoop() {
    p_loops_ordered = true;
    p_outer_loop_natural = true;
    return ZV_OK;
  }
  void Invert() { p_needs_inverting = !p_needs_inverting; }

  // The loop around the whole parameter rectangle of the surface: straights counter-clockwise
  // in (u, v) from (umin, vmin), and the matching boundary curves of the surface's NURBS form
  // (made within `tolerance`) whose records lie on `stack`, which must outlive the loop. 1005
  // for a rectangle empty in u or v.
  ZvResultCode MakeNaturalOuterTrimLoop(ZvStdAutoPtr<ZvGexaTrimLoop>& loop, double tolerance,
                                        stacks* stack) const;
  // Bounds an infinite surface (1005 for a finite one) to the box of the model-space loops
  // (1001 without loops or when a loop has no model-space curve). The object owns its
  // components first.
  ZvResultCode BindInfiniteSurface();
  bool NeedsInverting() const { return p_needs_inverting; }
  bool IsParamaterSpaceCorrect() const { return p_surface->NurbsParameterizationCorrect(); }
  bool IsSurfaceInfinite() const { return p_surface->IsInfinite(); }

  // The outer loop comes first (flags, no loops, or one loop on a surface closed in neither
  // direction).
  bool AreTrimLoopsCorrectlyOrdered() const;
  bool HasParameterSpaceLoops() const;
  bool HasModelSpaceLoops() const;
  bool DoParameterSpaceLoopsLookOkay() const;
  bool AreAllParameterCurvesIsoCurves() const;

  // Puts the loop in front (ordered, not natural) or appends it. Handed over, the loop is the
  // object's from the call on (deleted on failure); otherwise an owning object stores a copy and
  // a borrowing one the pointer.
  ZvResultCode AddOuterTrimLoop(ZvGexaTrimLoop* loop, bool handOver);
  ZvResultCode AddTrimLoop(ZvGexaTrimLoop* loop, bool handOver);
  void InvalidateParameterSpaceLoops();

  ZvResultCode IsOkay() const override;
  // A copy owning copies of everything, with the loop flags, the side and the attributes.
  ZvResultCode MakeCopy(ZvGexaTrimmedSurface*& copy) const;
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // The surface's box; the loops do not narrow it.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  ZvResultCode Transform(const rmatrix* matrix) override;
  // The text record: tag, surface record, the flag line, the loop records and an end comment
  // naming the object, after which the next record follows on the same line.
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // Reads the record after its tag; leaves the object owning what it read. A null surface or
  // loop record gives 1001.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

 protected:
  // Replaces borrowed components by owned copies, all at once: on failure nothing changes.
  ZvResultCode TakeComponentOwnership();
  ZvResultCode InsertLoop(ZvGexaTrimLoop* loop, bool handOver, bool atFront);

  bool p_owns_components;
  ZvGexaSurface* p_surface;
  bool p_loops_ordered;
  bool p_outer_loop_natural;
  bool p_loops_oriented;
  ZvStdVector<ZvGexaTrimLoop*> p_trim_loops;
  bool p_needs_inverting;
};

// The union of the boxes of the parameter-space loops; 1001 without loops or when a loop has no
// parameter-space curve.
ZvResultCode GetParameterTrimloopBox(const ZvGexaTrimmedSurface* surface, minmaxbox& box);

// One whole record that must be a trimmed surface (the null record empties the holder); 1001
// for another object, which is deleted.
ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaTrimmedSurface>& holder);
// The first record of the named file, read with comment skipping.
ZvResultCode UnSerialize(const ZvStdString& fileName, stacks* stack,
                         ZvStdAutoPtr<ZvGexaTrimmedSurface>& holder);
