// The kernel's fillet solvers and the strategies a solver is given: the fillet surface
// generators (the cross-section of the fillet surface), the radius laws of variable-radius
// fillets and the self-intersection handlers. A solver marches along the fillet between two
// surfaces and hands the computed fillet surfaces out as fillet geometry records; its kinds
// differ in how the fillet's size is given (constant radius, constant distance, a curve-based
// family with variable radius along a spine or between two surfaces).
//
// Decisions of the kernel interface layer:
// - The variable-radius spine computation: at spine parameter t the ball of the law's radius
//   r(t) (the law's slot 6 gives r, r', r'') has its centre c = S_i + w_i r n_i on both supports
//   and in the spine's normal plane, (c - P(t)) . T(t) = 0, solved by Newton from point-solve
//   seeds; stations are spaced so that a section turns at most the angle setting from the next
//   and (CalcSurfaceFilletGeomWSpine) the middle sections lie within the approximation setting
//   of the surface, or (the stepping form) at exactly the given number of equal steps (at most
//   999). The generator's slot 6 makes each section (circular: the short arc about c from
//   contact 1 to contact 2, two rational quadratic spans over [0, 1]; linear: the chord), its
//   slot 7 skins them as QkBSplineSurface::CreateSkinnedSurface does into one surface: u along
//   the spine over the range, v from the first contact (0) to the second (1), the normal
//   pointing away from the supports' normal side (u is reversed when needed). The circular
//   generator's slot 9 skins arcs about the centre line between the rails at equal steps,
//   doubled until the middle arcs lie within the tolerance. Supports are evaluated through their
//   slots (a degree above 25 is refused). A station where the ball cannot touch both supports,
//   a law that fails, or a range beyond the spine gives no surface and 1001. Without OCCT these
//   members answer 1001 "not available in this build". The solvers' other kernel members
//   (marching, Jacobians, trimming) have no caller; the stand-in does not support them.
// - Each calculation first deletes the records of the solver's earlier one, so that
//   GetFilletGeoms and GetFirstFilletGeom give the new ones only. Every calculation makes one
//   record (by global new, marked processed) holding the surface, or, when it fails, one without
//   a surface (marked failed), so that a caller tells a failed attempt from a refused request by
//   the record's surface and may try again; only a record that cannot be allocated leaves none
//   (1002). The solver deletes the records it made when
//   it calculates again or is destroyed (a copy does not own the records it lists). The
//   surface is made in the solver's creation context, is not owned by its record and belongs
//   to the caller, who takes it from the record.
// - A solver made with the kernel's constructor keeps its arguments: the context and the
//   three doubles as approximation, angle and tangency tolerance; the spine solver also keeps
//   its two support surfaces, its two side weights (as the orientations), its spine (as the
//   original curve), its law and its last value. GetFilletGeoms appends the solver's records:
//   none until it has computed. Solvers, generators, laws and handlers own none of the objects
//   they are given.
// - Solvers are copied but not assigned. GetFirstFilletGeom and GetLastFilletGeom of a solver
//   without records answer null after the array's report.
// - Names are written with their terminating zero: at most 33 bytes for a solver, 32 for a
//   corner.
#pragma once
#include <cstdint>

#include "qk/QkCurve.h"
#include "qk/QkDefs.h"
#include "qk/QkExtent1d.h"
#include "qk/QkExtent2d.h"
#include "qk/QkExtentNd.h"
#include "qk/QkFilletCorner.h"
#include "qk/QkFilletTypes.h"
#include "qk/QkObject.h"
#include "qk/QkSurfaceIntersector.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkBSplineCurve;
class QkBSplineSurface;
class QkEdgeuse;
class QkMatrix;
class QkOffsetSurface;
class QkSurface;

// The offsets a solver works with, as the kernel saves and restores them.
class QkFilletSolverOffsetsData {
 public:
  QkFilletSolverOffsetsData() : m_offsets{0.0, 0.0} {}
  double m_offsets[2];
};

class QkFilletSolver : public QkObject {
 public:
  // A solver in `context` with approximation, angle and tangency tolerance; no records.
  QkFilletSolver(const QkContext& context, double approximationTolerance, double angleTolerance,
                 double tangencyTolerance);
  // Fields 1 to 15, arrays of its own holding the source's records and values, the status.
  QkFilletSolver(const QkFilletSolver& other);
  QkFilletSolver& operator=(const QkFilletSolver&) = delete;
  ~QkFilletSolver() override;

