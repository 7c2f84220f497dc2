// The kernel's B-spline curve: a private copy of one NURBS record, evaluated and edited through
// the NURBS library.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkGeomSupport.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"

namespace {

// The most pole copies that one edit of many knots may make (about a second's work).
constexpr uint64_t kWorkBudget = 200000000;

// Distinct values and multiplicities of a knot array.
void SplitKnots(const double* U, int32_t count, std::vector<double>& values,
                std::vector<uint32_t>& mults) {
  // The knot array is assumed sorted, and only exactly equal neighbours are merged:
  // {0,0,0,1,2,2,2} gives values {0,1,2} with multiplicities {3,1,3}.
  values.clear();
  mults.clear();
  for (int32_t i = 0; i < count; ++i) {
    if (!values.empty() && U[i] == values.back()) {
      ++mults.back();
    } else {
      values.push_back(U[i]);
      mults.push_back(1);
    }
  }
}

double PoleBoxSize(const curve* c) {
  // This is the diagonal of the box N_curbox gives, used as a size scale. The value 1.0 is used
  // when the box cannot be made or the diagonal is not finite, so that scaled tolerances stay
  // finite.
  minmaxbox box;
  if (N_curbox(c, &box) != 0) return 1.0;
  double d = 0.0;
  G_boxdia(&box, &d);
  return std::isfinite(d) ? d : 1.0;
}

// The side flag the library takes: 1 from below, else from above.
short Side(int side) { return side == 1 ? 1 : 2; }

}  // namespace

// ---- Construction and the record ------------------------------------------------------------

QkBSplineCurve::QkBSplineCurve(uint32_t dimension, const void* record)
    : QkCurve(dimension), m_nurb(nullptr), m_nurbBorrowed(0), m_splineValues{0, 0} {
  // A record that fails validation is reported and leaves m_nurb null, so later calls find no
  // record instead of using a bad one.
  if (LoadRecord(static_cast<const curve*>(record)) != 1000)
    QKG_FAIL(1001, "B-spline curve made empty");
}

// flag is ignored; this constructor only swaps the argument order.
QkBSplineCurve::QkBSplineCurve(const void* record, uint32_t dimension, int flag)
    : QkBSplineCurve(dimension, record) {
  (void)flag;
}

QkBSplineCurve::QkBSplineCurve(const QkBSplineCurve& other)
    : QkCurve(other), m_nurb(nullptr), m_nurbBorrowed(0),
      m_splineValues{other.m_splineValues[0], other.m_splineValues[1]} {
  // The copy gets its own store in this object's memory pool. A source without a record gives a
  // copy without one, and m_splineValues is carried over unchanged.
  if (other.m_nurb && qkg::NewCurveStore(&other.m_nurb->rec, GetMemPool(), m_nurb) != 1000)
    QKG_FAIL(1001, "B-spline curve copy made empty");
}

QkBSplineCurve& QkBSplineCurve::operator=(const QkBSplineCurve& other) {
  if (&other == this) return *this;
  QkCurve::operator=(other);
  QkNurbCurveStore* copy = nullptr;
  // The replacement store is built from other's record before this object's old store is freed.
  if (other.m_nurb && qkg::NewCurveStore(&other.m_nurb->rec, GetMemPool(), copy) != 1000)
    QKG_FAIL(1001, "B-spline curve assignment made empty");
  qkg::FreeStore(m_nurb);
  m_nurb = copy;
  m_nurbBorrowed = 0;
  m_splineValues[0] = other.m_splineValues[0];
  m_splineValues[1] = other.m_splineValues[1];
  return *this;
}

QkBSplineCurve::~QkBSplineCurve() { qkg::FreeStore(m_nurb); }

// Every whole-record change goes through here. The input is validated and stored, and only then is
// the old store freed, so a rejected record leaves the curve as it was.
int32_t QkBSplineCurve::LoadRecord(const curve* record) {
  if (!record) return QKG_FAIL(1001, "no NURBS record");
  if (U_curval(record) != 0) return QKG_NURBS_FAIL();
  QkNurbCurveStore* store = nullptr;
  int32_t rc = qkg::NewCurveStore(record, GetMemPool(), store);
  if (rc != 1000) return rc;
  qkg::FreeStore(m_nurb);
  m_nurb = store;
  ++m_splineValues[0];  // the record changed: analytic fields no longer follow it
  return 1000;
}

int32_t QkBSplineCurve::CheckedRecord(const curve*& record) const {
  // The pointer is cleared first, so a caller that gets a failure never holds a stale record
  // pointer.
  record = nullptr;
  if (!m_nurb) return QKG_FAIL(1001, "B-spline curve without a record");
  // Callers may have edited the record in place: it is checked on every heavy use.
  if (U_curval(&m_nurb->rec) != 0) return QKG_NURBS_FAIL();
  record = &m_nurb->rec;
  return 1000;
}

// This gives write access to the stored record. Edits through it bypass LoadRecord, so
// m_splineValues[0] is not bumped; such records are checked again only by CheckedRecord.
curve* QkBSplineCurve::GetGwNurbPointer() const { return m_nurb ? &m_nurb->rec : nullptr; }

// Returns 0 when there is no record.
uint64_t QkBSplineCurve::RecordPrint() const { return m_nurb ? qkg::Fingerprint(&m_nurb->rec) : 0; }

int32_t QkBSplineCurve::SetFromGwNurb(const curve* nurb, int mode) {
  // Only mode 3 is accepted, and it loads through LoadRecord just as SetGwNurbPointer does.
  if (mode != 3) return QKG_FAIL(1001, "load mode not supported by the kernel stand-in");
  return LoadRecord(nurb);
}

int32_t QkBSplineCurve::SetGwNurbPointer(curve* nurb) { return LoadRecord(nurb); }

// The failure is reported and the function returns; nothing is stopped.
void QkBSplineCurve::AssertValid() const {
  if (!m_nurb || U_curval(&m_nurb->rec) != 0)
    qkos_ErrorMessage(1005, __FILE__, __LINE__, "QK_ASSERT");
}

// ---- Evaluation ------------------------------------------------------------------------------

