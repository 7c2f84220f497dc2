// The face assembler: turns one analysed surface and its cleaned trim loops (model-space or
// parameter-space) into a one-face kernel B-rep through the trimming pipelines, then checks the
// face and, when the check fails, has the kernel split it at its seams and checks again.
//
// Use: SetSurface, SetLoops, AdjustSurface (parameter-space loops), MakeFace, CheckFace, then
// ReleaseBrep. Until MakeFace the assembler owns the loops' curves (moved out of the loops by
// SetLoops) and the surface; MakeFace hands curves and kernel surface to the pipeline, whose new
// B-rep owns them; the assembler owns that B-rep until ReleaseBrep. Destroying the assembler
// deletes whatever it still owns.
//
// Results: 1000 success, 1005 assertion, 2201 "Failed post-creation face/loop checks", 2203
// "Loops must be correctly ordered or correctly orientated.", 2304 "Two loops have outer loop
// orientation", 2305 "No outer loops found for face", or a code passed through.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvRuvoContext.h"
#include "ZvRuvoSurface.h"
#include "ZvRuvoTrimLoop3d.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdVector.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkTArray.h"

class QkBrep;
class QkBSplineCurve;
class QkCurve;
class QkLoop;
class QkSurface;

class ZvRuvoQkFaceAssembler {
 public:
  explicit ZvRuvoQkFaceAssembler(ZvRuvoContext& context);
  ~ZvRuvoQkFaceAssembler();
  // Two assemblers would own the same surface, curves and B-rep.
  ZvRuvoQkFaceAssembler(const ZvRuvoQkFaceAssembler&) = delete;
  ZvRuvoQkFaceAssembler& operator=(const ZvRuvoQkFaceAssembler&) = delete;

  // Takes ownership of the surface; a second call ends the process (unrecoverable assertion).
  void SetSurface(ZvRuvoSurface* surface);
#if ZV_RUVO_HAVE_LOOP2D
  // Parameter-space loops: unordered but oriented ones are searched for their one outer loop,
  // which changes places with the first loop of the vector; ordered but unoriented ones are
  // oriented (first outer, others inner). The loops' curves are moved here.
  ZvResultCode SetLoops(ZvStdVector<ZvRuvoTrimLoop2d*>& loops, bool ordered, bool oriented);
#endif
  // Model-space loops: on a C0 surface ordered, unoriented loops are oriented here by the
  // crude drop; on a smoother one the pipeline orients them. The loops' curves are moved here.
  ZvResultCode SetLoops(ZvStdVector<ZvRuvoTrimLoop3d*>& loops, bool ordered, bool oriented);
  // After late singularities, trims the surface back to the box of the UV curves.
  ZvResultCode AdjustSurface();
  // Builds the B-rep through the trimming pipeline; curves and kernel surface go with it.
  ZvResultCode MakeFace();
  // Checks the face; when it fails, splits it at the seams (10 x the B-rep's tolerance) and
  // checks again: 2201 when it still fails.
  ZvResultCode CheckFace();

  QkBrep* GetBrep() const { return m_brep; }
  // The B-rep; the caller owns it from now on.
  QkBrep* ReleaseBrep();

 private:
  friend struct ZvRuvoQkFaceAssemblerAccess;

  ZvResultCode CheckFace(bool& ok);
  ZvResultCode CheckLoop(const QkSurface* surface, const QkLoop* loop, bool& ok);
  void DeleteCurves();

  ZvRuvoContext* m_context;
  ZvStdAutoPtr<ZvRuvoSurface> m_surface;
  bool m_loopsSet;
  bool m_modelSpace;
  bool m_kernelOrients;
  bool m_unordered;
  bool m_ownsCurves;
  bool m_faceMade;
  QkTA<uint32_t> m_loopSizes;
  QkTA<QkCurve*> m_modelCurves;
  QkTA<QkBSplineCurve*> m_uvCurves;
  QkTA<QkOrTy> m_orientations;
  QkBrep* m_brep;
};