  // Slots 6 to 33.
  virtual int32_t CalcFilletGeom();  // stub: none
  virtual int32_t CalcSurfaceFilletGeom(QkVector2d first, QkVector2d second, QkBoundaryTrimmingType trimming);  // stub: none
  virtual int32_t CalcPlaneFilletGeom(QkTA<QkTsectPnt*>& points, QkFilletGeom* geom);  // stub: none
  virtual int32_t CalcCylinderFilletGeom(QkTA<QkTsectPnt*>& points, QkFilletGeom* geom);  // stub: none
  virtual int32_t CalcTorusOrConeFilletGeom(QkTA<QkTsectPnt*>& points, QkFilletGeom* geom);  // stub: none
  virtual int CanMakeAnalytic() const { return 0; }
  virtual int32_t ComputeStepSize(QkTsectPnt& point, double tolerance, double& step);  // stub: none
  virtual int32_t FindGuessMidTsectPnt(QkTsectPnt* first, QkTsectPnt* second, QkTsectPnt* middle);  // stub: none
  // Writes the kind's name, at most 33 bytes with its terminating zero.
  virtual void GetName(char* buffer) const = 0;
  virtual QkFilletSolverType GetSolverType() const = 0;
  virtual int32_t GetOffsetsData(QkFilletSolverOffsetsData& data);  // stub: none
  virtual const QkCurve* GetOriginalCurve() const { return nullptr; }
  virtual uint32_t GetJacobianSize() const {
    QK_REPORT(1001, 253);
    return 0;
  }
  virtual int32_t LoadJacobian(uint32_t& rows, uint32_t& columns, uint32_t first,
                               QkSurface*& firstSurface, uint32_t& firstIndex,
                               QkSurface*& secondSurface, uint32_t& secondIndex,
                               const QkTA<double>& values, QkTA<double>& results,
                               QkMatrix* jacobian, int& status) {
    (void)rows, (void)columns, (void)first, (void)firstSurface, (void)firstIndex;
    (void)secondSurface, (void)secondIndex, (void)values, (void)results, (void)jacobian;
    (void)status;
    QK_REPORT(1001, 265);
    return 1001;
  }
  virtual int32_t LoadInitialValues(uint32_t& count, uint32_t first, const QkSurface& surface,
                                    uint32_t second, QkSurface*& other, uint32_t& index,
                                    QkExtentNd& extent, QkTA<int>& flags,
                                    QkTA<double>& values) {
    (void)count, (void)first, (void)surface, (void)second, (void)other, (void)index;
    (void)extent, (void)flags, (void)values;
    QK_REPORT(1001, 275);
    return 1001;
  }
  virtual int OffsetRadiiCanChange() const { return 1; }
  virtual int32_t PointOnPlaneSolve(const QkVector3d& point, const QkVector3d& normal, const QkExtent2d& firstDomain, const QkExtent2d& secondDomain, const QkVector2d& firstUV, const QkVector2d& secondUV, int& status, QkTsectPnt& result);  // stub: none
  virtual int32_t ReloadSurfaceOffsets();  // stub: none
  virtual int32_t SetOffsetsData(QkFilletSolverOffsetsData& data);  // stub: none
  virtual int32_t SetupOffsetValues(const QkTsectPnt& point, double* values) {
    (void)point;
    (void)values;
    QK_REPORT(1001, 318);
    return 1001;
  }
  virtual int32_t SetExtensionFlags();  // stub: none
  virtual void SetFilletExecutive(QkFilletExecutive* executive) { m_executive = executive; }
  virtual int32_t SplitAndTrimFilletSurface(uint32_t index, QkBoundaryTrimmingType trimming);  // stub: none
  virtual int32_t SetSurfacesToZeroOffset();  // stub: none
  virtual int32_t StepSolve(const QkTsectPnt& from, double& step, const QkExtent2d& firstDomain, const QkExtent2d& secondDomain, int& status, int& crossed, int& ended, QkTsectPnt& to);  // stub: none
  virtual int SurfaceOffsetsCanChange() const { return 1; }
  virtual uint32_t GetNumExtraParameters() const { return 1; }
  virtual uint32_t GetNumExtraEquations() const { return 2; }

  // Appends the solver's fillet geometry records to `out` (they stay the solver's).
  int32_t GetFilletGeoms(QkTA<QkFilletGeom*>& out) const;
  // The first or last record; null after the array's report when there is none.
  QkFilletGeom* GetFirstFilletGeom() { return m_geoms[0]; }
  QkFilletGeom* GetLastFilletGeom() { return m_geoms.GetLast(); }