int32_t QkBSplineCurve::Evaluate(double t, uint32_t derivatives, int side,
                                 QkVector3d* values) const {
  // Unlike the heavier queries, evaluation does not re-validate the record through CheckedRecord.
  // values needs room for derivatives + 1 vectors: with derivatives 2 it receives the point, the
  // first derivative and the second derivative.
  if (!m_nurb) return QKG_FAIL(1001, "B-spline curve without a record");
  if (!values) return QKG_FAIL(1007, "no output");
  if (!std::isfinite(t)) return QKG_FAIL(1001, "parameter not finite");
  if (derivatives > 25) return QKG_FAIL(1001, "more than 25 derivatives");
  // The 26 slots hold the point plus the 25 derivatives the check allows.
  point out[26];
  if (N_curder(&m_nurb->rec, t, Side(side), static_cast<short>(derivatives), out) != 0)
    return QKG_NURBS_FAIL();
  for (uint32_t k = 0; k <= derivatives; ++k) values[k] = qkg::ToVec(out[k]);
  return 1000;
}

int32_t QkBSplineCurve::EvaluatePoint(double t, QkVector3d& point) const {
  if (!m_nurb) return QKG_FAIL(1001, "B-spline curve without a record");
  if (!std::isfinite(t)) return QKG_FAIL(1001, "parameter not finite");
  ::point out;
  if (N_curevn(&m_nurb->rec, t, 2, &out) != 0) return QKG_NURBS_FAIL();
  point = qkg::ToVec(out);
  return 1000;
}

int32_t QkBSplineCurve::Evaluate1stApprox(double t, int side, QkVector3d& point,
                                          QkVector3d& derivative) const {
  QkVector3d values[2];
  const int32_t rc = Evaluate(t, 1, side, values);
  if (rc != 1000) return rc;
  point = values[0];
  derivative = values[1];
  return 1000;
}

uint32_t QkBSplineCurve::GetDegree() const {
  // Returns 0 when there is no record or the record has n below 0.
  return m_nurb && m_nurb->rec.n >= 0 ? static_cast<uint32_t>(m_nurb->rec.p) : 0;
}

QkExtent1d QkBSplineCurve::GetNaturalInterval() const {
  double a = 0.0, b = 0.0;
  // Without a record, or when the library cannot give the range, the error is reported and [0, 0]
  // is returned.
  if (!m_nurb || U_curpar(&m_nurb->rec, &a, &b) != 0) {
    QKG_FAIL(1001, "B-spline curve without a record");
    return QkExtent1d(0.0, 0.0);
  }
  QkExtent1d interval;
  interval.SetMinMax(a, b);
  return interval;
}

QkExtent1d QkBSplineCurve::GetSTEPInterval() const { return GetNaturalInterval(); }

int32_t QkBSplineCurve::SnapInsideInterval(double& t) const {
  if (!m_nurb) return QKG_FAIL(1001, "B-spline curve without a record");
  t = GetNaturalInterval().ClampValue(t);
  return 1000;
}

int32_t QkBSplineCurve::GetKnots(QkTA<double>& knots, QkTA<uint32_t>* multiplicities) const {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  std::vector<double> values;
  std::vector<uint32_t> mults;
  // n + p + 2 is the full knot count for n + 1 poles of degree p; a cubic with 4 poles has 3 + 3 +
  // 2 = 8 knots.
  SplitKnots(c->U, c->n + c->p + 2, values, mults);
  knots.ReSet();
  for (double v : values) knots.Add(v);
  if (multiplicities) {
    multiplicities->ReSet();
    for (uint32_t m : mults) multiplicities->Add(m);
  }
  // The sizes are compared afterwards to catch additions that did not take.
  if (knots.GetSize() != values.size() ||
      (multiplicities && multiplicities->GetSize() != mults.size()))
    return QKG_FAIL(1002, "no memory for the knots");
  return 1000;
}

uint32_t QkBSplineCurve::GetNumberNaturalKnots() const {
  // This counts distinct values, ends included, without re-validating the record: knots
  // {0,0,0,1,2,2,2} give 3.
  if (!m_nurb || m_nurb->rec.n < 0) return 0;
  std::vector<double> values;
  std::vector<uint32_t> mults;
  SplitKnots(m_nurb->rec.U, m_nurb->rec.n + m_nurb->rec.p + 2, values, mults);
  return static_cast<uint32_t>(values.size());
}

uint32_t QkBSplineCurve::GetNumberControlPoints() const {
  return m_nurb && m_nurb->rec.n >= 0 ? static_cast<uint32_t>(m_nurb->rec.n + 1) : 0;
}

int32_t QkBSplineCurve::GetNullSegments(QkTA<double>& parameters) const {
  // Clamped records of distinct knots have no spans of zero length.
  parameters.ReSet();
  return m_nurb ? 1000 : QKG_FAIL(1001, "B-spline curve without a record");
}

int QkBSplineCurve::HasNullSegments() const { return 0; }

int QkBSplineCurve::IsRational() const {
  return m_nurb && U_iscurr(&m_nurb->rec) ? 1 : 0;
}

// The outputs change only when both ends evaluate; the parameters returned are the ends of the
// natural interval.
int32_t QkBSplineCurve::GetEnds(QkVector3d& start, QkVector3d& end, double* startParameter,
                                double* endParameter) const {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  const QkExtent1d interval = GetNaturalInterval();
  QkVector3d s, e;
  if ((rc = EvaluatePoint(interval.GetMin(), s)) != 1000) return rc;
  if ((rc = EvaluatePoint(interval.GetMax(), e)) != 1000) return rc;
  start = s;
  end = e;
  if (startParameter) *startParameter = interval.GetMin();
  if (endParameter) *endParameter = interval.GetMax();
  return 1000;
}

int QkBSplineCurve::PassesValidityCheck(QkValidityCheckType check,
                                        QkValidityCheckType& failed) const {
  // Every check other than QK_VALIDITY_NONE runs the same whole-record validation, and failed is
  // written only when that validation fails.
  if (check == QK_VALIDITY_NONE) return 1;
  if (!m_nurb || U_curval(&m_nurb->rec) != 0) {
    if (m_nurb) QKG_NURBS_FAIL();
    failed = QK_VALIDITY_GEOMETRY;
    return 0;
  }
  return 1;
}

