// The import worker: what every conversion of a Gexa object into kernel objects needs (kernel
// context, logger, tolerances, working stores) and the conversions of attributes, curves and
// surfaces. The driver (ZvGexaToRuvo) derives from it.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvGexaCurve.h"
#include "ZvGexaObject.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdMap.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

class QkAObject;
class QkAttribute;
class QkAxis2Placement;
class QkBSplineCurve;
class QkBSplineSurface;
class QkBrep;
class QkContext;
class QkPolyBrep;
class QkSurface;
class QkTopology;
class ZvAbstractIdentifier;
class ZvAnalyticSurface;
class ZvBlendSupportBase;
class ZvAbstractMessageLogger;
class ZvCoordinateSystem;
class ZvGexa3DTrimmedCurve;
class ZvGexaAnnotationProperty;
class ZvGexaAttribute;
class ZvGexaBlendSupportBase;
class ZvGexaBlendSupportSurface;
class ZvGexaBlendSurface;
class ZvGexaBlankedProperty;
class ZvGexaBrep;
class ZvGexaCircle;
class ZvGexaColor;
class ZvGexaCommentProperty;
class ZvGexaCompositeCurve;
class ZvGexaDoublesProperty;
class ZvGexaExplodedProperty;
class ZvGexaFaceNumberProperty;
class ZvGexaIdProperty;
class ZvGexaLabel;
class ZvGexaLevel;
class ZvGexaLineFont;
class ZvGexaLineWeight;
class ZvGexaMesh;
class ZvGexaNameProperty;
class ZvGexaIntersectionCurve;
class ZvGexaNMTBrep;
class ZvGexaNSidedSurface;
class ZvGexaNorlaIntegerProperties;
class ZvGexaPlane;
class ZvGexaPlaneDisplaySize;
class ZvGexaStraight;
class ZvGexaSurface;
class ZvGexaTransformProperty;
class ZvGexaTrimmedSurface;
class ZvProgressTrackerInterface;
class ZvGexaNSidedSurface;
struct stacks;

// How the sections of blend surfaces are skinned (handed on with the 3D tolerance).
enum ZvSkinningAlgorithm : int32_t {
  ZvSkinningDefault = 0,
};


class ZvGexaObjectToRuvo {
 public:
  ZvGexaObjectToRuvo(const QkContext& context, ZvAbstractMessageLogger& logger,
                     ZvProgressTrackerInterface* tracker);
  // Deletes the cached intersection curves and empties the blend map.
  ~ZvGexaObjectToRuvo();
  ZvGexaObjectToRuvo(const ZvGexaObjectToRuvo&) = delete;
  ZvGexaObjectToRuvo& operator=(const ZvGexaObjectToRuvo&) = delete;

  const QkContext& GetContext() const { return Context; }
  ZvAbstractMessageLogger& GetLogger() const { return Logger; }
  double Get3dTolerance() const { return Tolerance3D; }
  double GetUVTolerance() const { return UVTolerance; }
  ZvStdVector<QkVector3d>& GetCurrentVerticesReference() { return CurrentVertices; }
  void SetSkinningAlgorithm(ZvSkinningAlgorithm algorithm) { SkinningAlgorithm = algorithm; }

  // Take the tolerance (the 3D one: 0 becomes 0.001, anything below 1e-6 becomes 1e-6) and log
  // it at severity 0; the logger's result.
  ZvResultCode SetUVTolerance(double tolerance);
  ZvResultCode Set3DTolerance(double tolerance);

  // A placement, mirror flag and scale from a 4 x 4 matrix (rows absent: the identity); 1001
  // for a projective row, a zero scale row, a degenerate first column, a shear or unequal scales.
  // On failure the outputs are untouched.
  ZvResultCode ConvertTransformation(const rmatrix& matrix, QkAxis2Placement& placement,
                                     bool& mirrored, QkVector3d& scale) const;
  ZvResultCode ConvertTransformation(const ZvCoordinateSystem& system,
                                     QkAxis2Placement& placement) const;

  // ---- Attributes ------------------------------------------------------------------------------

