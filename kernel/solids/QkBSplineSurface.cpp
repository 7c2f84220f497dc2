// The kernel's B-spline surface: a private copy of one NURBS record, evaluated and edited
// through the NURBS library.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkGeomSupport.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

namespace {

// False when an array could not grow to hold what it was given.
bool SplitKnots(const double* U, int32_t count, QkTA<double>& values, QkTA<uint32_t>* mults) {
  // Collapses a full knot vector into its distinct values and, when mults is given, the run length
  // of each. Only adjacent values are compared, and exactly, so the input is expected to be
  // sorted. Example: U = {0,0,1,2,2,2} gives values {0,1,2} and mults {2,1,3}; at i=1 the repeat
  // raises mults[0] to 2, and at i=4 and i=5 it raises mults[2] to 3.
  values.ReSet();
  if (mults) mults->ReSet();
  uint32_t distinct = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0 && U[i] == U[i - 1]) {
      // A repeat is counted only while mults has kept pace with distinct, so after a failed Add no
      // count lands in the wrong slot; the size check at the end then reports the failure.
      if (mults && mults->GetSize() == distinct) (*mults)[distinct - 1] += 1;
    } else {
      ++distinct;
      values.Add(U[i]);
      if (mults) mults->Add(1);
    }
  }
  return values.GetSize() == distinct && (!mults || mults->GetSize() == distinct);
}

// Maps the caller's side flag to the library's side codes: 1 stays 1 and every other value,
// including 0 or negative ones, becomes 2.
short Side(int side) { return side == 1 ? 1 : 2; }

}  // namespace

QkBSplineSurface::QkBSplineSurface(const void* record)
    : m_nurb(nullptr), m_splineValues{0, 0}, m_form(QK_SURFACE_FORM_UNSPECIFIED) {
  // A record that LoadRecord rejects is reported, but the object is still built with m_nurb null,
  // and every later call that goes through CheckedRecord fails.
  if (LoadRecord(static_cast<const surface*>(record)) != 1000)
    QKG_FAIL(1001, "B-spline surface made empty");
}

QkBSplineSurface::QkBSplineSurface(const QkBSplineSurface& other)
    : QkSurface(other), m_nurb(nullptr),
      m_splineValues{other.m_splineValues[0], other.m_splineValues[1]}, m_form(other.m_form) {
  // Deep-copies the source record into a store from this object's pool. A source with no record
  // gives a copy with no record, and nothing is reported.
  if (other.m_nurb && qkg::NewSurfaceStore(&other.m_nurb->rec, GetMemPool(), m_nurb) != 1000)
    QKG_FAIL(1001, "B-spline surface copy made empty");
}

QkBSplineSurface& QkBSplineSurface::operator=(const QkBSplineSurface& other) {
  // Returning early on self-assignment skips a pointless copy of the record.
  if (&other == this) return *this;
  QkSurface::operator=(other);
  // The new store is built from the other record before the old store is freed.
  QkNurbSurfaceStore* copy = nullptr;
  if (other.m_nurb && qkg::NewSurfaceStore(&other.m_nurb->rec, GetMemPool(), copy) != 1000)
    QKG_FAIL(1001, "B-spline surface assignment made empty");
  qkg::FreeStore(m_nurb);
  m_nurb = copy;
  m_splineValues[0] = other.m_splineValues[0];
  m_splineValues[1] = other.m_splineValues[1];
  m_form = other.m_form;
  return *this;
}

QkBSplineSurface::~QkBSplineSurface() { qkg::FreeStore(m_nurb); }

// Checks the record with U_surval, where nonzero means invalid. It then copies the record into a
// new store and frees the old store only after that copy succeeds, so a failure leaves the current
// record in place. Edits hand it a local record; s in those edits points into the old store, and
// that is fine because the copy is made before the store is freed.
int32_t QkBSplineSurface::LoadRecord(const surface* record) {
  if (!record) return QKG_FAIL(1001, "no NURBS record");
  if (U_surval(record) != 0) return QKG_NURBS_FAIL();
  QkNurbSurfaceStore* store = nullptr;
  const int32_t rc = qkg::NewSurfaceStore(record, GetMemPool(), store);
  if (rc != 1000) return rc;
  qkg::FreeStore(m_nurb);
  m_nurb = store;
  ++m_splineValues[0];  // the record changed: analytic fields no longer follow it
  return 1000;
}