  QkEdgeuse* GetEdgeuse(uint32_t i) const { return m_edgeuses[i == 0 ? 0 : 1]; }
  QkOffsetSurface* GetSurface(uint32_t i) const { return m_surfaces[i == 0 ? 0 : 1]; }
  double GetOrientation(uint32_t i) const { return m_orientations[i == 0 ? 0 : 1]; }
  QkFilletExecutive* GetFilletExecutive() const { return m_executive; }
  const QkContext& GetCreationContext() const { return *m_creationContext; }
  double GetApproximationTol() const { return m_approximationTolerance; }
  double GetAngleTolerance() const { return m_angleTolerance; }
  double GetTangencyTolerance() const { return m_tangencyTolerance; }
  double GetConversionTol() const { return m_conversionTolerance; }
  double GetSurfaceExtensionFactor() const { return m_extensionFactor; }
  void SetSurfaceExtensionFactor(double factor) { m_extensionFactor = factor; }
  int GetReverseTrim() const { return m_reverseTrim; }
  void SetReverseTrim(int reverse) { m_reverseTrim = reverse; }
  QkFilletSurfaceGenerator* GetFilletSurfaceGenerator() const { return m_generator; }
  void SetFilletSurfaceGenerator(QkFilletSurfaceGenerator* generator) { m_generator = generator; }
  QkFilStatus GetStatus() const { return m_status; }
  void SetStatus(QkFilStatus status) { m_status = status; }

 protected:
  // The arrays take the solver's own context (none for a copy on the stack).
  void TakeOwnContext();

  QkEdgeuse* m_edgeuses[2];
  QkFilletExecutive* m_executive;
  const QkContext* m_creationContext;
  double m_approximationTolerance;
  double m_angleTolerance;
  double m_tangencyTolerance;
  uint64_t m_word;
  QkOffsetSurface* m_surfaces[2];
  double m_orientations[2];
  QkSurface* m_supports[2];  // the support surfaces a solver was made with
  double m_extensionFactor;
  double m_conversionTolerance;
  int32_t m_reverseTrim;
  int32_t m_values[2];  // [0]: 1 while the records listed are the solver's own
  QkFilletSurfaceGenerator* m_generator;
  QkTA<QkFilletGeom*> m_geoms;
  QkFilStatus m_status;
  QkTA<double> m_parameters;
};

// A solver kind's type and name (every kind but the assisted one, which keeps its base's name).
#define QK_FILLET_SOLVER_KIND(type, name)                                                  \
  QkFilletSolverType GetSolverType() const override { return type; }                       \
  void GetName(char* buffer) const override { qk_detail::CopyName(buffer, name); }

class QkConstantRadiusFS : public QkFilletSolver {
 public:
  QkConstantRadiusFS(const QkContext& context, double approximationTolerance,
                     double angleTolerance, double tangencyTolerance);
  QkConstantRadiusFS(const QkConstantRadiusFS&) = default;
  QkConstantRadiusFS& operator=(const QkConstantRadiusFS&) = delete;
  ~QkConstantRadiusFS() override;

  QK_FILLET_SOLVER_KIND(QK_CONSTANT_RADIUS_FS, "QkConstantRadiusFS")
  int CanMakeAnalytic() const override { return 1; }
  uint32_t GetJacobianSize() const override;  // stub: none
  int32_t LoadJacobian(uint32_t& rows, uint32_t& columns, uint32_t first, QkSurface*& firstSurface, uint32_t& firstIndex, QkSurface*& secondSurface, uint32_t& secondIndex, const QkTA<double>& values, QkTA<double>& results, QkMatrix* jacobian, int& status) override;  // stub: none
  int32_t LoadInitialValues(uint32_t& count, uint32_t first, const QkSurface& surface, uint32_t second, QkSurface*& other, uint32_t& index, QkExtentNd& extent, QkTA<int>& flags, QkTA<double>& values) override;  // stub: none
  int OffsetRadiiCanChange() const override { return 0; }
  int32_t SetupOffsetValues(const QkTsectPnt& point, double* values) override;  // stub: none
  int SurfaceOffsetsCanChange() const override { return 0; }

  double GetFilletRadius(uint32_t i) const { return m_radii[i == 0 ? 0 : 1]; }

 protected:
  double m_radii[2];
};

// Keeps the constant-radius kind's name.
class QkConstantRadiusAssistedFS : public QkConstantRadiusFS {
 public:
  QkConstantRadiusAssistedFS(const QkContext& context, double approximationTolerance,
                             double angleTolerance, double tangencyTolerance);
  QkConstantRadiusAssistedFS(const QkConstantRadiusAssistedFS&) = default;
  QkConstantRadiusAssistedFS& operator=(const QkConstantRadiusAssistedFS&) = delete;
  ~QkConstantRadiusAssistedFS() override;