  // The kernel attribute of one Gexa attribute (null, with 1000, for kinds that give none).
  ZvResultCode ConvertAttribute(const ZvGexaAttribute* attribute, QkAttribute*& kernelAttribute);
  // The chain from `first` on, appended to the list in chain order.
  ZvResultCode ConvertAttributes(const ZvGexaAttribute* first,
                                 ZvStdVector<QkAttribute*>& attributes);
  // The chain from `first` on, attached to the kernel object.
  ZvResultCode ConvertAttributes(const ZvGexaAttribute* first, QkAObject* target);
  ZvResultCode ConvertAttributes(const ZvGexaObject* object, QkAObject* target);

  // ---- Curves ----------------------------------------------------------------------------------

  // Dimension 2: a parameter-space curve under UVTolerance; any other value a model-space curve
  // under Tolerance3D. New kernel curves are appended; those appended before a failure stay.
  ZvResultCode ConvertCurve(unsigned int dimension, const ZvGexaCurve* curve,
                            ZvStdVector<QkBSplineCurve*>& curves);
  // The whole curve as one kernel B-spline (null on failure).
  ZvResultCode ConvertCurve(unsigned int dimension, const ZvGexaCurve* curve,
                            QkBSplineCurve*& result);
  // As the list form, with straights as kernel lines and arcs as kernel ellipses (the list then
  // holds kernel curves of those kinds too).
  ZvResultCode ConvertCurveRichly(unsigned int dimension, const ZvGexaCurve* curve,
                                  ZvStdVector<QkBSplineCurve*>& curves);
  ZvResultCode ConvertCompositeCurve(unsigned int dimension, const ZvGexaCompositeCurve* curve,
                                     ZvStdVector<QkBSplineCurve*>& curves);
  ZvResultCode ConvertTrimmedCurve(unsigned int dimension, const ZvGexa3DTrimmedCurve* curve,
                                   ZvStdVector<QkBSplineCurve*>& curves);
  // Curves on surfaces handed to the kernel's lifting, or dropped onto the surface's B-spline.
  bool CanConvertCurveOnSurface(const ZvGexaCurve* curve) const;
  ZvResultCode ConvertCurveOnSurface(unsigned int dimension, const ZvGexaCurve* curve,
                                     ZvStdVector<QkBSplineCurve*>& curves);
  // Converts the UV curve into 2D pieces and appends their lifts onto the kernel surface
  // (pieces that collapse onto a pole are skipped).
  ZvResultCode LiftCurvesOnsurface(const ZvGexaCurve* uvCurve, const QkSurface* surface,
                                   double tolerance, ZvStdVector<QkBSplineCurve*>& curves);
  // An intersection curve (minor type 13) as one appended kernel B-spline: the exact conic of a
  // plane through a sphere or a circular cylinder or cone, else tracing on the implicit forms
  // when both surfaces have one, else tracing on their kernel forms extended to the chart. Each
  // distinct curve (by its record) is converted once per worker; later ones get copies.
  ZvResultCode ConvertIntersectionCurve(unsigned int dimension, const ZvGexaCurve* curve,
                                        ZvStdVector<QkBSplineCurve*>& curves);
  // The exact and the implicit attempts.
  ZvResultCode ConvertAnalyticIntersectionCurveInternal(unsigned int dimension,
                                                        const ZvGexaIntersectionCurve* curve,
                                                        QkBSplineCurve*& result);
  // The conic of the plane through a sphere or a circular cylinder or cone between the chart's
  // ends; 1000 with a null result for any other surface.
  ZvResultCode CheckForExactIntersection(unsigned int dimension, const ZvGexaPlane* plane,
                                         const ZvAnalyticSurface* planeForm,
                                         const ZvGexaSurface* other,
                                         const ZvAnalyticSurface* otherForm,
                                         const ZvStdVector<QkVector3d>& chart,
                                         QkBSplineCurve*& result);
  // Tracing on kernel forms (blends with a spine as pipes around it when `allowPipes`).
  ZvResultCode ConvertIntersectionCurveInternal(unsigned int dimension,
                                                const ZvGexaIntersectionCurve* curve,
                                                bool allowPipes, QkBSplineCurve*& result);
  // Both kernel surfaces and the chart; meanwhile the current vertices are the curve's two ends
  // (put back afterwards).
  ZvResultCode IntersectionCurveSetup(unsigned int dimension, const ZvGexaIntersectionCurve* curve,
                                      bool allowPipes, ZvStdAutoPtr<QkSurface>& first,
                                      ZvStdAutoPtr<QkSurface>& second,
                                      ZvStdVector<QkVector3d>& chart);
  // One kernel surface, extended where the chart runs past its edges (unextended when that
  // fails).
  ZvResultCode IntersectionCurveSurfaceSetup(const ZvGexaSurface* surface,
                                             const ZvStdVector<QkVector3d>& chart,
                                             bool allowPipes, ZvStdAutoPtr<QkSurface>& result);
  // Appends the chart's points; 1002 when the list cannot grow.
  ZvResultCode IntersectionChartSetup(const ZvGexaIntersectionCurve* curve,
                                      ZvStdVector<QkVector3d>& chart);
  // A trimmed curve whose base is a curve (maybe charted) on a blend: along a boundary rail of a
  // constant-radius blend the contact curve of the ball with one support, trimmed between the
  // trim points; otherwise (and with a warning when the rail cannot be made) a UV curve on the
  // converted blend lifted to model space. Meanwhile the current vertices are the trim points.
  ZvResultCode ConvertTrimmedCurveOnBlend(unsigned int dimension,
                                          const ZvGexa3DTrimmedCurve* curve,
                                          ZvStdVector<QkBSplineCurve*>& curves);
  // Empties the blend map: every surface it holds is deleted.
  static void CleanBlendMap();
  // Empties the blend map when it goes out of scope. Held over the conversion of one object, so
  // that the blend surfaces of its faces leave with it, on every road out, failures included.
  class BlendMapScope {
   public:
    BlendMapScope() = default;
    ~BlendMapScope() { CleanBlendMap(); }
    BlendMapScope(const BlendMapScope&) = delete;
    BlendMapScope& operator=(const BlendMapScope&) = delete;
  };