int32_t QkBSplineSurface::CheckedRecord(const surface*& record) const {
  // The pointer is cleared first, so a failed call never leaves a stale pointer behind. On success
  // it points into the owned store and stays valid until the next LoadRecord or destruction.
  record = nullptr;
  if (!m_nurb) return QKG_FAIL(1001, "B-spline surface without a record");
  if (U_surval(&m_nurb->rec) != 0) return QKG_NURBS_FAIL();
  record = &m_nurb->rec;
  return 1000;
}

// Gives out the owned record as mutable even from a const object. Edits made through it skip
// LoadRecord, so the counter in m_splineValues[0] does not change.
surface* QkBSplineSurface::GetGwNurbPointer() const { return m_nurb ? &m_nurb->rec : nullptr; }

uint64_t QkBSplineSurface::RecordPrint() const { return m_nurb ? qkg::Fingerprint(&m_nurb->rec) : 0; }

int32_t QkBSplineSurface::SetFromGwNurb(const surface* nurb, int mode) {
  // Mode 3 is the only mode accepted.
  if (mode != 3) return QKG_FAIL(1001, "load mode not supported by the kernel stand-in");
  return LoadRecord(nurb);
}

void QkBSplineSurface::AssertValid() const {
  if (!m_nurb || U_surval(&m_nurb->rec) != 0)
    qkos_ErrorMessage(1005, __FILE__, __LINE__, "QK_ASSERT");
}

uint32_t QkBSplineSurface::GetNumberControlPoints(QkSurfParamType direction) const {
  // n and m are the highest control-point indices, so each count is index + 1. Only n is checked
  // for a missing record, even when the V count is asked for.
  if (!m_nurb || m_nurb->rec.n < 0) return 0;
  return static_cast<uint32_t>((direction == QK_U_PARAM ? m_nurb->rec.n : m_nurb->rec.m) + 1);
}

// ---- Evaluation ------------------------------------------------------------------------------

int32_t QkBSplineSurface::Evaluate(const QkVector2d& uv, uint32_t uDerivatives,
                                   uint32_t vDerivatives, int uSide, int vSide, int noMixed,
                                   QkVector3d* values) const {
  // Returns at most the first derivative in each direction. The output order is the point, then
  // the u derivative, then the v derivative, then the mixed derivative. The caller sizes values to
  // hold 1, 2 or 4 entries, or 3 when noMixed is set with both derivatives.
  if (!m_nurb) return QKG_FAIL(1001, "B-spline surface without a record");
  if (!values) return QKG_FAIL(1007, "no output");
  if (!qkg::Finite(uv)) return QKG_FAIL(1001, "parameters not finite");
  if (uDerivatives > 1 || vDerivatives > 1)
    return QKG_FAIL(1001, "more than one derivative in a direction");
  // rows[a][b] holds the derivative of order a in u and order b in v. With uDerivatives=1 and
  // vDerivatives=0, values[1] therefore comes from rows[1][0].
  point rows[2][2];
  point* out[2] = {rows[0], rows[1]};
  if (N_surder(&m_nurb->rec, uv.x, uv.y, Side(uSide), Side(vSide), 0,
               static_cast<short>(uDerivatives), static_cast<short>(vDerivatives), out) != 0)
    return QKG_NURBS_FAIL();
  values[0] = qkg::ToVec(rows[0][0]);
  if (uDerivatives == 1 && vDerivatives == 1) {
    values[1] = qkg::ToVec(rows[0][1]);
    values[2] = qkg::ToVec(rows[1][0]);
    if (!noMixed) values[3] = qkg::ToVec(rows[1][1]);
  } else if (uDerivatives == 1) {
    values[1] = qkg::ToVec(rows[1][0]);
  } else if (vDerivatives == 1) {
    values[1] = qkg::ToVec(rows[0][1]);
  }
  return 1000;
}

