// The NURBS surface, its text record, the typed surface readers and the evaluation beyond the
// rectangle.
#include "ZvGexaNurbsSurface.h"

#include <cmath>

#include "ZvGexaRecordText.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"
#include "ZvStdVector.h"

namespace {

// Record tag written by WriteSurface; the record reader matches it to pick this type, and
// UnSerializeSurfaceFields reads what follows it.
const char kTag[] = "ZvGexaSURFACE";
// Passed to U_surchk as the label of the reading call.
const char kReaderLabel[] = "ZvGexaSURFACE::UnSerialize";
constexpr int32_t kMaxDegree = 25;
// How far outside the domain SnapOne still pulls a parameter onto the domain's end.
constexpr double kSnap = 0.001;
// Used as both the u and the v tolerance of the projection in DropPoint.
constexpr double kDropTolerance = 0.001;
// The knots at the clamped ends move this far out for the zero-degree basis functions.
constexpr double kLaxDistance = 10000;
// A knot span shorter than this counts as zero in the basis recursion. A repeated knot then gives
// a zero term rather than a division by zero.
constexpr double kTinyKnotSpan = 1e-10;
// A net of this many poles or more could not be held in one block of any stack.
constexpr uint64_t kMaxNetPoles = 0x7FFFFFFFu;

// The side flag and the snapped value of one parameter against [lo, hi].
short SnapOne(double lo, double hi, double& t) {
  // Example on [0, 1]: t = -0.0005 becomes 0, while t = -0.002 is left as it is. The upper end
  // works the same way on the next line.
  if (t > lo - kSnap && t < lo) t = lo;
  if (t > hi && t < hi + kSnap) t = hi;
  // The flag is 1 for a parameter below the middle of the domain and 2 from the middle up. It is
  // passed to the library as the side to evaluate from.
  return t < (lo + hi) / 2 ? 1 : 2;
}

// Writes the tag and header line, then each pole on its own line in the order i outer, j inner,
// then the knots. A fourth number, the weight, is written only when U_issurr reports a rational
// record.
ZvResultCode WriteSurface(ZvGexaRecordWriter& writer, const surface* record) {
  ZvSurfaceNet net;
  ZV_CHECK(ZvBreakUpSurface(record, net));
  const bool rational = U_issurr(record) == 1;
  ZV_CHECK(writer.Tag(kTag));
  ZV_CHECK(writer.Int(net.n));
  ZV_CHECK(writer.Int(net.m));
  ZV_CHECK(writer.Int(net.p));
  ZV_CHECK(writer.Int(net.q));
  ZV_CHECK(writer.Int(rational ? 1 : 0));
  ZV_CHECK(writer.EndLine());
  for (int32_t i = 0; i <= net.n; ++i)
    for (int32_t j = 0; j <= net.m; ++j) {
      double x = 0, y = 0, z = 0, w = 0;
      A_extcpc(&net.P[i][j], &x, &y, &z, &w);
      ZV_CHECK(writer.NurbsReal(x));
      ZV_CHECK(writer.NurbsReal(y));
      ZV_CHECK(writer.NurbsReal(z));
      if (rational) ZV_CHECK(writer.NurbsReal(w));
      ZV_CHECK(writer.EndLine());
    }
  // The reader takes n + p + 2 u knots and m + q + 2 v knots. The text reads back only when net.r
  // and net.t are the last knot indices n + p + 1 and m + q + 1.
  const struct {
    const double* knots;
    int32_t last;
  } vectors[] = {{net.U, net.r}, {net.V, net.t}};
  for (const auto& vector : vectors)
    for (int32_t i = 0; i <= vector.last; ++i) {
      ZV_CHECK(writer.NurbsReal(vector.knots[i]));
      ZV_CHECK(writer.EndLine());
    }
  return ZV_OK;
}

// `count` reals read one after another onto the end of `values`.
ZvResultCode ReadKnots(ZvGexaRecordReader& fields, int64_t count, ZvStdVector<double>& values) {
  for (int64_t i = 0; i < count; ++i) {
    double t = 0;
    ZV_CHECK(fields.NurbsReal(t));
    values.push_back(t);
    // A failed push_back shows only in the vector's state, so the state is checked after each
    // element.
    if (values.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

}  // namespace

// ---- ZvGexaSURFACE ---------------------------------------------------------------------------

ZvGexaObject* ZvGexaSURFACE::MakeEmptyForReading(stacks* stack) {
  // No record yet; UnSerialize fills it on the stack given here.
  return new ZvGexaSURFACE(nullptr, stack);
}

ZvResultCode ZvGexaSURFACE::Transform(const rmatrix* matrix) {
  ZV_CHECK(ZvNurbsResult(N_surtra(m_record, matrix)));
  return ZV_OK;
}

ZvResultCode ZvGexaSURFACE::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(::Serialize(m_record, output));
  return ZV_OK;
}

// The stack argument is ignored: the new record goes on the stack bound at construction.
ZvResultCode ZvGexaSURFACE::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  // Without a stack there is nowhere to keep the record.
  if (!m_stack) ZV_FAIL_WITH(ZV_FAIL);
  surface* record = nullptr;
  ZV_CHECK(UnSerializeSurfaceFields(reader, m_stack, record));
  // The record is replaced only after the whole read succeeds, so a failed read keeps the old one.
  m_record = record;
  return ZV_OK;
}

ZvResultCode ZvGexaSURFACE::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "NURBS surface"));
  return ZV_OK;
}