  // ---- Surfaces --------------------------------------------------------------------------------

  // One kernel surface (a B-spline surface, or an offset surface over one); `keep` asks for the
  // Gexa (u, v) parameterisation, otherwise only the shape matters. `out` is null on failure:
  // whatever was made before the failure is deleted here.
  ZvResultCode ConvertSurface(const ZvGexaSurface* surface, bool keep, QkSurface*& out);
  ZvResultCode ConvertSurface(const ZvGexaSurface* surface, QkSurface*& out);
  // The same with keep, and first whether the surface's NURBS keeps its parameterisation (that
  // of an offset's base).
  ZvResultCode ConvertSurface(const ZvGexaSurface* surface, QkSurface*& out,
                              bool& parameterizationCorrect);
  // A blend (minor type 11) as one kernel surface: the blend form below.
  ZvResultCode ConvertBlendSurface(const ZvGexaSurface* blend, QkSurface*& out);
  // An N-sided surface as a B-rep of the kernel's corner-blend patches between its sides' curves
  // on their supports, one face per patch, sewn at five times the 3D tolerance (2202 when the
  // kernel refuses a face). Null on failure.
  ZvResultCode ConvertSurface(const ZvGexaNSidedSurface* surface, QkBrep*& out);
  // The surface of one face of a solid: the conversion above that keeps the parameters, except
  // for an N-sided surface (bare or under inverted wrappers), which gives its corner blend when
  // that is one patch (1001 for several). Null on failure.
  ZvResultCode ConvertFaceSurface(const ZvGexaSurface* surface, QkSurface*& out);

  // ---- Blends ----------------------------------------------------------------------------------

  // Appends the blend's kernel surfaces (the caller owns them): a copy of the blend map's entry
  // for its surface key, else a constant-radius blend skinned by the skinning algorithm or a
  // variable one through the fillet solver; a new conversion is remembered under the key.
  // 2328 for a constant-radius blend without spine; a variable blend without surface is 1001.
  ZvResultCode ConvertSurfaceInternal(const ZvGexaBlendSurface* blend,
                                      QkTA<QkBSplineSurface*>& surfaces);
  ZvResultCode ConvertSurface(const ZvGexaBlendSurface* blend, QkTA<QkBSplineSurface*>& surfaces);
  // Exactly one surface: of several, the one nearest the current vertices (the first of equal
  // scores). 1005 when there is none.
  ZvResultCode ConvertSurface(const ZvGexaBlendSurface* blend, QkSurface*& out);
  // A B-rep of one face per surface over its natural domain (2202 when the kernel refuses a
  // face); null on failure.
  ZvResultCode ConvertSurface(const ZvGexaBlendSurface* blend, QkBrep*& out);
  // A variable blend through the kernel's fillet solver, reversed in v; null on failure.
  ZvResultCode ConvertSurfaceVariableRadius(const ZvGexaBlendSurface* blend,
                                            QkBSplineSurface*& out);
  // The support of one side at the signed offset: analytic where the kind allows it and
  // `analytic` is set, else the kernel surface with its offset surface towards the spine. 1001
  // for a support of another kind.
  ZvResultCode ConvertBlendSupport(const QkBSplineCurve* spine, double offset,
                                   const ZvGexaBlendSupportBase* support, double tolerance,
                                   double fitTolerance, bool analytic,
                                   ZvStdAutoPtr<ZvBlendSupportBase>& out);
  ZvResultCode ConvertBlendSupportSurface(const QkBSplineCurve* spine, double offset,
                                          const ZvGexaBlendSupportSurface* support,
                                          double tolerance, double fitTolerance, bool analytic,
                                          ZvStdAutoPtr<ZvBlendSupportBase>& out);
  // The pipe of the radius around the spine: 101 circles on the moving frame skinned into one
  // B-spline surface, u along the spine and v around it.
  ZvResultCode MakePipeSurface(const ZvGexaCurve* spine, double radius, QkSurface*& out);