int32_t QkBSplineSurface::EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const {
  if (!m_nurb) return QKG_FAIL(1001, "B-spline surface without a record");
  if (!qkg::Finite(uv)) return QKG_FAIL(1001, "parameters not finite");
  ::point out;
  // Uses side code 2 in both directions, the same as Evaluate with any side flag other than 1.
  if (N_surevn(&m_nurb->rec, uv.x, uv.y, 2, 2, &out) != 0) return QKG_NURBS_FAIL();
  point = qkg::ToVec(out);
  return 1000;
}

int32_t QkBSplineSurface::EvaluateApprox1stDerivatives(const QkVector2d& uv, int uSide,
                                                       int vSide, QkVector3d& point,
                                                       QkVector3d& du, QkVector3d& dv) const {
  // Delegates unchanged, so the result is the same as the exact first-derivative call.
  return Evaluate1stDerivatives(uv, uSide, vSide, point, du, dv);
}

int32_t QkBSplineSurface::GetDegree(QkSurfParamType direction) const {
  // A failure code comes back through the same return value as the degree.
  if (!m_nurb || m_nurb->rec.n < 0) return QKG_FAIL(1001, "B-spline surface without a record");
  return direction == QK_U_PARAM ? m_nurb->rec.p : m_nurb->rec.q;
}

int32_t QkBSplineSurface::GetKnots(QkSurfParamType direction, QkTA<double>& knots,
                                   QkTA<uint32_t>* multiplicities) const {
  const surface* s = nullptr;
  const int32_t rc = CheckedRecord(s);
  if (rc != 1000) return rc;
  // A full knot vector has n+p+2 entries, the n+1 control points plus the order p+1. Example: 4
  // control points (n=3) at degree 3 give 8 knots.
  const bool held = direction == QK_U_PARAM
                       ? SplitKnots(s->U, s->n + s->p + 2, knots, multiplicities)
                       : SplitKnots(s->V, s->m + s->q + 2, knots, multiplicities);
  if (!held) return QKG_FAIL(1002, "no memory for the knots");
  return 1000;
}

QkExtent2d QkBSplineSurface::GetNaturalUVDomain() const {
  double u0, u1, v0, v1;
  // On failure the error is reported and a zero-size extent at the origin is returned.
  if (!m_nurb || U_surpar(&m_nurb->rec, &u0, &u1, &v0, &v1) != 0) {
    QKG_FAIL(1001, "B-spline surface without a record");
    return QkExtent2d(QkVector2d(0.0, 0.0), QkVector2d(0.0, 0.0));
  }
  QkExtent2d domain;
  domain.SetMinMax(QkVector2d(u0, v0), QkVector2d(u1, v1));
  return domain;
}

int QkBSplineSurface::PassesValidityCheck(QkValidityCheckType check,
                                          QkValidityCheckType& failed) const {
  // The NONE check passes without looking at the record. failed is written only when the check
  // fails.
  if (check == QK_VALIDITY_NONE) return 1;
  if (!m_nurb || U_surval(&m_nurb->rec) != 0) {
    if (m_nurb) QKG_NURBS_FAIL();
    failed = QK_VALIDITY_GEOMETRY;
    return 0;
  }
  return 1;
}

int32_t QkBSplineSurface::CalculateBoundingBox(const QkExtent2d& domain, QkExtent3d& box,
                                               QkPseudoBox* pseudoBox,
                                               const QkMatrix* matrix) const {
  (void)matrix;
  // matrix is not used. box and pseudoBox are grown, never reset, by the control points of the
  // patch cut to the clipped domain, so anything they already hold is kept.
  const surface* s = nullptr;
  int32_t rc = CheckedRecord(s);
  if (rc != 1000) return rc;
  if ((rc = QKG_CHECK_DOMAIN(domain)) != 1000) return rc;
  QkExtent2d clipped;
  // The request is clipped to the natural domain and the result is checked again, because an
  // overlap can be empty or degenerate.
  if (domain.Intersect(GetNaturalUVDomain(), clipped) != 1000)
    return QKG_FAIL(1001, "domain outside the surface");
  if ((rc = QKG_CHECK_DOMAIN(clipped)) != 1000) return rc;
  qkg::WorkStack work;
  surface patch;
  U_inisur(&patch);
  if (N_toossg(s, clipped.GetMin().x, clipped.GetMax().x, clipped.GetMin().y,
               clipped.GetMax().y, &patch, work.get(), work.get()) != 0)
    return QKG_NURBS_FAIL();
  for (int32_t i = 0; i <= patch.n; ++i)
    for (int32_t j = 0; j <= patch.m; ++j) {
      double x, y, z;
      A_exteco(&patch.P[i][j], &x, &y, &z);
      box.AddPoint3d(QkVector3d(x, y, z));
      if (pseudoBox) pseudoBox->AddPoint3d(QkVector3d(x, y, z));
    }
  return 1000;
}