int QkBSplineCurve::IsPlanar(double tolerance) const {
  const curve* c = nullptr;
  if (CheckedRecord(c) != 1000) return 0;
  // The poles (and so the curve) within the tolerance of one plane: the plane through the
  // first pole and the two poles making the largest triangle with it.
  std::vector<QkVector3d> P;
  for (int32_t i = 0; i <= c->n; ++i) {
    double x, y, z;
    A_exteco(&c->P[i], &x, &y, &z);
    P.emplace_back(x, y, z);
  }
  // A zero or negative tolerance becomes 1e-9 times the curve's size, and never less than 1e-9.
  const double tol = tolerance > 0.0 ? tolerance : 1e-9 * std::fmax(1.0, PoleBoxSize(c));
  size_t far = 0;
  for (size_t i = 1; i < P.size(); ++i)
    if (P[i].DistanceBetween(P[0]) > P[far].DistanceBetween(P[0])) far = i;
  // far stays 0 only when every pole lies on the first one, or there is a single pole; such a
  // curve is a point and counts as planar.
  if (far == 0) return 1;
  const QkVector3d axis = P[far] - P[0];
  QkVector3d normal;
  double best = 0.0;
  for (size_t i = 1; i < P.size(); ++i) {
    // The largest cross product with the chord to the farthest pole picks the pole lying farthest
    // off that chord, so the plane is spanned by the widest triangle.
    const QkVector3d n = axis * (P[i] - P[0]);
    if (n.Length() > best) {
      best = n.Length();
      normal = n;
    }
  }
  if (!(best > 1e-300)) return 1;  // collinear
  normal = normal * (1.0 / best);
  for (const QkVector3d& p : P)
    if (std::fabs((p - P[0]).Dot(normal)) > tol) return 0;
  return 1;
}

int32_t QkBSplineCurve::IsOnPlane(const QkVector3d& point, const QkVector3d& normal,
                                  double tolerance, int& onPlane) const {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  // The normal need not be unit length, but tolerance is an absolute distance compared with each
  // pole's offset along it. The loop stops at the first pole outside, and onPlane is written only
  // on the success path.
  const double n = normal.Length();
  if (!(n > 1e-12)) return QKG_FAIL(1007, "zero plane normal");
  const QkVector3d unit = normal * (1.0 / n);
  int on = 1;
  for (int32_t i = 0; i <= c->n && on; ++i) {
    double x, y, z;
    A_exteco(&c->P[i], &x, &y, &z);
    if (std::fabs((QkVector3d(x, y, z) - point).Dot(unit)) > tolerance) on = 0;
  }
  onPlane = on;
  return 1000;
}

int32_t QkBSplineCurve::CalculateBoundingBox(const QkExtent1d& interval, QkExtent3d& box,
                                             QkPseudoBox* pseudoBox) const {
  // The poles of the piece over the interval (clipped to the domain) hold it.
  QkTA<QkVector3d> poles;
  const int32_t rc = GetPolygon(interval, poles);
  if (rc != 1000) return rc;
  // box and pseudoBox are not reset, so the result is joined with whatever they already held.
  for (uint32_t i = 0; i < poles.GetSize(); ++i) {
    box.AddPoint3d(poles[i]);
    if (pseudoBox) pseudoBox->AddPoint3d(poles[i]);
  }
  return 1000;
}

// ---- Copies and edits ------------------------------------------------------------------------

int32_t QkBSplineCurve::Copy(const QkContext& context, QkCurve*& copy) const {
  return qkg::CopyOf(*this, context, copy);
}

int32_t QkBSplineCurve::MakeNurb(const QkContext& context, QkBSplineCurve*& nurb) const {
  const curve* c = nullptr;
  const int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  return qkg::NewCurve(context, m_dimension, c, nurb);
}

int32_t QkBSplineCurve::ConvertTo2D() {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  // The stored record is converted in place rather than through LoadRecord.
  if (U_cur3t2(&m_nurb->rec) != 0) return QKG_NURBS_FAIL();
  m_dimension = 2;
  return 1000;
}

int32_t QkBSplineCurve::ConvertTo3D() {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  if (U_cur2t3(&m_nurb->rec) != 0) return QKG_NURBS_FAIL();
  m_dimension = 3;
  return 1000;
}

int32_t QkBSplineCurve::ReverseParameterization(const QkExtent1d& interval, QkExtent1d& result) {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  (void)interval;  // the reversal runs over the natural interval, which it keeps
  qkg::WorkStack work;
  curve reversed;
  U_inicur(&reversed);
  // The reversal is made into a new record and loaded, so the old store stays in place until
  // LoadRecord accepts the result.
  if (N_currev(c, &reversed, work.get()) != 0) return QKG_NURBS_FAIL();
  if ((rc = LoadRecord(&reversed)) != 1000) return rc;
  result = GetNaturalInterval();
  return 1000;
}

int32_t QkBSplineCurve::EditParameterization(const QkExtent1d& interval) {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  if ((rc = QKG_CHECK_INTERVAL(interval)) != 1000) return rc;
  const double range[2] = {interval.GetMin(), interval.GetMax()};
  qkg::WorkStack work;
  curve copy;
  U_inicur(&copy);
  // The edit runs on a copy, and the stored record changes only when LoadRecord accepts the
  // result.
  if (U_curcop(c, &copy, work.get()) != 0 || U_curkts(&copy, range) != 0) return QKG_NURBS_FAIL();
  return LoadRecord(&copy);
}

int32_t QkBSplineCurve::Transform(const QkMatrix& matrix) {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  qkg::Affine affine;
  if ((rc = QKG_READ_AFFINE(matrix, affine)) != 1000) return rc;
  qkg::WorkStack work;
  rmatrix m;
  if ((rc = qkg::ToRmatrix(affine, m, work.get())) != 1000) return rc;
  curve copy;
  U_inicur(&copy);
  if (U_curcop(c, &copy, work.get()) != 0) return QKG_NURBS_FAIL();
  // A 2D record is lifted to 3D first so that the matrix acts on it as on a curve in space.
  if (m_dimension == 2 && U_cur2t3(&copy) != 0) return QKG_NURBS_FAIL();
  if (N_curtra(&copy, &m) != 0) return QKG_NURBS_FAIL();
  if (m_dimension == 2) {
    // A parameter-space curve stays in its plane only when the map keeps z = 0.
    bool flat = true;
    for (int32_t i = 0; i <= copy.n; ++i)
      if (copy.P[i].z != 0.0) flat = false;
    if (flat && U_cur3t2(&copy) != 0) return QKG_NURBS_FAIL();
    // The comparison with z = 0 is exact, so a pole z of 1e-17 is enough to make the curve 3D.
    if (!flat) m_dimension = 3;
  }
  return LoadRecord(&copy);
}

