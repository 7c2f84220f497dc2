// Stand-in for the kernel's fillet solvers and laws: construction (the arguments kept in the
// solvers' own fields), copies, destruction and the hand-out of the solvers' fillet geometry
// records, and the deletion of the records a solver made itself. The spine computation is in
// QkFilletSpine.cpp, the generators' sections and surfaces in QkFilletSections.cpp.
#include "qk/QkFilletSolver.h"

#include "qk/QkContext.h"
#include "qk/QkFilletTopology.h"

// ---- QkFilletSolver ---------------------------------------------------------------------------

QkFilletSolver::QkFilletSolver(const QkContext& context, double approximationTolerance,
                               double angleTolerance, double tangencyTolerance)
    : m_edgeuses{nullptr, nullptr}, m_executive(nullptr), m_creationContext(&context),
      m_approximationTolerance(approximationTolerance), m_angleTolerance(angleTolerance),
      m_tangencyTolerance(tangencyTolerance), m_word(0), m_surfaces{nullptr, nullptr},
      m_orientations{0.0, 0.0}, m_supports{nullptr, nullptr}, m_extensionFactor(0.0),
      m_conversionTolerance(0.0), m_reverseTrim(0), m_values{0, 0}, m_generator(nullptr),
      m_status(QK_FIL_STATUS_NONE) {
  // Puts the record and parameter lists into this object's context through QkSetContexts; the copy
  // constructor calls it as well, before appending the source's entries.
  TakeOwnContext();
}

// Pointer members are copied as pointers, so the copy shares the source's edge uses, executive,
// surfaces, supports and generator, while the record and parameter lists are filled by appending.
QkFilletSolver::QkFilletSolver(const QkFilletSolver& other)
    : QkObject(other), m_edgeuses{other.m_edgeuses[0], other.m_edgeuses[1]},
      m_executive(other.m_executive), m_creationContext(other.m_creationContext),
      m_approximationTolerance(other.m_approximationTolerance),
      m_angleTolerance(other.m_angleTolerance), m_tangencyTolerance(other.m_tangencyTolerance),
      m_word(other.m_word), m_surfaces{other.m_surfaces[0], other.m_surfaces[1]},
      m_orientations{other.m_orientations[0], other.m_orientations[1]},
      m_supports{other.m_supports[0], other.m_supports[1]},
      m_extensionFactor(other.m_extensionFactor),
      m_conversionTolerance(other.m_conversionTolerance), m_reverseTrim(other.m_reverseTrim),
      m_values{other.m_values[0], other.m_values[1]}, m_generator(other.m_generator),
      m_status(other.m_status) {
  TakeOwnContext();
  // m_values[0] is the ownership flag read by the destructor and qkfillet::DeleteRecords; clearing
  // it keeps the shared records from being deleted by both solvers.
  m_values[0] = 0;  // the records listed stay the source's
  m_geoms.Append(other.m_geoms);
  m_parameters.Append(other.m_parameters);
}

// Records are deleted only when m_values[0] says this solver made them; KeepCalculation sets it.
QkFilletSolver::~QkFilletSolver() {
  if (m_values[0])
    for (uint32_t i = 0; i < m_geoms.GetSize(); ++i) delete m_geoms[i];
}

void QkFilletSolver::TakeOwnContext() {
  QkSetContexts(QkObject::GetContext(), m_geoms, m_parameters);
}

// Appends the record pointers, not copies, so ownership stays governed by the solver's flag.
// Append returns nothing, so a list that grew by less than m_geoms.GetSize() is taken as a failed
// allocation and reported as 1002.
int32_t QkFilletSolver::GetFilletGeoms(QkTA<QkFilletGeom*>& out) const {
  uint32_t before = out.GetSize();
  out.Append(m_geoms);
  if (out.GetSize() != before + m_geoms.GetSize()) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return 1002;
  }
  return 1000;
}

// ---- The solver kinds ---------------------------------------------------------------------

QkConstantRadiusFS::QkConstantRadiusFS(const QkContext& context, double approximationTolerance,
                                       double angleTolerance, double tangencyTolerance)
    : QkFilletSolver(context, approximationTolerance, angleTolerance, tangencyTolerance),
      m_radii{0.0, 0.0} {}
// Empty: deleting the records is left to the base destructor.
QkConstantRadiusFS::~QkConstantRadiusFS() {}

QkConstantRadiusAssistedFS::QkConstantRadiusAssistedFS(const QkContext& context,
                                                       double approximationTolerance,
                                                       double angleTolerance,
                                                       double tangencyTolerance)
    : QkConstantRadiusFS(context, approximationTolerance, angleTolerance, tangencyTolerance) {}
QkConstantRadiusAssistedFS::~QkConstantRadiusAssistedFS() {}

QkConstantDistanceFS::QkConstantDistanceFS(const QkContext& context,
                                           double approximationTolerance, double angleTolerance,
                                           double tangencyTolerance)
    : QkFilletSolver(context, approximationTolerance, angleTolerance, tangencyTolerance),
      m_distance(0.0) {}
QkConstantDistanceFS::~QkConstantDistanceFS() {}

QkCurveBasedFS::~QkCurveBasedFS() {}

QkVariableRadiusFS::QkVariableRadiusFS(const QkContext& context, double approximationTolerance,
                                       double angleTolerance, double tangencyTolerance)
    : QkCurveBasedFS(context, approximationTolerance, angleTolerance, tangencyTolerance),
      m_law(nullptr), m_lawValue(0), m_lawWords{0, 0} {}
QkVariableRadiusFS::~QkVariableRadiusFS() {}

QkVariableRadiusSpineFS::QkVariableRadiusSpineFS(const QkContext& context,
                                                 double approximationTolerance,
                                                 double angleTolerance,
                                                 double tangencyTolerance, QkSurface* first,
                                                 QkSurface* second, double firstWeight,
                                                 double secondWeight, QkCurve* spine,
                                                 QkFilletLaw& law, int value)
    : QkVariableRadiusFS(context, approximationTolerance, angleTolerance, tangencyTolerance) {
  // Only the sign of each weight is used later: CalcSpineFillet offsets the ball along the support
  // normal, or against it when the weight is negative.
  m_supports[0] = first;
  m_supports[1] = second;
  m_orientations[0] = firstWeight;
  m_orientations[1] = secondWeight;
  // The spine CalcSpineFillet marches along and checks the fillet range against.
  m_originalCurve = spine;
  // The law is kept by address, not copied; CalcSpineFillet evaluates the radius through this
  // pointer.
  m_law = &law;
  m_lawValue = value;
}
QkVariableRadiusSpineFS::~QkVariableRadiusSpineFS() {}

QkVariableRadiusSurfaceSurfaceFS::QkVariableRadiusSurfaceSurfaceFS(
    const QkContext& context, double approximationTolerance, double angleTolerance,
    double tangencyTolerance)
    : QkVariableRadiusFS(context, approximationTolerance, angleTolerance, tangencyTolerance) {}
QkVariableRadiusSurfaceSurfaceFS::~QkVariableRadiusSurfaceSurfaceFS() {}

// ---- Laws -----------------------------------------------------------------------------------

QkFilletLaw::QkFilletLaw() : m_words{0, 0}, m_edgeArcLength(0.0), m_extendedEdgeCurve(nullptr) {}
QkFilletLaw::~QkFilletLaw() {}

QkBSplineFilletLaw::~QkBSplineFilletLaw() {}