  QkFilletSolverType GetSolverType() const override { return QK_CONSTANT_RADIUS_ASSISTED_FS; }
  int32_t PointOnPlaneSolve(const QkVector3d& point, const QkVector3d& normal, const QkExtent2d& firstDomain, const QkExtent2d& secondDomain, const QkVector2d& firstUV, const QkVector2d& secondUV, int& status, QkTsectPnt& result) override;  // stub: none
};

class QkConstantDistanceFS : public QkFilletSolver {
 public:
  QkConstantDistanceFS(const QkContext& context, double approximationTolerance,
                       double angleTolerance, double tangencyTolerance);
  QkConstantDistanceFS(const QkConstantDistanceFS&) = default;
  QkConstantDistanceFS& operator=(const QkConstantDistanceFS&) = delete;
  ~QkConstantDistanceFS() override;

  QK_FILLET_SOLVER_KIND(QK_CONSTANT_DISTANCE_FS, "QkConstantDistanceFS")
  int CanMakeAnalytic() const override { return 1; }
  uint32_t GetJacobianSize() const override;  // stub: none
  int32_t LoadJacobian(uint32_t& rows, uint32_t& columns, uint32_t first, QkSurface*& firstSurface, uint32_t& firstIndex, QkSurface*& secondSurface, uint32_t& secondIndex, const QkTA<double>& values, QkTA<double>& results, QkMatrix* jacobian, int& status) override;  // stub: none
  int32_t LoadInitialValues(uint32_t& count, uint32_t first, const QkSurface& surface, uint32_t second, QkSurface*& other, uint32_t& index, QkExtentNd& extent, QkTA<int>& flags, QkTA<double>& values) override;  // stub: none
  int32_t SetupOffsetValues(const QkTsectPnt& point, double* values) override;  // stub: none

  double GetDistance() const { return m_distance; }

 protected:
  double m_distance;
};

class QkCurveBasedFS : public QkFilletSolver {
 public:
  QkCurveBasedFS(const QkContext& context, double approximationTolerance, double angleTolerance,
                 double tangencyTolerance)
      : QkFilletSolver(context, approximationTolerance, angleTolerance, tangencyTolerance),
        m_originalCurve(nullptr), m_curveWord(0), m_curveWord2(0), m_planeABC(0.0, 0.0, 0.0),
        m_planeD(0.0) {}
  QkCurveBasedFS(const QkCurveBasedFS&) = default;
  QkCurveBasedFS& operator=(const QkCurveBasedFS&) = delete;
  ~QkCurveBasedFS() override;

  QK_FILLET_SOLVER_KIND(QK_CURVE_BASED_FS, "QkCurveBasedFS")
  int32_t FindGuessMidTsectPnt(QkTsectPnt* first, QkTsectPnt* second, QkTsectPnt* middle) override;  // stub: none
  const QkCurve* GetOriginalCurve() const override { return m_originalCurve; }
  // Slots 34 to 36.
  virtual int32_t EvaluateBaseCurve(double t, uint32_t derivatives, QkVector3d* values);  // stub: none
  virtual int32_t SetCurrentCurveParameter(double t);  // stub: none
  virtual double GetFilletRadius(double t) const {
    (void)t;
    return 0.0;
  }

  // The fillet along the base curve over the interval, as the solver's one record: holding the
  // fillet surface, or none when the calculation failed (its code says why).
  int32_t CalcSurfaceFilletGeomWSpine(const QkExtent1d& interval);
  // The same in `steps` steps.
  int32_t CalcSurfaceFilletGeomWSpineSteping(const QkExtent1d& interval, uint32_t steps);

  QkVector3d GetPlaneABC() const { return m_planeABC; }
  double GetPlaneD() const { return m_planeD; }

 protected:
  // Both forms: `steps` equal steps, or (0) stations refined to the settings; the surface is
  // the caller's.
  int32_t CalcSpineFillet(const QkExtent1d& interval, uint32_t steps, QkBSplineSurface*& result);
  // The calculation's one record, with the surface when rc is 1000 (else it is deleted):
  // answers rc, or 1002 when the record cannot be made.
  int32_t KeepCalculation(int32_t rc, QkBSplineSurface* surface);

  const QkCurve* m_originalCurve;
  uint64_t m_curveWord;
  uint64_t m_curveWord2;
  QkVector3d m_planeABC;
  double m_planeD;
};