int32_t QkBSplineCurve::Trim(QkExtent1d& interval) {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  // The interval is sorted and clipped to the natural interval. With natural [0, 1], the interval
  // [-0.5, 0.4] trims to [0, 0.4], while [2, 3] clips to a > b and is refused. On success,
  // interval returns the kept range.
  double a = interval.GetMin(), b = interval.GetMax();
  // The empty interval (nothing to keep to): the curve stays whole.
  if (a == 1e20 && b == -1e20) {
    interval = GetNaturalInterval();
    return 1000;
  }
  if (!std::isfinite(a) || !std::isfinite(b)) return QKG_FAIL(1001, "trim interval not finite");
  if (a > b) std::swap(a, b);
  const QkExtent1d natural = GetNaturalInterval();
  a = std::fmax(a, natural.GetMin());
  b = std::fmin(b, natural.GetMax());
  // snap is relative to the larger end: near 1000, a piece shorter than 1e-9 is refused.
  const double snap = 1e-12 * std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
  if (!(b - a > snap)) return QKG_FAIL(1001, "trim interval of zero length");
  qkg::WorkStack work;
  curve piece;
  U_inicur(&piece);
  if (N_toocsg(c, a, b, &piece, work.get(), work.get()) != 0) return QKG_NURBS_FAIL();
  if ((rc = LoadRecord(&piece)) != 1000) return rc;
  interval = GetNaturalInterval();
  return 1000;
}

int32_t QkBSplineCurve::DegreeElevate(uint32_t n) {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  if (n > 25) return QKG_FAIL(1001, "degree above 25");
  // A target at or below the current degree is accepted unchanged.
  if (n <= static_cast<uint32_t>(c->p)) return 1000;
  qkg::WorkStack work;
  curve raised;
  U_inicur(&raised);
  if (N_curdel(c, static_cast<short>(n), &raised, work.get()) != 0) return QKG_NURBS_FAIL();
  return LoadRecord(&raised);
}

int32_t QkBSplineCurve::InsertKnots(const QkTA<double>& knots) {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  qkg::WorkStack work;
  curve edited;
  U_inicur(&edited);
  if (U_curcop(c, &edited, work.get()) != 0) return QKG_NURBS_FAIL();
  // Only values strictly inside this domain are inserted; the others are skipped without a report.
  const double a = edited.U[edited.p], b = edited.U[edited.n + 1];
  // Each insertion rewrites the record: a work budget keeps hostile sizes from running for hours.
  if (static_cast<uint64_t>(knots.GetSize()) * static_cast<uint64_t>(edited.n + 1) > kWorkBudget)
    return QKG_FAIL(1001, "knot insertion beyond the work budget");
  // The budget counts knots times poles: 1000 knots on a curve of 300000 poles gives 3e8, which
  // exceeds 2e8, so nothing is inserted.
  for (uint32_t i = 0; i < knots.GetSize(); ++i) {
    const double t = knots[i];
    // A non-finite knot stops the call with the stored record untouched, because the insertions so
    // far were made on the copy.
    if (!std::isfinite(t)) return QKG_FAIL(1001, "knot not finite");
    if (!(t > a && t < b)) continue;
    // Once: a value that is already a knot (within the snap distance) is left alone.
    bool present = false;
    for (int32_t k = edited.p; k <= edited.n + 1; ++k)
      if (std::fabs(edited.U[k] - t) <= 1e-12 * std::fmax(1.0, std::fabs(t))) present = true;
    if (present) continue;
    // Each value is inserted once with multiplicity 1, so a value repeated in the input adds only
    // one knot.
    if (N_curkni(&edited, t, 1, &edited, work.get()) != 0) return QKG_NURBS_FAIL();
  }
  return LoadRecord(&edited);
}

int32_t QkBSplineCurve::RemoveExtraKnots(double tolerance) {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  // The edit runs on a copy, and the record is replaced only through LoadRecord.
  if (!std::isfinite(tolerance)) return QKG_FAIL(1001, "tolerance not finite");
  qkg::WorkStack work;
  curve edited;
  U_inicur(&edited);
  if (U_curcop(c, &edited, work.get()) != 0) return QKG_NURBS_FAIL();
  if (N_toocra(&edited, tolerance, work.get()) != 0) {
    // Without Open CASCADE no knot is removed: the curve stays as it is.
    if (E_errtyp() == 13) return 1000;
    return QKG_NURBS_FAIL();
  }
  return LoadRecord(&edited);
}

int32_t QkBSplineCurve::EditEndPoint(const QkVector3d& point, int end, const double* parameter) {
  (void)parameter;
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  if (!qkg::Finite(point)) return QKG_FAIL(1001, "end point not finite");
  qkg::WorkStack work;
  curve edited;
  U_inicur(&edited);
  const ::point p = qkg::ToPoint(point);
  // End 1 the start, end 0 the end (the library's ends are 1 the start and 2 the end).
  const short which = end == 1 ? 1 : 2;
  // Any end value other than 1 moves the end; parameter is ignored.
  if (N_curmep(c, &p, which, 0.0, 0, nullptr, 0, &edited, work.get(), work.get()) != 0)
    return QKG_NURBS_FAIL();
  return LoadRecord(&edited);
}

// ---- Canonical data --------------------------------------------------------------------------