  // ---- Meshes (ZvGexaToRuvoMeshes.cpp) ----------------------------------------------------------

  // The mesh as a polygon B-rep under Tolerance3D, in `out` from the start (also after a
  // failure): a face per facet of at least three corners that is not degenerate (two
  // consecutive corners at one vertex or closer than Tolerance3D), numbered 1, 2, ... in the
  // order made; faces without area are deleted at the end. A corner that names a vertex the
  // mesh does not have fails the mesh with 1001.
  ZvResultCode ConvertMesh(const ZvGexaMesh* mesh, ZvStdAutoPtr<QkPolyBrep>& out);
  // The faces of the B-rep as polygons, every edge the straight segment between its vertices
  // (tolerance 0.001); `out` holds the polygon B-rep from the start and is the caller's, also
  // after a failure.
  ZvResultCode ConvertPolyBrep(const ZvGexaBrep* brep, QkPolyBrep*& out);

  // ---- Trimmed surfaces --------------------------------------------------------------------------

  // A one-face B-rep (the caller's on 1000, null otherwise) by the first trimming method that
  // succeeds: model-space loops, parameter-space loops (first when the surface prefers them),
  // then parameter-space loops carried into model space; each attempt and failure is logged.
  // 2313 when no method applies, else the last method's code.
  ZvResultCode ConvertTrimmedSurface(const ZvGexaTrimmedSurface* trimmed, QkBrep*& brep);
  bool CanUseModelLoops(const ZvGexaTrimmedSurface* trimmed) const;
  bool CanUseParameterLoops(const ZvGexaTrimmedSurface* trimmed) const;
  bool ShouldWePreferParameterLoops(const ZvGexaTrimmedSurface* trimmed) const;
  // The surface converted for its shape only.
  ZvResultCode ConvertSurfaceModelOnly(const ZvGexaSurface* surface, QkSurface*& kernelSurface);
  // An untrimmed surface as a one-face B-rep (the caller's on 1000, null otherwise): through its
  // natural trimmed surface, else one face over its natural domain.
  ZvResultCode ConvertSurface(const ZvGexaSurface* surface, QkBrep*& brep);

  // ---- B-reps (ZvGexaObjectToRuvoBrep.cpp) -------------------------------------------------------

  // One kernel B-rep through the shell convertor, its pointers checked; null on failure.
  ZvResultCode ConvertBrep(const ZvGexaBrep* brep, QkBrep*& result);
  ZvResultCode ConvertBrep(const ZvGexaBrep* brep, QkTopology*& result);
  // The member B-reps and each face of the non-manifold shells as pieces marked with their Gexa
  // edge and vertex indices, merged into one kernel B-rep (the marks removed); null on failure.
  ZvResultCode ConvertNMTBrep(const ZvGexaNMTBrep* nmt, QkBrep*& result);
  ZvResultCode ConvertNMTBrep(const ZvGexaNMTBrep* nmt, QkTopology*& result);

  static bool IsCurveLine(const ZvGexaCurve* curve);
  static bool IsCurveCircle(const ZvGexaCurve* curve);
  static ZvResultCode ConvertLine(const ZvGexaCurve* curve, QkVector3d& start, QkVector3d& end);
  static ZvResultCode ConvertCircle(const ZvGexaCurve* curve, QkVector3d& centre,
                                    QkVector3d& xDirection, QkVector3d& yDirection,
                                    double& radius, double& sweep);