class QkVariableRadiusFS : public QkCurveBasedFS {
 public:
  QkVariableRadiusFS(const QkContext& context, double approximationTolerance,
                     double angleTolerance, double tangencyTolerance);
  QkVariableRadiusFS(const QkVariableRadiusFS&) = default;
  QkVariableRadiusFS& operator=(const QkVariableRadiusFS&) = delete;
  ~QkVariableRadiusFS() override;

  QK_FILLET_SOLVER_KIND(QK_VARIABLE_RADIUS_FS, "QkVariableRadiusFS")
  int CanMakeAnalytic() const override;  // stub: none
  uint32_t GetJacobianSize() const override;  // stub: none
  int32_t LoadJacobian(uint32_t& rows, uint32_t& columns, uint32_t first, QkSurface*& firstSurface, uint32_t& firstIndex, QkSurface*& secondSurface, uint32_t& secondIndex, const QkTA<double>& values, QkTA<double>& results, QkMatrix* jacobian, int& status) override;  // stub: none
  int32_t LoadInitialValues(uint32_t& count, uint32_t first, const QkSurface& surface, uint32_t second, QkSurface*& other, uint32_t& index, QkExtentNd& extent, QkTA<int>& flags, QkTA<double>& values) override;  // stub: none
  int32_t SetupOffsetValues(const QkTsectPnt& point, double* values) override;  // stub: none
  int32_t SetExtensionFlags() override;  // stub: none
  double GetFilletRadius(double t) const override;  // stub: none

 protected:
  QkFilletLaw* m_law;  // the radius law; not owned
  int32_t m_lawValue;
  uint64_t m_lawWords[2];
};

class QkVariableRadiusSpineFS : public QkVariableRadiusFS {
 public:
  // The fillet between `first` and `second` along `spine` with the radius `law`; the two
  // weights give the sides of the supports the fillet lies on.
  QkVariableRadiusSpineFS(const QkContext& context, double approximationTolerance,
                          double angleTolerance, double tangencyTolerance, QkSurface* first,
                          QkSurface* second, double firstWeight, double secondWeight,
                          QkCurve* spine, QkFilletLaw& law, int value);
  QkVariableRadiusSpineFS(const QkVariableRadiusSpineFS&) = default;
  QkVariableRadiusSpineFS& operator=(const QkVariableRadiusSpineFS&) = delete;
  ~QkVariableRadiusSpineFS() override;

  QK_FILLET_SOLVER_KIND(QK_VARIABLE_RADIUS_SPINE_FS, "QkVariableRadiusSpineFS")
  int32_t ComputeStepSize(QkTsectPnt& point, double tolerance, double& step) override;  // stub: none
  uint32_t GetJacobianSize() const override;  // stub: none
  int32_t LoadJacobian(uint32_t& rows, uint32_t& columns, uint32_t first, QkSurface*& firstSurface, uint32_t& firstIndex, QkSurface*& secondSurface, uint32_t& secondIndex, const QkTA<double>& values, QkTA<double>& results, QkMatrix* jacobian, int& status) override;  // stub: none
  int32_t LoadInitialValues(uint32_t& count, uint32_t first, const QkSurface& surface, uint32_t second, QkSurface*& other, uint32_t& index, QkExtentNd& extent, QkTA<int>& flags, QkTA<double>& values) override;  // stub: none
  int32_t SetupOffsetValues(const QkTsectPnt& point, double* values) override;  // stub: none
  int32_t SetExtensionFlags() override;  // stub: none
  int32_t StepSolve(const QkTsectPnt& from, double& step, const QkExtent2d& firstDomain, const QkExtent2d& secondDomain, int& status, int& crossed, int& ended, QkTsectPnt& to) override;  // stub: none
  int32_t SetCurrentCurveParameter(double t) override;  // stub: none
  int SurfaceOffsetsCanChange() const override { return 1; }
  uint32_t GetNumExtraParameters() const override { return 0; }
  uint32_t GetNumExtraEquations() const override { return 1; }

  // What the solver was made with.
  QkSurface* GetSupport(uint32_t i) const { return m_supports[i == 0 ? 0 : 1]; }
  QkFilletLaw* GetLaw() const { return m_law; }
};

class QkVariableRadiusSurfaceSurfaceFS : public QkVariableRadiusFS {
 public:
  QkVariableRadiusSurfaceSurfaceFS(const QkContext& context, double approximationTolerance,
                                   double angleTolerance, double tangencyTolerance);
  QkVariableRadiusSurfaceSurfaceFS(const QkVariableRadiusSurfaceSurfaceFS&) = default;
  QkVariableRadiusSurfaceSurfaceFS& operator=(const QkVariableRadiusSurfaceSurfaceFS&) = delete;
  ~QkVariableRadiusSurfaceSurfaceFS() override;

