// The drop of a curve into the parameters of a plane or a surface of revolution, in closed form.
// On a plane the curve's feet are an affine image of it: its own poles mapped, weights kept. On a
// surface of revolution the lines and circles that faces are bounded by (circles about the axis,
// meridians, straight generators) have feet that run along one parameter line, and along it the
// foot's parameter is a linear fraction of the curve's between the knots of either (two rational
// quadratic parameterisations of one circle differ by such a map): the UV curve is rational of
// degree 1, exact; an ellipse on a cylinder is that fraction in the angle times its own quadratic
// along the axis. Where a curve's arcs or the surface's make several spans, they are joined with
// their derivatives in common (the feet are smooth there), or the fit takes over. Any other
// curve, and one whose feet leave the form's reach, are left to the fit. The feet are the closed
// form's polished on the record, the seam crossings found as the fit finds them, and what is made
// is checked against the feet before it is answered.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QkSearchSupport.h"
#include "QkSurfaceForm.h"
#include "qk/QkContext.h"

namespace {

// The curve's distinct knots strictly inside (a, b).
std::vector<double> InnerKnots(const QkTA<double>& knots, double a, double b) {
  std::vector<double> out;
  const double eps = 1e-12 * (b - a);
  for (uint32_t i = 0; i < knots.GetSize(); ++i)
    if (knots[i] > a + eps && knots[i] < b - eps) out.push_back(knots[i]);
  return out;
}

// A rational Bezier curve in the plane over [0, 1]: Euclidean poles and their weights.
struct Bezier {
  static constexpr int kMost = 4;  // the highest degree held
  int degree = 1;
  QkVector2d P[kMost + 1];
  double w[kMost + 1] = {1, 1, 1, 1, 1};
  QkVector2d At(double s) const {
    // Bernstein sums of the homogeneous poles.
    double b[kMost + 1] = {1, 0, 0, 0, 0};
    for (int d = 1; d <= degree; ++d) {
      for (int k = d; k > 0; --k) b[k] = b[k] * (1.0 - s) + b[k - 1] * s;
      b[0] *= 1.0 - s;
    }
    double x = 0, y = 0, W = 0;
    for (int k = 0; k <= degree; ++k) {
      x += b[k] * w[k] * P[k].x;
      y += b[k] * w[k] * P[k].y;
      W += b[k] * w[k];
    }
    return QkVector2d(x / W, y / W);
  }
};

// The spans as linear fractions from the ends to the ends, each span's weight ratio from the foot
// at its middle along the coordinate that moves most (in the box's widths).
template <class Local>
bool LinearSpans(const std::vector<double>& breaks, const std::vector<QkVector2d>& ends,
                 const QkVector2d& width, Local local, std::vector<Bezier>& spans) {
  spans.assign(breaks.size() - 1, Bezier());
  for (size_t i = 0; i + 1 < breaks.size(); ++i) {
    QkVector2d m;
    if (!local(0.5 * (breaks[i] + breaks[i + 1]), m)) return false;
    const QkVector2d d = ends[i + 1] - ends[i];
    const bool alongU = std::fabs(d.x) / width.x >= std::fabs(d.y) / width.y;
    const double p0 = alongU ? ends[i].x : ends[i].y, p1 = alongU ? ends[i + 1].x : ends[i + 1].y;
    const double pm = alongU ? m.x : m.y;
    if (!(std::fabs(p1 - p0) > 1e-12 * (alongU ? width.x : width.y))) return false;
    double r = (pm - p0) / (p1 - pm);
    if (!(r > 0.0) || !std::isfinite(r)) return false;
    if (std::fabs(r - 1.0) <= 1e-12) r = 1.0;
    Bezier& b = spans[i];
    b.degree = 1;
    b.P[0] = ends[i];
    b.P[1] = ends[i + 1];
    b.w[1] = r;
  }
  return true;
}

// On a cylinder (a straight generator at one distance from the axis), a conic of the curve's
// record: its projection across the axis is the cylinder's circle, a rational quadratic like the
// surface's own rows, so the angle's parameter is a linear fraction of the curve's within a span;
// the place along the axis is an affine map of the conic's point, a rational quadratic with the
// conic's own weights. Their product over a common denominator is a rational cubic.
template <class Local>
bool CylinderSpans(const qkform::Form& form, const QkCurve& c, const std::vector<double>& breaks,
                   const std::vector<QkVector2d>& ends, Local local, std::vector<Bezier>& spans) {
  if (form.shape != qkform::Form::kRevolution || form.kind != qkform::Form::kLine ||
      form.rho.empty() || !c.IsKindOf(14033) || c.GetDegree() != 2)
    return false;
  for (double rho : form.rho)
    if (!(std::fabs(rho - form.rho[0]) <= 1e-12 * form.size)) return false;
  const curve* src = static_cast<const QkBSplineCurve&>(c).GetGwNurbPointer();
  if (!src) return false;
  const int A = form.angleDir, G = 1 - form.angleDir;  // the angle's coordinate and the axis's
  auto coord = [](const QkVector2d& v, int k) { return k == 0 ? v.x : v.y; };
  const double size = std::fmax(form.size, 1e-300);
  spans.assign(breaks.size() - 1, Bezier());
  for (size_t i = 0; i + 1 < breaks.size(); ++i) {
    qkg::WorkStack work;
    curve cut;
    U_inicur(&cut);
    if (N_toocsg(src, breaks[i], breaks[i + 1], &cut, work.get(), work.get()) != 0 || cut.p != 2 ||
        cut.n != 2) {
      E_clrerr();
      return false;
    }
    QkVector2d m;
    if (!local(0.5 * (breaks[i] + breaks[i + 1]), m)) return false;
    const double a0 = coord(ends[i], A), a1 = coord(ends[i + 1], A), am = coord(m, A);
    if (!(std::fabs(a1 - a0) > 0.0)) return false;
    const double r = (am - a0) / (a1 - am);
    if (!(r > 0.0) || !std::isfinite(r)) return false;
    // Heights along the axis of the conic's poles and ends, and the axis coordinate's affine map.
    double h[3], om[3];
    for (int k = 0; k < 3; ++k) {
      const cpoint& q = cut.P[k];
      h[k] = (QkVector3d(q.x, q.y, q.z == GX_NO_Z ? 0.0 : q.z) - form.origin).Dot(form.z);
      om[k] = q.w == GX_NO_WEIGHT ? 1.0 : q.w;
      if (!(om[k] > 0.0)) return false;
    }
    QkVector3d pa, pb;
    if (c.EvaluatePoint(breaks[i], pa) != 1000 || c.EvaluatePoint(breaks[i + 1], pb) != 1000)
      return false;
    const double ha = (pa - form.origin).Dot(form.z), hb = (pb - form.origin).Dot(form.z);
    const double ga = coord(ends[i], G), gb = coord(ends[i + 1], G);
    double g[3];
    for (int k = 0; k < 3; ++k) {
      if (std::fabs(hb - ha) <= 1e-12 * size)
        g[k] = ga;
      else
        g[k] = ga + (h[k] - ha) * (gb - ga) / (hb - ha);
    }
    // The product of the quadratic (poles g, weights om) and the linear fraction (a0, a1; 1, r).
    static const double C2[3] = {1, 2, 1}, C3[4] = {1, 3, 3, 1};
    const double W[2] = {1.0, r}, a[2] = {a0, a1};
    Bezier& b = spans[i];
    b.degree = 3;
    for (int k = 0; k <= 3; ++k) {
      double D = 0, NA = 0, NG = 0;
      for (int j = 0; j <= 1; ++j) {
        const int q = k - j;
        if (q < 0 || q > 2) continue;
        const double f = C2[q] / C3[k] * om[q] * W[j];
        D += f;
        NA += f * a[j];
        NG += f * g[q];
      }
      b.w[k] = D;
      const double x = NA / D, y = NG / D;
      b.P[k] = A == 0 ? QkVector2d(x, y) : QkVector2d(y, x);
    }
  }
  return true;
}

// Whether the linear fractions run on at one speed: every weight ratio 1 and every break's foot
// where the straight line from the first to the last puts it (to 1e-12 of the box).
bool Straight(const std::vector<double>& breaks, const std::vector<QkVector2d>& ends,
              const std::vector<Bezier>& spans, const QkVector2d& width) {
  for (const Bezier& b : spans)
    if (b.degree != 1 || b.w[1] != 1.0) return false;
  const double a = breaks.front(), b = breaks.back();
  for (size_t i = 1; i + 1 < breaks.size(); ++i) {
    const double f = (breaks[i] - a) / (b - a);
    const QkVector2d on = ends.front() * (1.0 - f) + ends.back() * f;
    if (!(std::fabs(on.x - ends[i].x) <= 1e-12 * width.x) ||
        !(std::fabs(on.y - ends[i].y) <= 1e-12 * width.y))
      return false;
  }
  return true;
}

// Spans joined with their homogeneous forms sharing value and first derivative at each break,
// one degree up: the first raised as it is, each after it times a linear factor (which leaves its
// points as they are) chosen so. Possible where the spans meet with one tangent and one speed, as
// the feet of a curve smooth there do; false where they do not (to 1e-12 of the poles' size), or
// where a weight would not be positive.
bool JoinSmoothly(const std::vector<double>& breaks, std::vector<Bezier>& spans) {
  struct H {
    double x = 0, y = 0, w = 0;
    H operator*(double f) const { return H{x * f, y * f, w * f}; }
    H operator+(const H& o) const { return H{x + o.x, y + o.y, w + o.w}; }
    H operator-(const H& o) const { return H{x - o.x, y - o.y, w - o.w}; }
  };
  const int d = spans.empty() ? 0 : spans[0].degree, D = d + 1;
  if (d < 1 || D > Bezier::kMost) return false;
  double size = 0.0;
  for (const Bezier& b : spans) {
    if (b.degree != d) return false;
    for (int i = 0; i <= d; ++i) size = std::fmax(size, std::fmax(std::fabs(b.P[i].x), std::fabs(b.P[i].y)));
  }
  std::vector<Bezier> out(spans.size());
  H last[Bezier::kMost + 1];  // the homogeneous poles of the span before
  for (size_t k = 0; k < spans.size(); ++k) {
    const Bezier& b = spans[k];
    H a[Bezier::kMost + 1];
    for (int i = 0; i <= d; ++i) a[i] = H{b.P[i].x * b.w[i], b.P[i].y * b.w[i], b.w[i]};
    double alpha = 1.0, gamma = 1.0;
    if (k > 0) {
      const double before = breaks[k] - breaks[k - 1], here = breaks[k + 1] - breaks[k];
      alpha = last[D].w / a[0].w;
      // The derivative: D (q1 - q0) / here = D (end - the pole before it) / before.
      const H q1 = last[D] + (last[D] - last[D - 1]) * (here / before);
      gamma = ((d + 1) * q1.w - d * alpha * a[1].w) / a[0].w;
      if (!(alpha > 0.0) || !(gamma > 0.0) || !std::isfinite(gamma)) return false;
      const H product = (a[1] * (alpha * d) + a[0] * gamma) * (1.0 / (d + 1));
      const double scale = std::fmax(q1.w, 1e-300);
      if (!(std::fabs(product.x / scale - q1.x / scale) <= 1e-12 * std::fmax(size, 1.0)) ||
          !(std::fabs(product.y / scale - q1.y / scale) <= 1e-12 * std::fmax(size, 1.0)))
        return false;  // not smooth here
    }
    // The product with the factor alpha (1 - s) + gamma s.
    H q[Bezier::kMost + 1];
    for (int i = 0; i <= D; ++i) {
      q[i] = H{};
      if (i <= d) q[i] = q[i] + a[i] * (alpha * (D - i) / D);
      if (i >= 1) q[i] = q[i] + a[i - 1] * (gamma * i / D);
    }
    Bezier& o = out[k];
    o.degree = D;
    for (int i = 0; i <= D; ++i) {
      if (!(q[i].w > 0.0)) return false;
      o.w[i] = q[i].w;
      o.P[i] = QkVector2d(q[i].x / q[i].w, q[i].y / q[i].w);
      last[i] = q[i];
    }
  }
  spans.swap(out);
  return true;
}

// A 2-D record of one span, or of spans joined with their derivatives in common (each break a
// knot of multiplicity one less than the degree; the pole at each break is then implied by its
// neighbours and left out). The weights are scaled to start at 1; polynomial when all are 1.
void MakeRecord(const std::vector<double>& breaks, const std::vector<Bezier>& spans,
                std::vector<double>& knots, std::vector<cpoint>& points, curve& rec) {
  const int D = spans.front().degree;
  knots.assign(D + 1, breaks.front());
  for (size_t i = 1; i + 1 < breaks.size(); ++i)
    for (int k = 0; k < D - 1; ++k) knots.push_back(breaks[i]);
  for (int k = 0; k <= D; ++k) knots.push_back(breaks.back());
  const double scale = 1.0 / spans.front().w[0];
  bool rational = false;
  points.clear();
  for (size_t k = 0; k < spans.size(); ++k) {
    const Bezier& b = spans[k];
    const int from = k == 0 ? 0 : 1, to = k + 1 == spans.size() ? D : D - 1;
    for (int i = from; i <= to; ++i) {
      points.push_back(cpoint{b.P[i].x, b.P[i].y, 0.0, b.w[i] * scale});
      rational = rational || points.back().w != 1.0;
    }
  }
  if (!rational)
    for (cpoint& q : points) q.w = GX_NO_WEIGHT;
  U_inicur(&rec);
  rec.n = static_cast<int32_t>(points.size()) - 1;
  rec.p = static_cast<int16_t>(D);
  rec.U = knots.data();
  rec.P = points.data();
}

}  // namespace