namespace {

// Builds a record from canonical data on the stack.
int32_t MakeCanonicalRecord(uint32_t dimension, uint32_t degree, const QkTA<QkVector3d>& points,
                            const QkTA<uint32_t>& multiplicities, const QkTA<double>& knots,
                            const QkTA<double>* weights, const QkExtent1d* interval, curve& out,
                            stacks* stk) {
  // Everything is checked before the library sees it: a degree from 1 to 25, matching knot and
  // multiplicity lists of at least two values, and a pole count equal to the sum of the
  // multiplicities minus degree minus 1. For example, degree 3 with knots {0, 1} and
  // multiplicities {4, 4} needs 4 poles.
  if (degree < 1 || degree > 25) return QKG_FAIL(1001, "degree outside 1 to 25");
  if (multiplicities.GetSize() != knots.GetSize() || knots.GetSize() < 2)
    return QKG_FAIL(1001, "knot values and multiplicities do not match");
  uint64_t total = 0;
  for (uint32_t i = 0; i < multiplicities.GetSize(); ++i) total += multiplicities[i];
  const uint64_t count = points.GetSize();
  if (count < degree + 1 || count > 10000000 || total != count + degree + 1)
    return QKG_FAIL(1001, "control point count does not match the knots");
  // Weights count only when they are given and non-empty; an empty array makes the curve
  // polynomial.
  const bool rational = weights && weights->GetSize() > 0;
  if (rational && weights->GetSize() != count)
    return QKG_FAIL(1001, "weight count does not match the control points");
  std::vector<double> T;
  T.reserve(total);
  for (uint32_t i = 0; i < knots.GetSize(); ++i)
    for (uint32_t k = 0; k < multiplicities[i]; ++k) T.push_back(knots[i]);
  std::vector<double> W(count, 1.0);
  std::vector<point> P(count);
  for (uint64_t i = 0; i < count; ++i) {
    const QkVector3d& v = points[static_cast<uint32_t>(i)];
    P[i] = point{v.x, v.y, v.z};
    if (rational) W[i] = (*weights)[static_cast<uint32_t>(i)];
  }
  const int32_t K = static_cast<int32_t>(count) - 1;
  // The domain runs from T[degree] to T[K + 1]; in the example these are T[3] = 0 and T[4] = 1.
  const double a = T[degree], b = T[K + 1];
  if (N_igs126(K, static_cast<int32_t>(degree), T.data(), W.data(), P.data(), a, b, &out, stk) != 0)
    return QKG_NURBS_FAIL();
  if (!rational)
    for (int32_t i = 0; i <= out.n; ++i) out.P[i].w = GX_NO_WEIGHT;
  if (dimension == 2 && U_cur3t2(&out) != 0) return QKG_NURBS_FAIL();
  // A given interval replaces the knot range after the record is built.
  if (interval) {
    int32_t rc = QKG_CHECK_INTERVAL(*interval);
    if (rc != 1000) return rc;
    const double range[2] = {interval->GetMin(), interval->GetMax()};
    if (U_curkts(&out, range) != 0) return QKG_NURBS_FAIL();
  }
  return 1000;
}

}  // namespace

// form and knotType are ignored, and any dimension other than 2 makes a 3D curve.
int32_t QkBSplineCurve::CreateCanonical(const QkContext& context, uint32_t dimension,
                                        uint32_t degree, const QkTA<QkVector3d>& points,
                                        int32_t form, const QkTA<uint32_t>& multiplicities,
                                        const QkTA<double>& knots, int32_t knotType,
                                        const QkTA<double>* weights, const QkExtent1d* interval,
                                        QkBSplineCurve*& curve) {
  (void)form;
  (void)knotType;
  qkg::WorkStack work;
  ::curve record;
  U_inicur(&record);
  int32_t rc = MakeCanonicalRecord(dimension, degree, points, multiplicities, knots, weights,
                                   interval, record, work.get());
  if (rc != 1000) return rc;
  return qkg::NewCurve(context, dimension == 2 ? 2 : 3, &record, curve);
}

int32_t QkBSplineCurve::SetCanonical(uint32_t dimension, uint32_t degree,
                                     const QkTA<QkVector3d>& points, int32_t form,
                                     const QkTA<uint32_t>& multiplicities,
                                     const QkTA<double>& knots, int32_t knotType,
                                     const QkTA<double>* weights, const QkExtent1d* interval) {
  (void)form;
  (void)knotType;
  qkg::WorkStack work;
  curve record;
  U_inicur(&record);
  int32_t rc = MakeCanonicalRecord(dimension, degree, points, multiplicities, knots, weights,
                                   interval, record, work.get());
  if (rc != 1000) return rc;
  if ((rc = LoadRecord(&record)) != 1000) return rc;
  // The dimension is set only after the record loads, so a failure leaves both the record and the
  // dimension unchanged.
  m_dimension = dimension == 2 ? 2 : 3;
  return 1000;
}

int32_t QkBSplineCurve::GetCanonical(uint32_t& degree, uint32_t& count, QkTA<QkVector3d>& points,
                                     int32_t& form, QkTA<uint32_t>& multiplicities,
                                     QkTA<double>& knots, int32_t& knotType,
                                     QkTA<double>& weights) const {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  // Knots and multiplicities come out distinct, as from GetKnots. weights stays empty for a
  // polynomial curve, and form and knotType are always 0.
  if ((rc = GetKnots(knots, &multiplicities)) != 1000) return rc;
  const bool rational = U_iscurr(c) != 0;
  points.ReSet();
  weights.ReSet();
  for (int32_t i = 0; i <= c->n; ++i) {
    double x, y, z, w;
    A_extcpc(&c->P[i], &x, &y, &z, &w);
    points.Add(QkVector3d(x, y, z));
    if (rational) weights.Add(w);
  }
  degree = static_cast<uint32_t>(c->p);
  count = static_cast<uint32_t>(c->n + 1);
  form = 0;
  knotType = 0;
  return 1000;
}

int32_t QkBSplineCurve::GetControlPoint(uint32_t index, int form, QkVector3d& point,
                                        double& weight) const {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  if (index > static_cast<uint32_t>(c->n)) return QKG_FAIL(1007, "control point index too large");
  double x, y, z, w;
  A_extcpc(&c->P[index], &x, &y, &z, &w);
  // Form 1 gives the weighted coordinates w·x, w·y, w·z; any other form gives the plain pole.
  point = form == 1 ? QkVector3d(w * x, w * y, w * z) : QkVector3d(x, y, z);
  weight = w;
  return 1000;
}