  QK_FILLET_SOLVER_KIND(QK_VARIABLE_RADIUS_SURFACE_SURFACE_FS, "QkVariableRadiusSurfaceSurfaceFS")
  int32_t LoadJacobian(uint32_t& rows, uint32_t& columns, uint32_t first, QkSurface*& firstSurface, uint32_t& firstIndex, QkSurface*& secondSurface, uint32_t& secondIndex, const QkTA<double>& values, QkTA<double>& results, QkMatrix* jacobian, int& status) override;  // stub: none
};

// ---- Fillet surface generators --------------------------------------------------------------

class QkFilletSurfaceGenerator : public QkObject {
 public:
  QkFilletSurfaceGenerator() : m_railUsage(1) {}
  // The rail usage (not the context).
  QkFilletSurfaceGenerator(const QkFilletSurfaceGenerator& other)
      : QkObject(other), m_railUsage(other.m_railUsage) {}
  QkFilletSurfaceGenerator& operator=(const QkFilletSurfaceGenerator&) = default;
  ~QkFilletSurfaceGenerator() override {}

  // Slot 6: the cross-section curve; a generator that does not replace this answers 1001 and
  // leaves `out` untouched.
  virtual int32_t CreateCrossSection(const QkContext& context, QkSurface* first,
                                     QkSurface* second, QkVector2d* firstUV,
                                     QkVector2d* secondUV, QkVector3d point,
                                     QkVector3d firstPoint, QkVector3d secondPoint,
                                     double radius, QkBSplineCurve*& out) {
    (void)context, (void)first, (void)second, (void)firstUV, (void)secondUV, (void)point;
    (void)firstPoint, (void)secondPoint, (void)radius, (void)out;
    QK_REPORT(1001, 406);
    return 1001;
  }
  // Slot 7: the fillet surface; likewise.
  virtual int32_t CreateSurface(QkFilletSolver& solver, QkBSplineCurve* centerLine,
                                QkBSplineCurve* firstRail, QkBSplineCurve* secondRail,
                                const QkTA<QkTsectPnt*>& points, QkSurface* first,
                                QkBSplineCurve* firstUVRail, QkSurface* second,
                                QkBSplineCurve* secondUVRail, QkBSplineSurface*& out) {
    (void)solver, (void)centerLine, (void)firstRail, (void)secondRail, (void)points;
    (void)first, (void)firstUVRail, (void)second, (void)secondUVRail, (void)out;
    QK_REPORT(1001, 418);
    return 1001;
  }
  // Slot 8.
  virtual QkFilletSurfaceGeneratorType GetFilletSurfaceGeneratorType() const {
    return QK_FILLET_SURFACE_GENERATOR;
  }

  uint32_t GetRailUsage() const { return m_railUsage; }
  void SetRailUsage(uint32_t usage) { m_railUsage = usage; }

 protected:
  uint32_t m_railUsage;
};

class QkLinearCrossSectionFSG : public QkFilletSurfaceGenerator {
 public:
  QkLinearCrossSectionFSG() {}
  QkLinearCrossSectionFSG(const QkLinearCrossSectionFSG&) = default;
  QkLinearCrossSectionFSG& operator=(const QkLinearCrossSectionFSG&) = default;
  ~QkLinearCrossSectionFSG() override {}

  int32_t CreateCrossSection(const QkContext& context, QkSurface* first, QkSurface* second, QkVector2d* firstUV, QkVector2d* secondUV, QkVector3d point, QkVector3d firstPoint, QkVector3d secondPoint, double radius, QkBSplineCurve*& out) override;
  int32_t CreateSurface(QkFilletSolver& solver, QkBSplineCurve* centerLine, QkBSplineCurve* firstRail, QkBSplineCurve* secondRail, const QkTA<QkTsectPnt*>& points, QkSurface* first, QkBSplineCurve* firstUVRail, QkSurface* second, QkBSplineCurve* secondUVRail, QkBSplineSurface*& out) override;
  QkFilletSurfaceGeneratorType GetFilletSurfaceGeneratorType() const override {
    return QK_LINEAR_CROSS_SECTION_FSG;
  }
};