 protected:
  const QkContext& Context;
  ZvAbstractMessageLogger& Logger;
  ZvProgressTrackerInterface* ProgressTracker;
  double Tolerance3D;
  double UVTolerance;
  ZvSkinningAlgorithm SkinningAlgorithm;
  ZvStdVector<QkVector3d> CurrentVertices;
  ZvStdMap<ZvStdString, QkBSplineCurve*> IntersectionCurveCache;

  // The conversion tolerance of a curve dimension (see ConvertCurve).
  double CurveTolerance(unsigned int dimension) const {
    return dimension == 2 ? UVTolerance : Tolerance3D;
  }

 private:
  // The attribute converters, one per Gexa attribute kind.
  ZvResultCode ConvertColorAttribute(const ZvGexaColor* attribute, QkAttribute*& out);
  ZvResultCode ConvertNameAttribute(const ZvGexaNameProperty* attribute, QkAttribute*& out);
  ZvResultCode ConvertCommentAttribute(const ZvGexaCommentProperty* attribute, QkAttribute*& out);
  ZvResultCode ConvertTransformAttribute(const ZvGexaTransformProperty* attribute,
                                         QkAttribute*& out);
  ZvResultCode ConvertLevelAttribute(const ZvGexaLevel* attribute, QkAttribute*& out);
  ZvResultCode ConvertDoublesAttribute(const ZvGexaDoublesProperty* attribute, QkAttribute*& out);
  ZvResultCode ConvertLabelAttribute(const ZvGexaLabel* attribute, QkAttribute*& out);
  ZvResultCode ConvertLineWeightAttribute(const ZvGexaLineWeight* attribute, QkAttribute*& out);
  ZvResultCode ConvertLineFontAttribute(const ZvGexaLineFont* attribute, QkAttribute*& out);
  ZvResultCode ConvertBlankedAttribute(const ZvGexaBlankedProperty* attribute, QkAttribute*& out);
  ZvResultCode ConvertIdAttribute(const ZvGexaIdProperty* attribute, QkAttribute*& out);
  ZvResultCode ConvertPlaneDisplaySizeAttribute(const ZvGexaPlaneDisplaySize* attribute,
                                                QkAttribute*& out);
  ZvResultCode ConvertExplodedAttribute(const ZvGexaExplodedProperty* attribute,
                                        QkAttribute*& out);
  ZvResultCode ConvertAnnotationAttribute(const ZvGexaAnnotationProperty* attribute,
                                          QkAttribute*& out);
  ZvResultCode ConvertFaceNumberAttribute(const ZvGexaFaceNumberProperty* attribute,
                                          QkAttribute*& out);
  ZvResultCode ConvertNorlaIntegersAttribute(const ZvGexaNorlaIntegerProperties* attribute,
                                             QkAttribute*& out);

  // The rich forms of straights, arcs and composites.
  ZvResultCode ConvertCurve(unsigned int dimension, const ZvGexaStraight* curve,
                            ZvStdVector<QkBSplineCurve*>& curves);
  ZvResultCode ConvertCurve(unsigned int dimension, const ZvGexaCircle* curve,
                            ZvStdVector<QkBSplineCurve*>& curves);
  ZvResultCode ConvertCurve(unsigned int dimension, const ZvGexaCompositeCurve* curve,
                            ZvStdVector<QkBSplineCurve*>& curves);
  // The NURBS road of the list form.
  ZvResultCode ConvertCurveByNurbs(unsigned int dimension, const ZvGexaCurve* curve,
                                   double tolerance, ZvStdVector<QkBSplineCurve*>& curves);
  // Logs that a curve on surface cannot be lifted directly.
  ZvResultCode LogUnliftableCurve(const ZvGexaCurve* curve);
  // Joins the pieces into one curve; every piece is deleted (or is the result).
  ZvResultCode CombineCurves(ZvStdVector<QkBSplineCurve*>& pieces, QkBSplineCurve*& result);