int32_t QkBSplineCurve::SetControlPoint(uint32_t index, int form, const QkVector3d& point,
                                        double weight) {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  if (index > static_cast<uint32_t>(c->n)) return QKG_FAIL(1007, "control point index too large");
  if (!qkg::Finite(point) || !std::isfinite(weight)) return QKG_FAIL(1001, "control point not finite");
  cpoint& P = m_nurb->rec.P[index];
  // A weight of 0 or less keeps the pole's present weight, or 1 on a polynomial curve. For
  // example, form 1 with point (2, 4, 6) and weight 2 stores the pole (1, 2, 3) with weight 2.
  double w = weight > 0.0 ? weight : (P.w == GX_NO_WEIGHT ? 1.0 : P.w);
  QkVector3d e = form == 1 ? point * (1.0 / w) : point;
  const bool is2d = P.z == GX_NO_Z;
  // Setting weight 1 on a polynomial curve keeps it polynomial.
  if (w != 1.0 && P.w == GX_NO_WEIGHT) {
    // The curve becomes rational: every other pole gets weight 1.
    for (int32_t i = 0; i <= m_nurb->rec.n; ++i)
      if (m_nurb->rec.P[i].w == GX_NO_WEIGHT) m_nurb->rec.P[i].w = 1.0;
  }
  P.x = e.x;
  P.y = e.y;
  // A 2D pole stays 2D only when the new z is exactly 0; otherwise it gains a z.
  P.z = is2d && e.z == 0.0 ? GX_NO_Z : e.z;
  if (P.w != GX_NO_WEIGHT) P.w = w;
  // The pole is edited in place, so the count is bumped here by hand, as LoadRecord would bump it.
  ++m_splineValues[0];
  return 1000;
}

int32_t QkBSplineCurve::GetPolygon(const QkExtent1d& interval, QkTA<QkVector3d>& points) const {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  if ((rc = QKG_CHECK_INTERVAL(interval)) != 1000) return rc;
  const QkExtent1d natural = GetNaturalInterval();
  // The interval is clipped to the natural interval. An interval lying wholly outside, or one
  // clipped to a single point, is refused.
  const double a = std::fmax(interval.GetMin(), natural.GetMin());
  const double b = std::fmin(interval.GetMax(), natural.GetMax());
  if (!(a < b)) return QKG_FAIL(1001, "interval outside the curve");
  qkg::WorkStack work;
  curve piece;
  U_inicur(&piece);
  // The poles returned belong to the piece over [a, b], not to the whole curve.
  if (N_toocsg(c, a, b, &piece, work.get(), work.get()) != 0) return QKG_NURBS_FAIL();
  points.ReSet();
  for (int32_t i = 0; i <= piece.n; ++i) {
    double x, y, z;
    A_exteco(&piece.P[i], &x, &y, &z);
    points.Add(QkVector3d(x, y, z));
  }
  return 1000;
}

int32_t QkBSplineCurve::CreateLineSegment(const QkContext& context, uint32_t dimension,
                                          const QkVector3d& start, const QkVector3d& end,
                                          QkBSplineCurve*& curve, int flag) {
  (void)flag;
  // flag is ignored.
  if (!qkg::Finite(start) || !qkg::Finite(end)) return QKG_FAIL(1001, "end point not finite");
  qkg::WorkStack work;
  ::curve record;
  U_inicur(&record);
  if (N_igs110(start.x, start.y, start.z, end.x, end.y, end.z, &record, work.get()) != 0)
    return QKG_NURBS_FAIL();
  if (dimension == 2 && U_cur3t2(&record) != 0) return QKG_NURBS_FAIL();
  return qkg::NewCurve(context, dimension == 2 ? 2 : 3, &record, curve);
}

// ---- Joining ---------------------------------------------------------------------------------

namespace {

// Joins the records in order (each after the one before, parameters following on) into out,
// starting at the first record's start; a gap up to 1e-6 of the size is closed.
int32_t JoinRecords(const std::vector<const curve*>& records, curve& out, stacks* stk) {
  // size is the largest box diagonal among the records, so the gap that gets closed scales with
  // the biggest record: sizes up to 1 give 1e-6, and a diagonal of 500 gives 5e-4.
  double size = 0.0;
  for (const curve* c : records) size = std::fmax(size, PoleBoxSize(c));
  // The library joins 2D and 3D records alike once all have the same dimension.
  bool any3d = false;
  for (const curve* c : records) any3d = any3d || U_iscur3(c) != 0;
  std::vector<curve> copies(records.size());
  std::vector<curve*> pointers;
  for (size_t i = 0; i < records.size(); ++i) {
    U_inicur(&copies[i]);
    if (U_curcop(records[i], &copies[i], stk) != 0) return QKG_NURBS_FAIL();
    // The copies are lifted to 3D when any record is 3D; the input records are left untouched.
    if (any3d && U_cur2t3(&copies[i]) != 0) return QKG_NURBS_FAIL();
    pointers.push_back(&copies[i]);
  }
  const double tol = 1e-6 * std::fmax(1.0, size);
  if (N_igs102(static_cast<int32_t>(pointers.size()) - 1, pointers.data(), 0, tol, &out, stk,
               stk) != 0)
    return QKG_NURBS_FAIL();
  double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
  U_curpar(records[0], &a0, &a1);
  U_curpar(&out, &b0, &b1);
  // The joined range is moved to start at the first record's start while keeping its length: a
  // first record on [2, 5] and a joined range of [0, 7] give [2, 9].
  const double range[2] = {a0, a0 + (b1 - b0)};
  if (U_curkts(&out, range) != 0) return QKG_NURBS_FAIL();
  return 1000;
}

}  // namespace

int32_t QkBSplineCurve::JoinWith(uint32_t mode, QkBSplineCurve* piece, uint32_t pieceMode,
                                 int flag) {
  (void)pieceMode;
  (void)flag;
  // Only mode 1 is supported, and pieceMode and flag are ignored. piece is read but not changed.
  if (mode != 1) return QKG_FAIL(1001, "join mode not supported by the kernel stand-in");
  if (!piece) return QKG_FAIL(1007, "no curve to join");
  const curve *c = nullptr, *p = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  if ((rc = piece->CheckedRecord(p)) != 1000) return rc;
  qkg::WorkStack work;
  curve joined;
  U_inicur(&joined);
  if ((rc = JoinRecords({c, p}, joined, work.get())) != 1000) return rc;
  // The result stays 2D only when both curves are 2D; otherwise this curve becomes 3D.
  const bool is2d = m_dimension == 2 && piece->m_dimension == 2;
  if (is2d && U_cur3t2(&joined) != 0) return QKG_NURBS_FAIL();
  if ((rc = LoadRecord(&joined)) != 1000) return rc;
  if (!is2d) m_dimension = 3;
  return 1000;
}