class QkCircularCrossSectionFSG : public QkFilletSurfaceGenerator {
 public:
  explicit QkCircularCrossSectionFSG(int approximateArcs = 1, double tolPercentRadius = 0.05,
                                     int value1 = 0, int value2 = 0)
      : m_approximateArcs(approximateArcs), m_tolPercentRadius(tolPercentRadius),
        m_values{value1, value2} {}
  QkCircularCrossSectionFSG(const QkCircularCrossSectionFSG&) = default;
  QkCircularCrossSectionFSG& operator=(const QkCircularCrossSectionFSG&) = default;
  ~QkCircularCrossSectionFSG() override {}

  int32_t CreateCrossSection(const QkContext& context, QkSurface* first, QkSurface* second, QkVector2d* firstUV, QkVector2d* secondUV, QkVector3d point, QkVector3d firstPoint, QkVector3d secondPoint, double radius, QkBSplineCurve*& out) override;
  int32_t CreateSurface(QkFilletSolver& solver, QkBSplineCurve* centerLine, QkBSplineCurve* firstRail, QkBSplineCurve* secondRail, const QkTA<QkTsectPnt*>& points, QkSurface* first, QkBSplineCurve* firstUVRail, QkSurface* second, QkBSplineCurve* secondUVRail, QkBSplineSurface*& out) override;
  QkFilletSurfaceGeneratorType GetFilletSurfaceGeneratorType() const override {
    return QK_CIRCULAR_CROSS_SECTION_FSG;
  }
  // Slot 9: the fillet surface from its center line and rails.
  virtual int32_t CreateSurfaceFromCurves(const QkContext& context, QkBSplineCurve& centerLine, QkBSplineCurve& firstRail, QkBSplineCurve& secondRail, double tolerance, int value, QkSurface* first, QkBSplineCurve* firstUVRail, QkSurface* second, QkBSplineCurve* secondUVRail, QkBSplineSurface*& out);

  int GetApproximateArcs() const { return m_approximateArcs; }
  double GetTolPercentRadius() const { return m_tolPercentRadius; }

 protected:
  int32_t m_approximateArcs;
  double m_tolPercentRadius;
  int32_t m_values[2];
};

class QkBlendCurveCrossSectionFSG : public QkFilletSurfaceGenerator {
 public:
  // The scale first, stored after the continuity.
  explicit QkBlendCurveCrossSectionFSG(double blendScale = 1.5, uint32_t continuity = 1)
      : m_continuity(continuity), m_blendScale(blendScale) {}
  QkBlendCurveCrossSectionFSG(const QkBlendCurveCrossSectionFSG&) = default;
  QkBlendCurveCrossSectionFSG& operator=(const QkBlendCurveCrossSectionFSG&) = default;
  ~QkBlendCurveCrossSectionFSG() override {}

  int32_t CreateCrossSection(const QkContext& context, QkSurface* first, QkSurface* second, QkVector2d* firstUV, QkVector2d* secondUV, QkVector3d point, QkVector3d firstPoint, QkVector3d secondPoint, double radius, QkBSplineCurve*& out) override;  // stub: none
  int32_t CreateSurface(QkFilletSolver& solver, QkBSplineCurve* centerLine, QkBSplineCurve* firstRail, QkBSplineCurve* secondRail, const QkTA<QkTsectPnt*>& points, QkSurface* first, QkBSplineCurve* firstUVRail, QkSurface* second, QkBSplineCurve* secondUVRail, QkBSplineSurface*& out) override;  // stub: none
  QkFilletSurfaceGeneratorType GetFilletSurfaceGeneratorType() const override {
    return QK_BLEND_CURVE_CROSS_SECTION_FSG;
  }
  // Slot 9.
  virtual int32_t CreateSurfaceFromCurves(const QkContext& context, QkBSplineCurve& centerLine, QkBSplineCurve& firstRail, QkBSplineCurve& secondRail, double tolerance, int value, QkSurface* first, QkBSplineCurve* firstUVRail, QkSurface* second, QkBSplineCurve* secondUVRail, QkBSplineSurface*& out);  // stub: none

  double GetBlendScale() const { return m_blendScale; }
  uint32_t GetContinuity() const { return m_continuity; }

 protected:
  uint32_t m_continuity;
  double m_blendScale;
};

// ---- Radius laws (the base law is QkFilletLaw) ---------------------------------------------

// The radius running linearly between two values.
class QkLinearFilletLaw : public QkFilletLaw {
 public:
  QkLinearFilletLaw(double startRadius, double endRadius) : m_radii{startRadius, endRadius} {}
  QkLinearFilletLaw(const QkLinearFilletLaw&) = default;
  QkLinearFilletLaw& operator=(const QkLinearFilletLaw&) = default;
  ~QkLinearFilletLaw() override {}

  int32_t Evaluate(double t, const QkExtent1d& interval, int derivatives, double* out) const override;  // stub: none
  int IsLinearLaw() const override { return 1; }