// ---- Copies and edits ------------------------------------------------------------------------

int32_t QkBSplineSurface::Copy(const QkContext& context, QkSurface*& copy) const {
  // Copying is left to the shared helper, which receives this object and the context.
  return qkg::CopyOf(*this, context, copy);
}

int32_t QkBSplineSurface::CopyAndAddAnalytics(const QkContext& context, QkSurface*& copy) const {
  // Makes the same copy as Copy and adds nothing more.
  return Copy(context, copy);
}

int32_t QkBSplineSurface::MakeNurb(const QkContext& context, QkBSplineSurface*& nurb) const {
  const surface* s = nullptr;
  const int32_t rc = CheckedRecord(s);
  if (rc != 1000) return rc;
  // Builds a new surface from a copy of the checked record in the given context.
  return qkg::NewSurface(context, s, nurb);
}

// Like every edit below, it builds the result in a local record and installs it with LoadRecord. A
// failure therefore leaves the surface unchanged, and a success bumps the analytic counter.
int32_t QkBSplineSurface::Reverse(QkSurfParamType direction) {
  const surface* s = nullptr;
  int32_t rc = CheckedRecord(s);
  if (rc != 1000) return rc;
  qkg::WorkStack work;
  surface out;
  U_inisur(&out);
  // Any direction other than U is passed to the library as 2.
  if (N_surrev(s, direction == QK_U_PARAM ? 1 : 2, &out, work.get()) != 0)
    return QKG_NURBS_FAIL();
  return LoadRecord(&out);
}

int32_t QkBSplineSurface::Reparameterize(const QkExtent2d& domain) {
  const surface* s = nullptr;
  int32_t rc = CheckedRecord(s);
  if (rc != 1000) return rc;
  if ((rc = QKG_CHECK_DOMAIN(domain)) != 1000) return rc;
  qkg::WorkStack work;
  surface out;
  U_inisur(&out);
  const double range[4] = {domain.GetMin().x, domain.GetMax().x, domain.GetMin().y,
                           domain.GetMax().y};
  // The record is copied first, because U_surkts rewrites its knots in place. range is ordered
  // umin, umax, vmin, vmax.
  if (U_surcop(s, &out, work.get()) != 0 || U_surkts(&out, range, 3) != 0)
    return QKG_NURBS_FAIL();
  return LoadRecord(&out);
}

int32_t QkBSplineSurface::SwapUV() {
  const surface* s = nullptr;
  int32_t rc = CheckedRecord(s);
  if (rc != 1000) return rc;
  qkg::WorkStack work;
  surface out;
  U_inisur(&out);
  // The swap runs on a copy so that the installed record is replaced only through LoadRecord.
  if (U_surcop(s, &out, work.get()) != 0 || U_swapuv(&out, work.get()) != 0)
    return QKG_NURBS_FAIL();
  return LoadRecord(&out);
}

int32_t QkBSplineSurface::Transform(const QkMatrix& matrix) {
  const surface* s = nullptr;
  int32_t rc = CheckedRecord(s);
  if (rc != 1000) return rc;
  qkg::Affine affine;
  // The matrix is read as an affine map and turned into the library's matrix form before being
  // applied to a copy of the record.
  if ((rc = QKG_READ_AFFINE(matrix, affine)) != 1000) return rc;
  qkg::WorkStack work;
  rmatrix m;
  if ((rc = qkg::ToRmatrix(affine, m, work.get())) != 1000) return rc;
  surface out;
  U_inisur(&out);
  if (U_surcop(s, &out, work.get()) != 0 || N_surtra(&out, &m) != 0) return QKG_NURBS_FAIL();
  return LoadRecord(&out);
}