int32_t QkBSplineCurve::CreateByJoining(const QkContext& context,
                                        const QkTA<QkBSplineCurve*>& curves,
                                        const void* joiningData, QkBSplineCurve*& joined) {
  (void)joiningData;
  // The curves are joined in list order. A null entry or an invalid record stops the call before
  // any work starts, and the result is 2D only when every input is 2D.
  if (curves.GetSize() == 0) return QKG_FAIL(1007, "no curves to join");
  std::vector<const curve*> records;
  bool is2d = true;
  for (uint32_t i = 0; i < curves.GetSize(); ++i) {
    const curve* c = nullptr;
    if (!curves[i]) return QKG_FAIL(1007, "null curve in the list");
    int32_t rc = curves[i]->CheckedRecord(c);
    if (rc != 1000) return rc;
    records.push_back(c);
    is2d = is2d && curves[i]->GetDim() == 2;
  }
  qkg::WorkStack work;
  curve out;
  U_inicur(&out);
  int32_t rc = JoinRecords(records, out, work.get());
  if (rc != 1000) return rc;
  if (is2d && U_cur3t2(&out) != 0) return QKG_NURBS_FAIL();
  return qkg::NewCurve(context, is2d ? 2 : 3, &out, joined);
}

int32_t QkBSplineCurve::SyncronizeKnotsOfCurves(QkTA<QkBSplineCurve*>& curves, double tolerance,
                                                double value) {
  (void)value;
  const uint32_t count = curves.GetSize();
  // Every curve is moved onto the first curve's interval and raised to the highest degree among
  // them. The inner knots of all curves are then gathered, merged within snap and inserted into
  // each curve, after which all knot vectors must match.
  if (count == 0) return 1000;
  for (uint32_t i = 0; i < count; ++i) {
    const curve* c = nullptr;
    if (!curves[i]) return QKG_FAIL(1007, "null curve in the list");
    int32_t rc = curves[i]->CheckedRecord(c);
    if (rc != 1000) return rc;
  }
  const QkExtent1d interval = curves[0]->GetNaturalInterval();
  const double length = interval.GetLength();
  // snap is tolerance times the first interval's length, and a negative tolerance gives 0:
  // tolerance 1e-3 on length 10 gives 0.01.
  const double snap = std::fmax(tolerance, 0.0) * length;
  qkg::WorkStack work;
  std::vector<curve> recs(count);
  int p = 0;
  for (uint32_t i = 0; i < count; ++i) {
    U_inicur(&recs[i]);
    const double range[2] = {interval.GetMin(), interval.GetMax()};
    if (U_curcop(&curves[i]->m_nurb->rec, &recs[i], work.get()) != 0 ||
        U_curkts(&recs[i], range) != 0)
      return QKG_NURBS_FAIL();
    p = std::max(p, static_cast<int>(recs[i].p));
  }
  // Common inner knots: every curve's, values within `snap` of one another taken as one, each
  // with the largest multiplicity any curve gives it.
  // Common inner knots: every curve's, sorted, values within `snap` of the one before taken as
  // one, each with the largest multiplicity any curve gives it.
  std::vector<std::pair<double, uint32_t>> all, common;
  uint64_t work64 = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (N_curdel(&recs[i], static_cast<short>(p), &recs[i], work.get()) != 0)
      return QKG_NURBS_FAIL();
    std::vector<double> values;
    std::vector<uint32_t> mults;
    SplitKnots(recs[i].U, recs[i].n + recs[i].p + 2, values, mults);
    for (size_t k = 1; k + 1 < values.size(); ++k) all.emplace_back(values[k], mults[k]);
    // work64 totals the poles of all curves for the budget check below.
    work64 += static_cast<uint64_t>(recs[i].n + 1);
  }
  // Each insertion rewrites a record: a work budget keeps hostile sizes from running for hours.
  if (work64 * (all.size() + 1) > kWorkBudget)
    return QKG_FAIL(1001, "knot synchronisation beyond the work budget");
  // Sorting lets each knot be compared with the last kept value: with snap 0.01, the values 0.500,
  // 0.505 and 0.512 become 0.500 and 0.512.
  std::sort(all.begin(), all.end());
  for (const auto& entry : all) {
    if (!common.empty() && entry.first - common.back().first <= snap)
      common.back().second = std::max(common.back().second, entry.second);
    else
      common.push_back(entry);
  }
  for (uint32_t i = 0; i < count; ++i) {
    curve& r = recs[i];
    for (const auto& entry : common) {
      // The curve's own knot near the common value is moved onto it by inserting at the common
      // value only when the curve has no knot there.
      double t = entry.first;
      for (int32_t k = r.p + 1; k <= r.n; ++k)
        if (std::fabs(r.U[k] - t) <= snap) t = r.U[k];
      // The inserted multiplicity is capped at the common degree p.
      if (N_curkni(&r, t, static_cast<short>(std::min<uint32_t>(entry.second, p)), &r,
                   work.get()) != 0)
        return QKG_NURBS_FAIL();
    }
  }
  // Every curve now has the same number of knots; values that differ by at most `snap` are set
  // to the first curve's (a shift below the tolerance).
  for (uint32_t i = 1; i < count; ++i) {
    // A failure here leaves every curve as it was, since only the copies in recs have been edited
    // so far.
    if (recs[i].n != recs[0].n) return QKG_FAIL(1001, "knot vectors could not be made equal");
    for (int32_t k = 0; k <= recs[i].n + recs[i].p + 1; ++k) {
      if (std::fabs(recs[i].U[k] - recs[0].U[k]) > snap + 1e-12 * std::fmax(1.0, length))
        return QKG_FAIL(1001, "knot vectors could not be made equal");
      recs[i].U[k] = recs[0].U[k];
    }
  }
  // The records are loaded only after every check passes. A failing load stops here, after the
  // earlier curves have already been replaced.
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t rc = curves[i]->LoadRecord(&recs[i]);
    if (rc != 1000) return rc;
  }
  return 1000;
}

// ---- Continuity ------------------------------------------------------------------------------