 protected:
  double m_radii[2];
};

// The radius given by a law curve (not owned).
class QkBSplineFilletLaw : public QkFilletLaw {
 public:
  explicit QkBSplineFilletLaw(QkCurve* lawCurve) : m_lawCurve(lawCurve), m_lawWord(0) {}
  QkBSplineFilletLaw(const QkBSplineFilletLaw&) = default;
  QkBSplineFilletLaw& operator=(const QkBSplineFilletLaw&) = default;
  ~QkBSplineFilletLaw() override;

  int32_t Evaluate(double t, const QkExtent1d& interval, int derivatives, double* out) const override;  // stub: none
  // 1 when the law curve has degree 1 (0 without a law curve).
  int IsLinearLaw() const override { return m_lawCurve && m_lawCurve->GetDegree() == 1 ? 1 : 0; }

 protected:
  QkCurve* m_lawCurve;
  uint64_t m_lawWord;
};

// ---- Self-intersection handlers -----------------------------------------------------------

class QkSelfIntersectionHandler : public QkObject {
 public:
  QkSelfIntersectionHandler() {}
  QkSelfIntersectionHandler(const QkSelfIntersectionHandler& other) : QkObject(other) {}
  QkSelfIntersectionHandler& operator=(const QkSelfIntersectionHandler&) = default;
  ~QkSelfIntersectionHandler() override {}

  // Slots 6 to 8.
  virtual int32_t CreateBlends(QkFilletGeom* geom, QkFilletGeom* first, QkFilletGeom* second,
                               QkBSplineSurface* surface, QkBSplineCurve* curve1,
                               QkBSplineCurve* curve2, QkBSplineCurve* curve3,
                               QkBSplineCurve* curve4, QkBSplineCurve* curve5) = 0;
  virtual int32_t SmoothOutIntersection(QkFilletGeom* geom, QkTA<QkBSplineCurve*>& first,
                                        QkTA<QkBSplineCurve*>& second,
                                        QkTA<QkBSplineCurve*>& third) = 0;
  virtual QkHandlingAlgorithmType GetAlgorithmType() const = 0;
};

class QkMakeCurveBlendSIH : public QkSelfIntersectionHandler {
 public:
  explicit QkMakeCurveBlendSIH(double value) : m_value(value) {}
  QkMakeCurveBlendSIH(const QkMakeCurveBlendSIH&) = default;
  QkMakeCurveBlendSIH& operator=(const QkMakeCurveBlendSIH&) = default;
  ~QkMakeCurveBlendSIH() override {}

  // Nothing to do.
  int32_t CreateBlends(QkFilletGeom*, QkFilletGeom*, QkFilletGeom*, QkBSplineSurface*,
                       QkBSplineCurve*, QkBSplineCurve*, QkBSplineCurve*, QkBSplineCurve*,
                       QkBSplineCurve*) override {
    return 1000;
  }
  int32_t SmoothOutIntersection(QkFilletGeom* geom, QkTA<QkBSplineCurve*>& first, QkTA<QkBSplineCurve*>& second, QkTA<QkBSplineCurve*>& third) override;  // stub: none
  QkHandlingAlgorithmType GetAlgorithmType() const override { return QK_MAKE_CURVE_BLEND; }

 protected:
  double m_value;
};

class QkMakeSurfaceBlendSIH : public QkSelfIntersectionHandler {
 public:
  explicit QkMakeSurfaceBlendSIH(double value) : m_value(value) {}
  QkMakeSurfaceBlendSIH(const QkMakeSurfaceBlendSIH&) = default;
  QkMakeSurfaceBlendSIH& operator=(const QkMakeSurfaceBlendSIH&) = default;
  ~QkMakeSurfaceBlendSIH() override {}

  int32_t CreateBlends(QkFilletGeom* geom, QkFilletGeom* first, QkFilletGeom* second, QkBSplineSurface* surface, QkBSplineCurve* curve1, QkBSplineCurve* curve2, QkBSplineCurve* curve3, QkBSplineCurve* curve4, QkBSplineCurve* curve5) override;  // stub: none
  // Nothing to do.
  int32_t SmoothOutIntersection(QkFilletGeom*, QkTA<QkBSplineCurve*>&, QkTA<QkBSplineCurve*>&,
                                QkTA<QkBSplineCurve*>&) override {
    return 1000;
  }
  QkHandlingAlgorithmType GetAlgorithmType() const override { return QK_MAKE_SURFACE_BLEND; }

 protected:
  double m_value;
};