int32_t QkBSplineSurface::TrimWithDomain(const QkExtent2d& domain) {
  const surface* s = nullptr;
  int32_t rc = CheckedRecord(s);
  if (rc != 1000) return rc;
  if ((rc = QKG_CHECK_DOMAIN(domain)) != 1000) return rc;
  QkExtent2d clipped;
  // Unlike CalculateBoundingBox, this reports a failed overlap and a bad clipped domain with one
  // message.
  if (domain.Intersect(GetNaturalUVDomain(), clipped) != 1000 ||
      QKG_CHECK_DOMAIN(clipped) != 1000)
    return QKG_FAIL(1001, "domain outside the surface");
  qkg::WorkStack work;
  surface out;
  U_inisur(&out);
  if (N_toossg(s, clipped.GetMin().x, clipped.GetMax().x, clipped.GetMin().y,
               clipped.GetMax().y, &out, work.get(), work.get()) != 0)
    return QKG_NURBS_FAIL();
  return LoadRecord(&out);
}

int32_t QkBSplineSurface::SplitAt(QkSurfParamType direction, double value, QkSurface*& first,
                                  QkSurface*& second) {
  const surface* s = nullptr;
  int32_t rc = CheckedRecord(s);
  if (rc != 1000) return rc;
  if (!std::isfinite(value)) return QKG_FAIL(1001, "split value not finite");
  const QkExtent2d d = GetNaturalUVDomain();
  const double lo = direction == QK_U_PARAM ? d.GetMin().x : d.GetMin().y;
  const double hi = direction == QK_U_PARAM ? d.GetMax().x : d.GetMax().y;
  // The value must lie strictly inside, so splitting at either end of the domain is rejected.
  if (!(value > lo && value < hi)) return QKG_FAIL(1007, "split value outside the domain");
  // Both pieces are plain B-spline surfaces in the surface's own context.
  QkBSplineSurface* a = new (GetContext()) QkBSplineSurface(*this);
  QkBSplineSurface* b = new (GetContext()) QkBSplineSurface(*this);
  // The copy constructor reports a failed copy but does not throw, so a null m_nurb is how such a
  // failure shows here. first and second are set only on success; otherwise both pieces are
  // deleted.
  if (!a || !b || !a->m_nurb || !b->m_nurb) {
    delete a;
    delete b;
    return QKG_FAIL(1002, "no memory for a surface");
  }
  QkExtent2d da = d, db = d;
  if (direction == QK_U_PARAM) {
    da.SetMinMaxX(lo, value);
    db.SetMinMaxX(value, hi);
  } else {
    da.SetMinMaxY(lo, value);
    db.SetMinMaxY(value, hi);
  }
  // The qualified calls run this class's trim even on pieces whose type may be derived.
  if ((rc = a->QkBSplineSurface::TrimWithDomain(da)) != 1000 ||
      (rc = b->QkBSplineSurface::TrimWithDomain(db)) != 1000) {
    delete a;
    delete b;
    return rc;
  }
  first = a;
  second = b;
  return 1000;
}

int32_t QkBSplineSurface::CreateIsoParametricCurve(const QkContext& context,
                                                   QkSurfParamType direction, double value,
                                                   double tolerance, QkBSplineCurve*& curve,
                                                   const QkExtent1d* interval) const {
  (void)tolerance;
  // tolerance is ignored.
  const surface* s = nullptr;
  int32_t rc = CheckedRecord(s);
  if (rc != 1000) return rc;
  if (!std::isfinite(value)) return QKG_FAIL(1001, "iso value not finite");
  qkg::WorkStack work;
  ::curve iso;
  U_inicur(&iso);
  // Constant u runs along v (the library's direction 2), constant v along u (1).
  if (N_tooscx(s, value, direction == QK_U_PARAM ? 2 : 1, &iso, work.get()) != 0)
    return QKG_NURBS_FAIL();
  // The interval is clipped to the curve's own parameter range, and the curve is cut in place,
  // with the same record as input and output.
  if (interval) {
    if ((rc = QKG_CHECK_INTERVAL(*interval)) != 1000) return rc;
    double a, b;
    U_curpar(&iso, &a, &b);
    const double t0 = std::fmax(a, interval->GetMin()), t1 = std::fmin(b, interval->GetMax());
    if (!(t0 < t1)) return QKG_FAIL(1001, "interval outside the surface");
    if (N_toocsg(&iso, t0, t1, &iso, work.get(), work.get()) != 0) return QKG_NURBS_FAIL();
  }
  // The curve is handed over with load mode 3.
  return qkg::NewCurve(context, 3, &iso, curve);
}