ZvResultCode ZvGexaSURFACE::MakeCopy(ZvGexaSurface*& copy) const {
  surface* record = nullptr;
  // An empty record is made on the same stack and U_surcop fills it. The copy therefore lives only
  // as long as this surface's stack.
  ZV_CHECK(MakeRawSurface(m_stack, record));
  ZV_CHECK(ZvNurbsResult(U_surcop(m_record, record, m_stack)));
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(new ZvGexaSURFACE(record, m_stack), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaSURFACE::GetParameterRange(double& umin, double& umax, double& vmin,
                                              double& vmax) const {
  // Any nonzero status from U_surpar becomes ZV_FAIL.
  if (U_surpar(m_record, &umin, &umax, &vmin, &vmax) != 0) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaSURFACE::Snap(double& u, double& v, short& uSide, short& vSide) const {
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  ZV_CHECK(GetParameterRange(umin, umax, vmin, vmax));
  // The parameters are snapped in place, and each side flag comes from the snapped value.
  uSide = SnapOne(umin, umax, u);
  vSide = SnapOne(vmin, vmax, v);
  return ZV_OK;
}

ZvResultCode ZvGexaSURFACE::Evaluate(double u, double v, point& p) const {
  short uSide = 1, vSide = 1;
  // u and v are local copies, so the caller's values are not moved by the snap.
  ZV_CHECK(Snap(u, v, uSide, vSide));
  point at;
  ZV_CHECK(ZvNurbsResult(N_surevn(m_record, u, v, uSide, vSide, &at)));
  p = at;
  return ZV_OK;
}

ZvResultCode ZvGexaSURFACE::EvaluateDeriv(double u, double v, point& su, point& sv,
                                          point& suv) const {
  short uSide = 1, vSide = 1;
  ZV_CHECK(Snap(u, v, uSide, vSide));
  // The derivative array lives on a stack local to this call. It is released when the call
  // returns, after the three vectors have been copied out.
  ZvGexaStack stack;
  // Entries d[0..1][0..1] are read below: d[1][0] is the u derivative, d[0][1] the v derivative,
  // d[1][1] the mixed one.
  point** d = S_getp2d(1, 1, stack());
  if (!d) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(ZvNurbsResult(N_surder(m_record, u, v, uSide, vSide, 0, 1, 1, d)));
  su = d[1][0];
  sv = d[0][1];
  suv = d[1][1];
  return ZV_OK;
}

ZvResultCode ZvGexaSURFACE::DropPoint(const point& p, double& u, double& v) const {
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  ZV_CHECK(GetParameterRange(umin, umax, vmin, vmax));
  double du = 0, dv = 0;
  point nearest;
  // The projection starts from the middle of the parameter rectangle; the nearest point it returns
  // is not used.
  ZV_CHECK(ZvNurbsResult(N_gprsin(m_record, &p, (umin + umax) / 2, (vmin + vmax) / 2,
                                  kDropTolerance, kDropTolerance, &du, &dv, &nearest)));
  u = du;
  v = dv;
  return ZV_OK;
}

// The record is already NURBS, so this is an exact copy onto the caller's stack and tol plays no
// part.
ZvResultCode ZvGexaSURFACE::MakeNurbs(stacks* stack, double, surface*& record) const {
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  ZV_CHECK(ZvNurbsResult(U_surcop(m_record, made, stack)));
  record = made;
  return ZV_OK;
}

void ZvGexaSURFACE::CanOnlyEvaluateInParameterRange(bool& inU, bool& inV) const {
  // Evaluate only snaps parameters lying within 0.001 of the domain. Evaluation further out goes
  // through ExtendedEvaluate, not through Evaluate.
  inU = true;
  inV = true;
}

namespace {

// The sums of the extended evaluation: the weighted points (A) and weights (W), and with the
// derivatives of the basis in u, in v and in both.
struct ExtendedSums {
  // A/W is the surface point; the u, v and uv sums feed the quotient rule in
  // ExtendedEvaluateDeriv.
  point A{0, 0, 0}, Au{0, 0, 0}, Av{0, 0, 0}, Auv{0, 0, 0};
  double W = 0, Wu = 0, Wv = 0, Wuv = 0;
};

// Runs over the net once; the derivative sums only when asked.
ZvResultCode SumExtended(const surface* record, double u, double v, bool derivatives,
                         ExtendedSums& sums) {
  // New basis objects are built on each call, so their caches last for one (u, v) only. Every pole
  // is visited once.
  ZvSurfaceNet net;
  ZV_CHECK(ZvBreakUpSurface(record, net));
  // bu uses the pole count n and degree p of the u direction; bv uses m and q.
  ZvBasisFunctions bu(u, net.U, net.n, net.p);
  ZvBasisFunctions bv(v, net.V, net.m, net.q);
  for (int32_t i = 0; i <= net.n; ++i) {
    double nu = 0, dnu = 0;
    ZV_CHECK(bu.N(i, net.p, nu));
    if (derivatives) ZV_CHECK(bu.dN(i, net.p, dnu));
    for (int32_t j = 0; j <= net.m; ++j) {
      double nv = 0, dnv = 0;
      ZV_CHECK(bv.N(j, net.q, nv));
      if (derivatives) ZV_CHECK(bv.dN(j, net.q, dnv));
      double w = 0;
      point x;
      A_extwei(&net.P[i][j], &w);
      A_euclid(&net.P[i][j], &x);
      // c is N_i,p(u) N_j,q(v) w_ij. A adds c times the Euclidean point and W adds c, so A/W is
      // the rational point.
      const double c = nu * nv * w;
      A_updpoi(&sums.A, c, &x);
      sums.W += c;
      if (!derivatives) continue;
      // These are the product rule terms: the u derivative of N_i N_j is dN_i N_j, and the mixed
      // one is dN_i dN_j.
      const double cu = dnu * nv * w, cv = nu * dnv * w, cuv = dnu * dnv * w;
      A_updpoi(&sums.Au, cu, &x);
      A_updpoi(&sums.Av, cv, &x);
      A_updpoi(&sums.Auv, cuv, &x);
      sums.Wu += cu;
      sums.Wv += cv;
      sums.Wuv += cuv;
    }
  }
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaSURFACE::ExtendedEvaluate(double u, double v, point& p) const {
  ExtendedSums s;
  ZV_CHECK(SumExtended(m_record, u, v, false, s));
  // The rational point is the weighted sum divided by the sum of weights, coordinate by
  // coordinate.
  p = ZvMakePoint(s.A.x / s.W, s.A.y / s.W, s.A.z / s.W);
  return ZV_OK;
}

ZvResultCode ZvGexaSURFACE::ExtendedEvaluateDeriv(double u, double v, point& su, point& sv,
                                                  point& suv) const {
  ExtendedSums s;
  ZV_CHECK(SumExtended(m_record, u, v, true, s));
  // When every weight is 1 and the basis sums to 1, W is 1 and Wu, Wv and Wuv are 0. Then su is Au
  // and suv is Auv.
  const double W = s.W, W2 = W * W, W4 = W2 * W2;
  // Per coordinate: (A/W)_u, (A/W)_v and (A/W)_uv.
  auto first = [&](double a, double ad, double wd) { return (ad * W - a * wd) / W2; };
  // This is (A/W)_uv = [(Auv W + Au Wv - Av Wu - A Wuv) W² - 2 W Wv (Au W - A Wu)] / W⁴, the v
  // derivative of the first quotient.
  auto mixed = [&](double a, double au, double av, double auv) {
    return ((au * s.Wv + auv * W) * W2 - (a * s.Wuv + av * s.Wu) * W2 -
            2 * W * s.Wv * (au * W - a * s.Wu)) /
           W4;
  };
  su = ZvMakeVector(first(s.A.x, s.Au.x, s.Wu), first(s.A.y, s.Au.y, s.Wu),
                    first(s.A.z, s.Au.z, s.Wu));
  sv = ZvMakeVector(first(s.A.x, s.Av.x, s.Wv), first(s.A.y, s.Av.y, s.Wv),
                    first(s.A.z, s.Av.z, s.Wv));
  suv = ZvMakeVector(mixed(s.A.x, s.Au.x, s.Av.x, s.Auv.x), mixed(s.A.y, s.Au.y, s.Av.y, s.Auv.y),
                     mixed(s.A.z, s.Au.z, s.Av.z, s.Auv.z));
  return ZV_OK;
}

// ---- ZvBasisFunctions ------------------------------------------------------------------------

ZvBasisFunctions::ZvBasisFunctions(double t, double* knots, int n, int p)
    : m_t(t), m_knots(knots), m_n(n), m_p(p) {}

ZvBasisFunctions::~ZvBasisFunctions() {}

// Example: p = 2, n = 3 and knots 0 0 0 0.5 1 1 1 give lax knots -10000 ×3, 0.5, 10001 ×3. N(2, 0)
// then covers [-10000, 0.5), so t = -2 falls in the first span. N(3, 0) covers [0.5, 10001), so t
// = 1 falls in the last span.
double ZvBasisFunctions::lax_U(int i) const {
  if (i <= m_p) return m_knots[i] - kLaxDistance;
  if (i > m_n) return m_knots[i] + kLaxDistance;
  return m_knots[i];
}

double ZvBasisFunctions::Ratio(double a, double b) {
  // A zero-length span gives 0 rather than dividing by a near-zero width.
  return std::fabs(b) < kTinyKnotSpan ? 0 : a / b;
}

ZvResultCode ZvBasisFunctions::N(int i, int k, double& value) {
  if (k == 0) {
    // Only the zero-degree functions use the lax knots; the recursion below uses the real knots.
    value = lax_U(i) <= m_t && m_t < lax_U(i + 1) ? 1 : 0;
    return ZV_OK;
  }
  // Results are cached by (i, k) because neighbouring N(i, k) share the same lower-degree terms.
  // Degree 0 is cheap and is not cached.
  const ZvStdPair<int, int> key(i, k);
  if (const auto* cached = m_cache.find(key); cached != m_cache.end()) {
    value = cached->second;
    return ZV_OK;
  }
  double a = 0, b = 0;
  ZV_CHECK(N(i, k - 1, a));
  ZV_CHECK(N(i + 1, k - 1, b));
  const double* U = m_knots;
  // This is the Cox–de Boor recursion: N(i, k) = (t - U_i)/(U_i+k - U_i) N(i, k-1) + (U_i+k+1 -
  // t)/(U_i+k+1 - U_i+1) N(i+1, k-1).
  const double result = Ratio(m_t - U[i], U[i + k] - U[i]) * a +
                        Ratio(U[i + k + 1] - m_t, U[i + k + 1] - U[i + 1]) * b;
  m_cache[key] = result;
  // An insertion that failed for lack of memory shows only in the map's state.
  ZV_CHECK(m_cache.IsOkay());
  value = result;
  return ZV_OK;
}

ZvResultCode ZvBasisFunctions::dN(int i, int k, double& value) {
  if (k == 0) {
    value = 0;
    return ZV_OK;
  }
  double a = 0, b = 0;
  ZV_CHECK(N(i, k - 1, a));
  ZV_CHECK(N(i + 1, k - 1, b));
  const double* U = m_knots;
  const double left = U[i + k] - U[i];
  const double right = U[i + k + 1] - U[i + 1];
  // This is the derivative formula k N(i, k-1)/(U_i+k - U_i) - k N(i+1, k-1)/(U_i+k+1 - U_i+1),
  // with a zero span giving a zero term. dN is not cached itself but reuses N's cache.
  value = (std::fabs(left) < kTinyKnotSpan ? 0 : k * a / left) -
          (std::fabs(right) < kTinyKnotSpan ? 0 : k * b / right);
  return ZV_OK;
}

// ---- Text records and typed readers ----------------------------------------------------------

ZvResultCode Serialize(const surface* record, ZvLowLevelAsciiOutput& output) {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(WriteSurface(writer, record));
  return ZV_OK;
}

ZvResultCode Serialize(const surface* record, const ZvStdString& fileName) {
  // The file handling is left to ZvGexaWriteFile, which hands its output to the stream writer.
  ZV_CHECK(ZvGexaWriteFile(fileName, [record](ZvLowLevelAsciiOutput& output) {
    return Serialize(record, output);
  }));
  return ZV_OK;
}

ZvResultCode UnSerializeSurfaceFields(ZvLowLevelAsciiReader& reader, stacks* stack,
                                      surface*& record) {
  ZvGexaRecordReader fields(reader);
  int32_t n = 0, m = 0, p = 0, q = 0, rational = 0;
  ZV_CHECK(fields.Int(n));
  ZV_CHECK(fields.Int(m));
  ZV_CHECK(fields.Int(p));
  ZV_CHECK(fields.Int(q));
  ZV_CHECK(fields.Int(rational));
  // The degrees are checked as read (16 bits would cut 65539 to 3), and the net must fit in
  // what one block can hold (which also keeps the knot counts within 32 bits).
  if (p < 1 || p > kMaxDegree || q < 1 || q > kMaxDegree || p > n || q > m ||
      (uint64_t(n) + 1) * (uint64_t(m) + 1) >= kMaxNetPoles)
    ZV_FAIL_WITH(ZV_FAIL);
  const bool isRational = rational == 1;

  // The net and the knots grow with what the text really holds; the record is sized after.
  ZvStdVector<cpoint> poles;
  // The check above keeps this count below 0x7FFFFFFF.
  const uint64_t count = (uint64_t(n) + 1) * (uint64_t(m) + 1);
  for (uint64_t k = 0; k < count; ++k) {
    // A non-rational text has no weight field, so each pole takes GX_NO_WEIGHT.
    double x = 0, y = 0, z = 0, w = GX_NO_WEIGHT;
    ZV_CHECK(fields.NurbsReal(x));
    ZV_CHECK(fields.NurbsReal(y));
    ZV_CHECK(fields.NurbsReal(z));
    if (isRational) ZV_CHECK(fields.NurbsReal(w));
    cpoint c;
    A_getcpt(x, y, z, w, &c);
    poles.push_back(c);
    if (poles.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZvStdVector<double> uKnots, vKnots;
  ZV_CHECK(ReadKnots(fields, int64_t(n) + p + 2, uKnots));
  ZV_CHECK(ReadKnots(fields, int64_t(m) + q + 2, vKnots));
  // Both knot vectors are fully read and checked before any record is made on the stack.
  ZV_CHECK(ZvGexaCheckKnotsRise(uKnots.begin(), int64_t(uKnots.size())));
  ZV_CHECK(ZvGexaCheckKnotsRise(vKnots.begin(), int64_t(vKnots.size())));

  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  // The record is sized only here, after the text has proved it holds all the numbers the header
  // announced.
  ZV_CHECK(ZvNurbsResult(U_surchk(made, n, m, p, q, n + p + 1, m + q + 1, kReaderLabel, stack)));
  ZvSurfaceNet net;
  ZV_CHECK(ZvBreakUpSurface(made, net));
  const cpoint* next = poles.begin();
  for (int32_t i = 0; i <= n; ++i)
    for (int32_t j = 0; j <= m; ++j) net.P[i][j] = *next++;
  // uKnots holds n + p + 2 values, the indices 0 to net.r when net.r is n + p + 1.
  for (int32_t i = 0; i <= net.r; ++i) net.U[i] = uKnots[uint32_t(i)];
  for (int32_t i = 0; i <= net.t; ++i) net.V[i] = vKnots[uint32_t(i)];
  // `record` is written only after every step has succeeded.
  record = made;
  return ZV_OK;
}

ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaSurface>& holder) {
  ZvStdAutoPtr<ZvGexaObject> read;
  // Only an object whose major type is surface comes back here, so the downcast on the next line
  // is sound.
  ZV_CHECK(ZvGexaReadObjectOfMajorType(reader, stack, kZvGexaMajorSurface, read));
  holder.reset(static_cast<ZvGexaSurface*>(read.release()));
  return ZV_OK;
}

ZvResultCode UnSerialize(const ZvStdString& fileName, stacks* stack,
                         ZvStdAutoPtr<ZvGexaSurface>& holder) {
  ZV_CHECK(ZvGexaReadFile(fileName, [&](ZvLowLevelAsciiReader& reader) {
    return UnSerialize(reader, stack, holder);
  }));
  return ZV_OK;
}