namespace qkform {

int32_t ExactDrop(const QkContext& context, const QkSurface& s, const Form& form,
                  const QkExtent2d& box, const QkCurve& c, const QkExtent1d& range,
                  double tolerance, double& distance, double& second,
                  std::vector<QkBSplineCurve*>& made) {
  made.clear();
  const QkVector2d lo = box.GetMin(), hi = box.GetMax(), width = box.GetSize();
  if (!(width.x > 0) || !(width.y > 0) || !(width.x < 1e19) || !(width.y < 1e19)) return 0;
  const double a = range.GetMin(), b = range.GetMax();
  if (!(b > a)) return 0;
  // Closed directions: a foot is unwrapped across their seams by whole widths.
  const bool closed[2] = {form.shape == Form::kRevolution && s.IsClosed(box, QK_U_PARAM, nullptr),
                          form.shape == Form::kRevolution && s.IsClosed(box, QK_V_PARAM, nullptr)};
  // The copy of the box that unwrapped parameters lie in (whole widths from it), and the
  // parameters brought back into the box itself.
  auto copyOf = [&](const QkVector2d& uv) {
    return std::make_pair(closed[0] ? std::floor((uv.x - lo.x) / width.x) : 0.0,
                          closed[1] ? std::floor((uv.y - lo.y) / width.y) : 0.0);
  };
  auto inBox = [&](const QkVector2d& uv) {
    const auto k = copyOf(uv);
    return QkVector2d(uv.x - k.first * width.x, uv.y - k.second * width.y);
  };
  // The foot of the curve's point at t, unwrapped nearest `near`, with its point on the surface;
  // false where the form gives none (on the axis, beyond its reach, outside an open side).
  // Unpolished, the form's own foot (to about 1e-12 of a turn: enough to tell a side).
  const double slackU = 1e-9 * width.x, slackV = 1e-9 * width.y;
  auto footAt = [&](double t, const QkVector2d& near, QkVector2d& uv, QkVector3d* p,
                    bool polish = true) {
    QkVector3d q;
    if (c.EvaluatePoint(t, q) != 1000 || !qkg::Finite(q)) return false;
    if (p) *p = q;
    double reach = HUGE_VAL;
    if (!Foot(form, q, inBox(near), uv, reach) || !(reach < 0.5)) return false;
    for (int d = 0; d < 2; ++d) {
      double& x = d == 0 ? uv.x : uv.y;
      const double n = d == 0 ? near.x : near.y;
      const double w = d == 0 ? width.x : width.y;
      if (closed[d]) {
        x += std::round((n - x) / w) * w;
      } else {
        const double l = d == 0 ? lo.x : lo.y, h = d == 0 ? hi.x : hi.y;
        const double slack = d == 0 ? slackU : slackV;
        if (x < l - slack || x > h + slack) return false;
        x = std::clamp(x, l, h);
      }
    }
    if (!qkg::Finite(uv)) return false;
    if (!polish) return true;
    // Polished on the record from there (a step or two of Newton): the form's angles round to
    // the size of the coordinates, far from the origin a hundred times the record's own foot.
    const QkVector2d in = inBox(uv);
    qks::Foot ft;
    ft.u = in.x;
    ft.v = in.y;
    qks::PolishOnSurface(s, box, q, ft);
    if (!std::isfinite(ft.u) || !std::isfinite(ft.v)) return false;
    uv.x = ft.u + (closed[0] ? std::round((uv.x - ft.u) / width.x) * width.x : 0.0);
    uv.y = ft.v + (closed[1] ? std::round((uv.y - ft.v) / width.y) * width.y : 0.0);
    return true;
  };
  auto surfaceAt = [&](const QkVector2d& uv, QkVector3d& p) {
    return s.EvaluatePoint(uv, p) == 1000 && qkg::Finite(p);
  };

  // The samples the fit would take: their feet give how far the curve lies off the surface.
  qks::Budget budget(qks::kSearchBudget);
  std::vector<double> ts;
  {
    const int32_t rc = qks::SpanSamples(c, range, 16, 64, ts, budget);
    if (rc == 1002) return rc;  // no memory: not a reason to fit instead
    if (rc != 1000 || ts.size() < 2) {
      E_clrerr();
      return 0;
    }
  }
  // The feet between the ends unpolished: they tell copies, jumps and sides of knot lines
  // apart; every foot a span is made from or checked against is polished.
  std::vector<QkVector2d> uvs(ts.size());
  double far = 0.0;
  for (size_t i = 0; i < ts.size(); ++i) {
    QkVector3d p, on;
    QkVector2d near = i > 0 ? uvs[i - 1] : box.Evaluate(0.5, 0.5);
    if (!footAt(ts[i], near, uvs[i], &p, i == 0 || i + 1 == ts.size())) return 0;
    if (i == 0) {
      // The first foot inside the box (on a seam its lower side, as a search orders it).
      uvs[0] = inBox(uvs[0]);
      if (closed[0] && uvs[0].x >= hi.x) uvs[0].x -= width.x;
      if (closed[1] && uvs[0].y >= hi.y) uvs[0].y -= width.y;
    } else if (std::fabs(uvs[i].x - uvs[i - 1].x) > 0.25 * width.x ||
               std::fabs(uvs[i].y - uvs[i - 1].y) > 0.25 * width.y) {
      return 0;  // a jump: through or past a pole, or feet that do not follow
    }
    if (!surfaceAt(inBox(uvs[i]), on)) return 0;
    far = std::fmax(far, on.DistanceBetween(p));
  }
  // A foot on a pole has no parameter along the pole's row.
  for (const QkVector2d& uv : uvs) {
    QkSurfParamType dir = QK_U_PARAM;
    if (s.IsSingularity(inBox(uv), dir)) return 0;
  }
  if (form.shape == Form::kPlane) {
    if (!c.IsKindOf(14033)) return 0;
    // The curve's poles over the range projected: its image in the plane's parameters.
    const curve* src = static_cast<const QkBSplineCurve&>(c).GetGwNurbPointer();
    qkg::WorkStack work;
    curve cut;
    U_inicur(&cut);
    if (!src || N_toocsg(src, a, b, &cut, work.get(), work.get()) != 0) {
      E_clrerr();
      return 0;
    }
    // The poles mapped into the plane's parameters (inside the box, or the fit takes over).
    auto project = [&](curve& rec) {
      for (int32_t i = 0; i <= rec.n; ++i) {
        QkVector2d uv;
        double reach = 0.0;
        const QkVector3d q(rec.P[i].x, rec.P[i].y, rec.P[i].z == GX_NO_Z ? 0.0 : rec.P[i].z);
        if (!Foot(form, q, uv, uv, reach) || uv.x < lo.x - slackU || uv.x > hi.x + slackU ||
            uv.y < lo.y - slackV || uv.y > hi.y + slackV)
          return false;
        rec.P[i].x = std::clamp(uv.x, lo.x, hi.x);
        rec.P[i].y = std::clamp(uv.y, lo.y, hi.y);
        rec.P[i].z = 0.0;
      }
      return true;
    };
    // Knots where the record claims only its values continuous (a circle's arcs): the curve is
    // smooth there all the same, and the UV curve says so (see the spans below), its arcs joined
    // one degree up.
    std::vector<double> joints;
    for (int32_t i = cut.p + 1; i <= cut.n; ++i) {
      int32_t mult = 1;
      while (i + mult <= cut.n && cut.U[i + mult] == cut.U[i]) ++mult;
      if (mult >= cut.p) joints.push_back(cut.U[i]);
      i += mult - 1;
    }
    std::vector<double> smoothKnots;
    std::vector<cpoint> smoothPoles;
    if (joints.empty()) {
      if (!project(cut)) return 0;
    } else {
      if (cut.p + 1 > Bezier::kMost) return 0;
      std::vector<double> at{a};
      at.insert(at.end(), joints.begin(), joints.end());
      at.push_back(b);
      std::vector<Bezier> arcs;
      for (size_t k = 0; k + 1 < at.size(); ++k) {
        curve piece;
        U_inicur(&piece);
        if (N_toocsg(src, at[k], at[k + 1], &piece, work.get(), work.get()) != 0 ||
            piece.n != piece.p || !project(piece)) {
          E_clrerr();
          return 0;
        }
        Bezier arc;
        arc.degree = piece.p;
        for (int i = 0; i <= piece.p; ++i) {
          arc.P[i] = QkVector2d(piece.P[i].x, piece.P[i].y);
          arc.w[i] = piece.P[i].w == GX_NO_WEIGHT ? 1.0 : piece.P[i].w;
        }
        arcs.push_back(arc);
      }
      if (!JoinSmoothly(at, arcs)) return 0;
      curve joined;
      MakeRecord(at, arcs, smoothKnots, smoothPoles, joined);
      cut = joined;  // the work stack's copy is left to the stack
    }
    const double ends[2] = {a, b};
    if (U_curkts(&cut, ends) != 0 || U_cur3t2(&cut) != 0) {
      E_clrerr();
      return 0;
    }
    QkBSplineCurve* uvCurve = nullptr;
    const int32_t rc = qkg::NewCurve(context, 2, &cut, uvCurve);
    if (rc != 1000) {
      if (rc == 1002) return rc;
      E_clrerr();
      return 0;
    }
    double worst = 0.0;
    for (int i = 0; i <= 32; ++i) {
      const double t = a + (b - a) * i / 32;
      QkVector3d uv, on, p;
      QkVector2d want;
      QkVector3d pw;
      if (uvCurve->EvaluatePoint(t, uv) != 1000 || !surfaceAt(QkVector2d(uv.x, uv.y), on) ||
          !footAt(t, QkVector2d(uv.x, uv.y), want, &p) || !surfaceAt(want, pw) ||
          !(pw.DistanceBetween(on) <= 1e-2 * tolerance)) {
        E_clrerr();
        delete uvCurve;
        return 0;
      }
      worst = std::fmax(worst, on.DistanceBetween(p));
    }
    made.push_back(uvCurve);
    distance = far;
    second = worst;
    return 1000;
  }
  // The unwrapped feet between samples, each polished from the samples' line.
  auto unwrappedAt = [&](double t, QkVector2d& uv, bool polish) {
    const size_t j = static_cast<size_t>(std::lower_bound(ts.begin(), ts.end(), t) - ts.begin());
    QkVector2d near = uvs[std::min(j, ts.size() - 1)];
    if (j > 0 && j < ts.size() && ts[j] > ts[j - 1]) {
      const double w = (t - ts[j - 1]) / (ts[j] - ts[j - 1]);
      near = uvs[j - 1] * (1.0 - w) + uvs[j] * w;
    }
    return footAt(t, near, uv, nullptr, polish);
  };

  // Pieces between seam crossings: where the unwrapped feet pass from one copy of the box to the
  // next. A sample on a seam belongs to its neighbour's copy.
  auto onSeam = [&](double x, int d) {
    if (!closed[d]) return false;
    const double l = d == 0 ? lo.x : lo.y, w = d == 0 ? width.x : width.y;
    const double f = (x - l) / w - std::floor((x - l) / w);
    return f <= 1e-9 || f >= 1.0 - 1e-9;
  };
  std::vector<std::pair<double, double>> copies(ts.size());
  std::vector<std::pair<bool, bool>> seams(ts.size());
  for (size_t i = 0; i < ts.size(); ++i) {
    copies[i] = copyOf(uvs[i]);
    seams[i] = std::make_pair(onSeam(uvs[i].x, 0), onSeam(uvs[i].y, 1));
  }
  qks::JoinSeamCopies(seams, copies);
  struct Piece {
    double a, b;
    std::pair<double, double> copy;
    // A start or end on a seam: its direction (-1 none) and its value there in the piece's copy.
    int startSeam = -1, endSeam = -1;
    double startValue = 0.0, endValue = 0.0;
  };
  std::vector<Piece> pieces;
  {
    size_t start = 0;
    double from = ts[0];
    int startSeam = -1;
    double startValue = 0.0;
    for (size_t i = 1; i < ts.size(); ++i) {
      if (copies[i] == copies[start]) continue;
      // The crossing: where the unwrapped foot reaches the seam between the two copies.
      const int d = copies[i].first != copies[start].first ? 0 : 1;
      if (copies[i].first != copies[start].first && copies[i].second != copies[start].second)
        return 0;  // across both seams at once
      const double k0 = d == 0 ? copies[start].first : copies[start].second;
      const double k1 = d == 0 ? copies[i].first : copies[i].second;
      if (std::fabs(k1 - k0) != 1.0) return 0;
      // Where the foot polished inside the one copy is no longer nearer than inside the other
      // (as near to the seam as the distances can tell), as the fit finds it.
      const double tb = qks::SeamCrossing(s, box, c, ts[i - 1], ts[i], uvs[i - 1],
                                          QkVector2d(copies[i - 1].first, copies[i - 1].second),
                                          uvs[i], QkVector2d(copies[i].first, copies[i].second));
      const double low = d == 0 ? lo.x : lo.y, high = d == 0 ? hi.x : hi.y;
      Piece done{from, tb, copies[start]};
      done.startSeam = startSeam;
      done.startValue = startValue;
      done.endSeam = d;
      done.endValue = k1 > k0 ? high : low;
      pieces.push_back(done);
      startSeam = d;
      startValue = k1 > k0 ? low : high;
      from = tb;
      start = i;
    }
    Piece last{from, ts.back(), copies[start]};
    last.startSeam = startSeam;
    last.startValue = startValue;
    pieces.push_back(last);
  }

  // The surface's knot lines in each direction (a foot's map changes form across them) and the
  // curve's knots.
  std::vector<double> lines[2];
  for (int d = 0; d < 2; ++d) {
    QkTA<double> knots;
    const int32_t rc = s.GetKnots(d == 0 ? QK_U_PARAM : QK_V_PARAM, knots, nullptr);
    if (rc == 1002) return rc;
    if (rc != 1000) {
      E_clrerr();
      return 0;
    }
    lines[d] = InnerKnots(knots, d == 0 ? lo.x : lo.y, d == 0 ? hi.x : hi.y);
  }
  std::vector<double> curveKnots;
  {
    QkTA<double> knots;
    const int32_t rc = c.GetKnots(knots, nullptr);
    if (rc == 1002) return rc;
    if (rc != 1000) {
      E_clrerr();
      return 0;
    }
    curveKnots = InnerKnots(knots, a, b);
  }

  // Exact means to the rounding of the surface's size, whatever the tolerance.
  const double check = std::fmin(1e-2 * tolerance, 1e-12 * std::fmax(form.size, 1e-300));
  std::vector<std::vector<double>> allBreaks;
  std::vector<std::vector<Bezier>> allSpans;
  for (const Piece& piece : pieces) {
    if (!(piece.b > piece.a)) continue;
    const QkVector2d shift(piece.copy.first * width.x, piece.copy.second * width.y);
    // The piece's foot at t in the box; `toLocal` brings an unwrapped foot there.
    auto toLocal = [&](QkVector2d& uv) {
      uv = uv - shift;
      uv.x = std::clamp(uv.x, lo.x, hi.x);
      uv.y = std::clamp(uv.y, lo.y, hi.y);
    };
    auto local = [&](double t, QkVector2d& uv, bool polish = true) {
      if (!unwrappedAt(t, uv, polish)) return false;
      toLocal(uv);
      return true;
    };
    std::vector<double> breaks{piece.a};
    for (double t : curveKnots)
      if (t > piece.a && t < piece.b) breaks.push_back(t);
    // Where the feet cross a knot line of the surface, by bisection between the samples (whose
    // feet are known) on the form's own feet: which side of the line a foot lies on needs no
    // polish, and the spans' ends at the breaks are polished below.
    std::vector<double> at{piece.a};
    std::vector<QkVector2d> atUV(1);
    if (!local(piece.a, atUV[0])) return 0;
    for (size_t i = 0; i < ts.size(); ++i)
      if (ts[i] > piece.a && ts[i] < piece.b) {
        at.push_back(ts[i]);
        atUV.push_back(uvs[i]);
        toLocal(atUV.back());
      }
    at.push_back(piece.b);
    atUV.emplace_back();
    if (!local(piece.b, atUV.back())) return 0;
    for (int d = 0; d < 2; ++d)
      for (double line : lines[d]) {
        // The samples' feet are the form's own, to about 1e-12 of a turn: nearer the line than
        // a billionth of the width is on it.
        const double noise = 1e-9 * (d == 0 ? width.x : width.y);
        for (size_t i = 1; i < at.size(); ++i) {
          const double xa = (d == 0 ? atUV[i - 1].x : atUV[i - 1].y) - line;
          const double xb = (d == 0 ? atUV[i].x : atUV[i].y) - line;
          // A sample on the line itself (a span's middle) breaks there when its neighbours lie
          // on either side.
          if (std::fabs(xb) <= noise && i + 1 < at.size()) {
            const double xc = (d == 0 ? atUV[i + 1].x : atUV[i + 1].y) - line;
            if (xa * xc < 0.0 && std::fabs(xa) > noise && std::fabs(xc) > noise) breaks.push_back(at[i]);
          }
          if (!(xa * xb < 0.0) || std::fabs(xa) <= noise || std::fabs(xb) <= noise) continue;
          double ta = at[i - 1], tb = at[i];
          for (int it = 0; it < 60 && tb - ta > 1e-15 * std::fmax(1.0, std::fabs(ta)); ++it) {
            const double tm = 0.5 * (ta + tb);
            QkVector2d m;
            if (!local(tm, m, false)) return 0;
            if (((d == 0 ? m.x : m.y) - line) * xa > 0.0)
              ta = tm;
            else
              tb = tm;
          }
          breaks.push_back(0.5 * (ta + tb));
        }
      }
    breaks.push_back(piece.b);
    std::sort(breaks.begin(), breaks.end());
    {
      std::vector<double> kept{breaks.front()};
      const double eps = 1e-12 * (piece.b - piece.a);
      for (size_t i = 1; i < breaks.size(); ++i)
        if (breaks[i] > kept.back() + eps) kept.push_back(breaks[i]);
      kept.back() = piece.b;
      breaks.swap(kept);
    }
    // Each span between the breaks as a rational Bezier curve: first a linear fraction along the
    // coordinate that moves (a circle about the axis, a generator), else, on a cylinder, a conic
    // (an ellipse where two tubes meet) as its angle's linear fraction times its own quadratic
    // along the axis, a cubic.
    std::vector<QkVector2d> ends(breaks.size());
    for (size_t i = 0; i < breaks.size(); ++i)
      if (!local(breaks[i], ends[i])) return 0;
    // Ends at a seam crossing lie on the seam (the feet there only to their rounding).
    if (piece.startSeam >= 0) (piece.startSeam == 0 ? ends.front().x : ends.front().y) = piece.startValue;
    if (piece.endSeam >= 0) (piece.endSeam == 0 ? ends.back().x : ends.back().y) = piece.endValue;
    std::vector<Bezier> spans;
    // The spans against the feet at 7 points inside every span between the breaks; `across`
    // with one span running across them all.
    auto verified = [&](bool across = false) {
      const double a0 = breaks.front(), a1 = breaks.back();
      for (size_t i = 0; i + 1 < breaks.size(); ++i)
        for (int j = 1; j < 8; ++j) {
          const double sl = j / 8.0, t = breaks[i] + (breaks[i + 1] - breaks[i]) * sl;
          const QkVector2d candidate = across ? spans[0].At((t - a0) / (a1 - a0)) : spans[i].At(sl);
          QkVector2d want;
          QkVector3d pw, pc;
          if (!local(t, want) || !surfaceAt(want, pw) || !surfaceAt(candidate, pc) ||
              !(pw.DistanceBetween(pc) <= check))
            return false;
        }
      return true;
    };
    // The poles kept in the box (the products above can round past a seam by an ulp).
    auto inside = [&]() {
      for (Bezier& b : spans)
        for (int k = 0; k <= b.degree; ++k) {
          b.P[k].x = std::clamp(b.P[k].x, lo.x, hi.x);
          b.P[k].y = std::clamp(b.P[k].y, lo.y, hi.y);
        }
      return true;
    };
    if (breaks.size() == 2) {
      if (!(LinearSpans(breaks, ends, width, local, spans) && inside() && verified()) &&
          !(CylinderSpans(form, c, breaks, ends, local, spans) && inside() && verified()))
        return 0;
    } else {
      // Several spans: the curve's feet are smooth across the breaks, and the UV curve must say
      // so in its knots. Spans joined with only their values in common (a knot of full
      // multiplicity) are what OCCT's checks of an edge recast first, with results that vary from
      // run to run. Linear fractions that run on at one speed are one straight span; others,
      // and a cylinder's conics, are joined one degree up, sharing their derivative at each
      // break (a knot of multiplicity one less than the degree).
      const bool linear = LinearSpans(breaks, ends, width, local, spans);
      if (linear && Straight(breaks, ends, spans, width)) {
        Bezier one;
        one.P[0] = ends.front();
        one.P[1] = ends.back();
        spans.assign(1, one);
        if (!verified(true)) return 0;
        breaks = {breaks.front(), breaks.back()};
      } else if (!(linear && JoinSmoothly(breaks, spans) && inside() && verified()) &&
                 !(CylinderSpans(form, c, breaks, ends, local, spans) &&
                   JoinSmoothly(breaks, spans) && inside() && verified())) {
        return 0;
      }
    }
    allBreaks.push_back(std::move(breaks));
    allSpans.push_back(std::move(spans));
  }
  if (allBreaks.empty()) return 0;

  // The curves, and how far each lifted back lies from the curve.
  double worst = 0.0;
  auto cleanup = [&]() {
    for (QkBSplineCurve* m : made) delete m;
    made.clear();
  };
  for (size_t k = 0; k < allBreaks.size(); ++k) {
    std::vector<double> knots;
    std::vector<cpoint> points;
    curve rec;
    MakeRecord(allBreaks[k], allSpans[k], knots, points, rec);
    if (U_cur3t2(&rec) != 0) {
      E_clrerr();
      cleanup();
      return 0;
    }
    QkBSplineCurve* uvCurve = nullptr;
    const int32_t rc = qkg::NewCurve(context, 2, &rec, uvCurve);
    if (rc != 1000) {
      cleanup();
      if (rc == 1002) return rc;
      E_clrerr();
      return 0;
    }
    made.push_back(uvCurve);
    const double pa = allBreaks[k].front(), pb = allBreaks[k].back();
    for (int i = 0; i <= 32; ++i) {
      const double t = pa + (pb - pa) * i / 32;
      QkVector3d uv, on, p;
      if (uvCurve->EvaluatePoint(t, uv) != 1000 || !surfaceAt(QkVector2d(uv.x, uv.y), on) ||
          c.EvaluatePoint(t, p) != 1000) {
        E_clrerr();
        cleanup();
        return 0;
      }
      worst = std::fmax(worst, on.DistanceBetween(p));
    }
  }
  distance = far;
  second = worst;
  return 1000;
}

}  // namespace qkform