// ---- Canonical data --------------------------------------------------------------------------

int32_t QkBSplineSurface::CreateCanonical(const QkContext& context, uint32_t uDegree,
                                          uint32_t vDegree, const QkTA<QkVector3d>& points,
                                          int32_t form, const QkTA<uint32_t>& uMultiplicities,
                                          const QkTA<uint32_t>& vMultiplicities,
                                          const QkTA<double>& uKnots, const QkTA<double>& vKnots,
                                          int32_t knotType, const QkTA<double>* weights,
                                          const QkExtent2d* domain, QkBSplineSurface*& surface) {
  (void)form;
  (void)knotType;
  // form and knotType are ignored. Each degree must lie between 1 and 25.
  if (uDegree < 1 || uDegree > 25 || vDegree < 1 || vDegree > 25)
    return QKG_FAIL(1001, "degree outside 1 to 25");
  if (uMultiplicities.GetSize() != uKnots.GetSize() ||
      vMultiplicities.GetSize() != vKnots.GetSize() || uKnots.GetSize() < 2 ||
      vKnots.GetSize() < 2)
    return QKG_FAIL(1001, "knot values and multiplicities do not match");
  std::vector<double> U, V;
  // Each distinct knot is repeated by its multiplicity. Each direction stops growing once it
  // passes the cap. Example: knots {0,1} with multiplicities {2,2} give {0,0,1,1}.
  for (uint32_t i = 0; i < uKnots.GetSize(); ++i)
    for (uint32_t k = 0; k < uMultiplicities[i] && U.size() <= 10000026; ++k) U.push_back(uKnots[i]);
  for (uint32_t i = 0; i < vKnots.GetSize(); ++i)
    for (uint32_t k = 0; k < vMultiplicities[i] && V.size() <= 10000026; ++k) V.push_back(vKnots[i]);
  // Each direction needs at least degree+1 control points, which means 2·degree+2 knots.
  if (U.size() < 2 * uDegree + 2 || V.size() < 2 * vDegree + 2)
    return QKG_FAIL(1001, "too few knots for the degree");
  // Control points per direction = knots − degree − 1. For the bilinear case that is 4 − 1 − 1 =
  // 2, so 2·2 = 4 points are expected.
  const uint64_t nu = U.size() - uDegree - 1, nv = V.size() - vDegree - 1;
  if (nu * nv != points.GetSize())
    return QKG_FAIL(1001, "control point count does not match the knots");
  const bool rational = weights && weights->GetSize() > 0;
  if (rational && weights->GetSize() != points.GetSize())
    return QKG_FAIL(1001, "weight count does not match the control points");
  // P and W are contiguous, and Prow and Wrow hold pointers to the start of each u row, which the
  // library reads as 2D arrays.
  std::vector<point> P(nu * nv);
  std::vector<double> W(nu * nv, 1.0);
  std::vector<const point*> Prow(nu);
  std::vector<const double*> Wrow(nu);
  for (uint64_t i = 0; i < nu; ++i) {
    for (uint64_t j = 0; j < nv; ++j) {
      // Input points run with u outer and v inner, so points[1] is (i=0, j=1).
      const uint32_t k = static_cast<uint32_t>(j + nv * i);
      P[i * nv + j] = qkg::ToPoint(points[k]);
      if (rational) W[i * nv + j] = (*weights)[k];
    }
    Prow[i] = &P[i * nv];
    Wrow[i] = &W[i * nv];
  }
  qkg::WorkStack work;
  ::surface record;
  U_inisur(&record);
  // K1 and K2 are the highest indices. U[uDegree] and U[K1+1] bound the u range; for {0,0,1,1} at
  // degree 1 these are U[1]=0 and U[2]=1.
  const int32_t K1 = static_cast<int32_t>(nu) - 1, K2 = static_cast<int32_t>(nv) - 1;
  if (N_igs128(K1, K2, static_cast<int32_t>(uDegree), static_cast<int32_t>(vDegree), U.data(),
               V.data(), Wrow.data(), Prow.data(), U[uDegree], U[K1 + 1], V[vDegree], V[K2 + 1],
               &record, work.get()) != 0)
    return QKG_NURBS_FAIL();
  // Without weights, every control point is marked with GX_NO_WEIGHT after the build.
  if (!rational)
    for (int32_t i = 0; i <= record.n; ++i)
      for (int32_t j = 0; j <= record.m; ++j) record.P[i][j].w = GX_NO_WEIGHT;
  // An optional domain reparameterizes the knots with the same range order as Reparameterize.
  if (domain) {
    int32_t rc = QKG_CHECK_DOMAIN(*domain);
    if (rc != 1000) return rc;
    const double range[4] = {domain->GetMin().x, domain->GetMax().x, domain->GetMin().y,
                             domain->GetMax().y};
    if (U_surkts(&record, range, 3) != 0) return QKG_NURBS_FAIL();
  }
  return qkg::NewSurface(context, &record, surface);
}