int32_t QkBSplineCurve::CalculateContinuities(QkContinuityType& overall,
                                              QkTA<QkContinuityType>& perKnot) const {
  const curve* c = nullptr;
  int32_t rc = CheckedRecord(c);
  if (rc != 1000) return rc;
  std::vector<double> values;
  std::vector<uint32_t> mults;
  SplitKnots(c->U, c->n + c->p + 2, values, mults);
  const double size = PoleBoxSize(c);
  perKnot.ReSet();
  // With no inner knots the result is C2; otherwise it is the least continuity found at any inner
  // knot.
  QkContinuityType least = QK_CONTINUITY_C2;
  for (size_t k = 1; k + 1 < values.size(); ++k) {
    QkVector3d left[3], right[3];
    // Side 1 takes the limit from below and side 2 the limit from above, so the two sets are
    // compared across the knot.
    if ((rc = Evaluate(values[k], 2, 1, left)) != 1000) return rc;
    if ((rc = Evaluate(values[k], 2, 2, right)) != 1000) return rc;
    const QkContinuityType here = static_cast<QkContinuityType>(
        qkg::JoinContinuity(left, right, size, values.back() - values.front()));
    perKnot.Add(here);
    least = std::min(least, here);
  }
  overall = least;
  return 1000;
}

// ---- Arcs ------------------------------------------------------------------------------------

int QkBSplineCurve::IsArc(uint32_t samples, double tolerance, QkAxis2Placement& placement,
                          double& radius, double& startDeg, double& endDeg) const {
  const curve* c = nullptr;
  if (CheckedRecord(c) != 1000) return 0;
  const QkExtent1d interval = GetNaturalInterval();
  QkVector3d p0, pm, p1;
  if (EvaluatePoint(interval.GetMin(), p0) != 1000 ||
      EvaluatePoint(interval.Evaluate(0.5), pm) != 1000 ||
      EvaluatePoint(interval.GetMax(), p1) != 1000)
    return 0;
  // The circle through the start, the middle and the end (the end may meet the start: then the
  // quarter points are used).
  QkVector3d a = p0, b = pm, e = p1;
  // When the end meets the start, a and e coincide and give no plane, so the quarter points are
  // used instead.
  if (a.DistanceBetween(e) <= tolerance) {
    if (EvaluatePoint(interval.Evaluate(0.25), b) != 1000 ||
        EvaluatePoint(interval.Evaluate(0.75), e) != 1000)
      return 0;
  }
  const QkVector3d ab = b - a, ae = e - a;
  const QkVector3d n = ab * ae;
  const double n2 = n.LengthSquared();
  if (!(n2 > 1e-300)) return 0;
  // This is the circumcentre of a, b and e. For a (1,0,0), b (0,1,0), e (-1,0,0): n = (0,0,2), the
  // sum is (0,8,0) + (-8,-8,0) = (-8,0,0), dividing by 8 gives (-1,0,0), and adding a gives the
  // origin.
  const QkVector3d centre =
      a + ((ae * n) * ab.LengthSquared() + (n * ab) * ae.LengthSquared()) * (1.0 / (2.0 * n2));
  const double r = centre.DistanceBetween(a);
  if (!(r > tolerance)) return 0;
  const QkVector3d normal = n * (1.0 / std::sqrt(n2));
  // At least 4 steps are taken, so samples 0 still checks 5 points.
  const uint32_t count = std::max<uint32_t>(samples, 4);
  double sweep = 0.0, previous = 0.0;
  QkAxis2Placement frame;
  // The frame's X axis points at the start, so the start angle is always 0 and angles grow about
  // the normal.
  if (frame.SetCanonical(centre, a - centre, normal * (a - centre)) != 1000) return 0;
  for (uint32_t i = 0; i <= count; ++i) {
    QkVector3d q;
    if (EvaluatePoint(interval.Evaluate(static_cast<double>(i) / count), q) != 1000) return 0;
    if (std::fabs(q.DistanceBetween(centre) - r) > tolerance) return 0;
    if (std::fabs((q - centre).Dot(normal)) > tolerance) return 0;
    const QkVector3d local = frame.InvertPoint3d(q);
    const double angle = std::atan2(local.y, local.x);
    if (i > 0) {
      // The turn since the last sample, in (-pi, pi]: it must not run backwards.
      double step = angle - previous;
      while (step <= -3.141592653589793) step += 2.0 * 3.141592653589793;
      while (step > 3.141592653589793) step -= 2.0 * 3.141592653589793;
      // A step back of more than 1e-9 means the curve reverses along the circle, so it is not an
      // arc.
      if (step < -1e-9) return 0;
      sweep += step;
    }
    previous = angle;
  }
  // A sweep of 0 or less is taken as a full circle.
  if (sweep <= 0.0) sweep = 2.0 * 3.141592653589793;
  placement = frame;
  radius = r;
  startDeg = 0.0;
  // A quarter arc sampled in 4 steps turns π/8 at each step, for a sweep of π/2, so endDeg is 90.
  endDeg = sweep * 180.0 / 3.141592653589793;
  return 1;
}

int32_t QkBSplineCurve::ApproximateArc(const QkContext& context, uint32_t dimension,
                                       uint32_t& count, const QkAxis2Placement& placement,
                                       double radius, double startDeg, double endDeg, int flag,
                                       QkBSplineCurve*& curve) {
  (void)flag;
  if (!std::isfinite(radius) || !(radius > 0.0) || !std::isfinite(startDeg) ||
      !std::isfinite(endDeg))
    return QKG_FAIL(1007, "arc radius or angles not valid");
  qkg::WorkStack work;
  ::curve record;
  U_inicur(&record);
  const point O = qkg::ToPoint(placement.GetOrigin());
  const point X = qkg::ToPoint(placement.GetXAxis()), Y = qkg::ToPoint(placement.GetYAxis());
  if (N_concir(&O, &X, &Y, radius, startDeg, endDeg, 2, &record, work.get()) != 0)
    return QKG_NURBS_FAIL();
  if (dimension == 2 && U_cur3t2(&record) != 0) return QKG_NURBS_FAIL();
  const int32_t rc = qkg::NewCurve(context, dimension == 2 ? 2 : 3, &record, curve);
  // count is written only when the curve is made.
  if (rc == 1000) count = curve->GetNumberControlPoints();
  return rc;
}