 protected:
  // The trimming methods (ZvGexaObjectToRuvoModelLoops.cpp, ...ParameterLoops.cpp) and the
  // trimmed surface of model-space curves on the surface made from the parameter-space loops.
  ZvResultCode ConvertTrimmedSurfaceModelLoops(const ZvGexaTrimmedSurface* trimmed,
                                               QkBrep*& brep);
  ZvResultCode ConvertTrimmedSurfaceParameterLoops(const ZvGexaTrimmedSurface* trimmed,
                                                   QkBrep*& brep);
  ZvResultCode ConvertTrimmedSurfaceFromParameterToModel(
      const ZvGexaTrimmedSurface* source, stacks* workStacks,
      ZvStdAutoPtr<ZvGexaTrimmedSurface>& result);

  // The contact curve of the ball with one support along the rail (the blend's spine), the one
  // passing nearer both trim points, turned to run from `start` to `end` and trimmed there;
  // 2353 for a variable blend, 1001 when neither contact curve reaches the trim points.
  ZvResultCode MakeCurveFromRailInternal(const ZvGexaBlendSurface* blend, QkBSplineCurve* rail,
                                         const QkVector3d& start, const QkVector3d& end,
                                         double startU, double endU,
                                         const ZvStdVector<point>& chart, double tolerance,
                                         ZvStdVector<QkBSplineCurve*>& curves);
  ZvResultCode MakeCurveFromRail(const ZvGexaBlendSurface* blend, QkBSplineCurve* rail,
                                 const QkVector3d& start, const QkVector3d& end, double startU,
                                 double endU, const ZvStdVector<point>& chart, double tolerance,
                                 ZvStdVector<QkBSplineCurve*>& curves);
  // The piece of `curve` between the points nearest to `start` and `end`, appended.
  ZvResultCode TrimCurve(const QkBSplineCurve* curve, const QkVector3d& start,
                         const QkVector3d& end, double tolerance,
                         ZvStdVector<QkBSplineCurve*>& curves);
  // The piece of a closed curve from `from` over its seam to `to`, appended.
  ZvResultCode TrimAroundClosedCurve(const QkBSplineCurve* curve, double tolerance, double from,
                                     double to, ZvStdVector<QkBSplineCurve*>& curves);
};

// Refuses (1001) a surface whose first derivatives vanish at the middle of its domain; the
// kernel's continuity queries must answer too.
ZvResultCode ZvCheckSurfaceDerivatives(const QkSurface* surface);
// Flips a kernel surface's orientation in place by swapping u and v; an offset surface keeps
// its offset on the same side of the geometry.
ZvResultCode ZvInvertKernelSurface(QkSurface* surface);

class ZvGexaSolidComponents;
class ZvGexaSolidFace;
class ZvGexaTrimmedSurface;

// A copy of the face's surface in a frame of the import's own, where the file's frame would put
// a sphere's pole near the face's edges or a periodic surface's seam a hair beside a vertex of
// the face (see ClearPolesAndSeam; `tolerance` is the working tolerance of the face's B-rep):
// the same points, other parameters; `turned` stays empty where the surface keeps the file's
// frame (no sphere, cylinder, cone or torus, poles and seam clear already, or edges that
// cannot be sampled). Only a lack of memory fails.
ZvResultCode ZvClearPolesAndSeamOfFace(const ZvGexaSolidComponents& store,
                                       const ZvGexaSolidFace& face, double tolerance,
                                       ZvStdAutoPtr<ZvGexaSurface>& turned);
// The same for a trimmed surface with model-space loops: a copy whose surface is turned and
// whose parameter-space loops, which no longer fit it, are gone.
ZvResultCode ZvClearPolesAndSeamOfTrimmedSurface(const ZvGexaTrimmedSurface& trimmed,
                                                 double tolerance,
                                                 ZvStdAutoPtr<ZvGexaTrimmedSurface>& turned);

// Reverses a kernel curve in place over its own natural interval.
ZvResultCode ZvReverseCurve(QkBSplineCurve* curve);

// When `id` is null, the identifier of the object's first identifier attribute, or a shared
// "no identifier" when it has none. A set `id` is left alone.
void ZvFindObjectIdentifier(const ZvGexaObject* object, const ZvAbstractIdentifier*& id);

// Tags the kernel object with the Gexa object's major type (attribute 9515); 1002 without memory.
ZvResultCode ZvAddMajorTypeAttribute(const ZvGexaObject* object, QkAObject* target);

// Tags the B-rep with the Gexa object's major type and appends it to `out`; on failure the B-rep
// is deleted and nothing is appended.
ZvResultCode ZvTagAndAppendBrep(const ZvGexaObject* object, QkBrep* brep,
                                ZvStdVector<QkTopology*>& out);