int32_t QkBSplineSurface::GetCanonical(uint32_t& uDegree, uint32_t& vDegree, uint32_t& uCount,
                                       uint32_t& vCount, QkTA<QkVector3d>& points,
                                       int32_t& form, QkTA<uint32_t>& uMultiplicities,
                                       QkTA<uint32_t>& vMultiplicities, QkTA<double>& uKnots,
                                       QkTA<double>& vKnots, int32_t& knotType,
                                       QkTA<double>& weights) const {
  const surface* s = nullptr;
  const int32_t rc = CheckedRecord(s);
  if (rc != 1000) return rc;
  // Knots are split back into distinct values and multiplicities, the form CreateCanonical takes.
  if (!SplitKnots(s->U, s->n + s->p + 2, uKnots, &uMultiplicities) ||
      !SplitKnots(s->V, s->m + s->q + 2, vKnots, &vMultiplicities))
    return QKG_FAIL(1002, "no memory for the knots");
  const bool rational = U_issurr(s) != 0;
  // Points are emitted u outer, v inner, matching the order CreateCanonical reads. weights stays
  // empty for a non-rational record.
  points.ReSet();
  weights.ReSet();
  for (int32_t i = 0; i <= s->n; ++i)
    for (int32_t j = 0; j <= s->m; ++j) {
      double x, y, z, w;
      A_extcpc(&s->P[i][j], &x, &y, &z, &w);
      points.Add(QkVector3d(x, y, z));
      if (rational) weights.Add(w);
    }
  uDegree = static_cast<uint32_t>(s->p);
  vDegree = static_cast<uint32_t>(s->q);
  uCount = static_cast<uint32_t>(s->n + 1);
  vCount = static_cast<uint32_t>(s->m + 1);
  // form and knotType are always reported as 0.
  form = 0;
  knotType = 0;
  return 1000;
}

int32_t QkBSplineSurface::CreateBilinearSurface(const QkContext& context, const QkVector3d& p00,
                                                const QkVector3d& p01, const QkVector3d& p10,
                                                const QkVector3d& p11,
                                                QkBSplineSurface*& surface) {
  // In the names, the first digit is the u index and the second the v index: with index j + nv·i,
  // p01 is (u=0, v=1) and p10 is (u=1, v=0).
  QkTA<QkVector3d> points;
  points.Add(p00);
  points.Add(p01);
  points.Add(p10);
  points.Add(p11);
  for (uint32_t i = 0; i < 4; ++i)
    if (!qkg::Finite(points[i])) return QKG_FAIL(1001, "corner not finite");
  QkTA<uint32_t> mults;
  mults.Add(2);
  mults.Add(2);
  QkTA<double> knots;
  knots.Add(0.0);
  knots.Add(1.0);
  // Degree 1 with knots {0,0,1,1} in both directions gives a 2×2 net on [0,1]², without weights or
  // a domain.
  return CreateCanonical(context, 1, 1, points, 0, mults, mults, knots, knots, 0, nullptr,
                         nullptr, surface);
}
