// Points, control points, vectors, lines and boxes: the A_ functions and the G_ functions that
// do not make matrices.
#include "NurbsInternal.h"

using namespace gx;

namespace {

// The pure functions fail only on null arguments: status 1 with type 14.
short NullArgument(const char* label) {
  // Opening a routine here gives the kCorrupt error the caller's label, even though the caller
  // itself opens no routine.
  Routine r(label);
  return Fail(kCorrupt);
}

// Shared by G_displn and G_prjpln: the unit direction of a line and its length.
bool LineDirection(const line* l, point& unit, double& length) {
  // LineDirection: `length` is always written, even on failure. Callers use it to tell a
  // non-finite direction from one that is too short.
  length = Norm(l->d);
  // The negated comparison also rejects a NaN length.
  if (!(length >= kZeroVector) || !Finite(length)) return false;
  unit = Mul(1.0 / length, l->d);
  return true;
}

}  // namespace

extern "C" {

// ---- A_ -----------------------------------------------------------------------------------------

short A_getpoi(double x, double y, double z, point* out) {
  // The A_ functions report a null argument only as status 1, with no error set.
  if (!out) return 1;
  *out = P3(x, y, z);
  return 0;
}

short A_getcpt(double x, double y, double z, double w, cpoint* out) {
  if (!out) return 1;
  *out = cpoint{x, y, z, w};
  return 0;
}

short A_poicpt(const point* p, cpoint* out) {
  if (!p || !out) return 1;
  *out = cpoint{p->x, p->y, p->z, GX_NO_WEIGHT};
  return 0;
}

short A_weight(const point* p, double w, cpoint* out) {
  if (!p || !out) return 1;
  *out = cpoint{p->x, p->y, p->z, w};
  return 0;
}

short A_extcpc(const cpoint* c, double* x, double* y, double* z, double* w) {
  if (!c || !x || !y || !z || !w) return 1;
  *x = c->x;
  *y = c->y;
  *z = ZOf(*c);
  *w = WOf(*c);
  return 0;
}

short A_exteco(const cpoint* c, double* x, double* y, double* z) {
  if (!c || !x || !y || !z) return 1;
  *x = c->x;
  *y = c->y;
  *z = ZOf(*c);
  return 0;
}

short A_extwei(const cpoint* c, double* w) {
  if (!c || !w) return 1;
  *w = WOf(*c);
  return 0;
}

short A_euclid(const cpoint* c, point* out) {
  if (!c || !out) return 1;
  *out = Euclid(*c);
  return 0;
}

short A_euccpt(const cpoint* c, point* out, double* w) {
  if (!c || !out || !w) return 1;
  *out = Euclid(*c);
  *w = WOf(*c);
  return 0;
}

// origin + a x + b y. With unit orthogonal x and y, a = r cos θ and b = r sin θ give a point on a
// circle of radius r.
short A_cirpoi(const point* origin, double a, const point* x, double b, const point* y,
               point* out) {
  if (!origin || !x || !y || !out) return 1;
  *out = P3(origin->x + a * x->x + b * y->x, origin->y + a * x->y + b * y->y,
            origin->z + a * x->z + b * y->z);
  return 0;
}

// a p + b q. Example: a = b = 0.5 gives the midpoint of p and q.
short A_compoi(double a, const point* p, double b, const point* q, point* out) {
  if (!p || !q || !out) return 1;
  *out = P3(a * p->x + b * q->x, a * p->y + b * q->y, a * p->z + b * q->z);
  return 0;
}

// Adds c p to acc. acc and p may be the same point.
short A_updpoi(point* acc, double c, const point* p) {
  if (!acc || !p) return 1;
  acc->x += c * p->x;
  acc->y += c * p->y;
  acc->z += c * p->z;
  return 0;
}

// ---- G_ vectors -----------------------------------------------------------------------------

short G_vecmak(double x, double y, double z, point* out) {
  if (!out) return NullArgument("G_VECMAK");
  *out = P3(x, y, z);
  return 0;
}

short G_veccro(const point* a, const point* b, point* out) {
  if (!a || !b || !out) return NullArgument("G_VECCRO");
  *out = Cross(*a, *b);
  return 0;
}

short G_vecdot(const point* a, const point* b, double* dot) {
  if (!a || !b || !dot) return NullArgument("G_VECDOT");
  *dot = Dot(*a, *b);
  return 0;
}

short G_vecmag(const point* a, double* length) {
  if (!a || !length) return NullArgument("G_VECMAG");
  *length = Norm(*a);
  return 0;
}

short G_vecscp(const point* v, double s, point* out) {
  if (!v || !out) return NullArgument("G_VECSCP");
  *out = Mul(s, *v);
  return 0;
}

short G_vecpfv(const point* p, const point* v, point* out) {
  if (!p || !v || !out) return NullArgument("G_VECPFV");
  *out = Add(*p, *v);
  return 0;
}

// G_vecnor: normalises v in place and reports its old length. On failure, neither v nor length is
// changed.
short G_vecnor(point* v, double* length) {
  Routine r("G_VECNOR");
  if (!v || !length) return Fail(kCorrupt);
  const double len = Norm(*v);
  if (!Finite(len)) return Fail(kCorrupt);
  if (len < kZeroVector) return Fail(kNumeric);
  *v = P3(v->x / len, v->y / len, v->z / len);
  *length = len;
  return 0;
}

// G_vecnip: the same as G_vecnor, without reporting the length.
short G_vecnip(point* v) {
  Routine r("G_VECNIP");
  if (!v) return Fail(kCorrupt);
  const double len = Norm(*v);
  if (!Finite(len)) return Fail(kCorrupt);
  if (len < kZeroVector) return Fail(kNumeric);
  *v = P3(v->x / len, v->y / len, v->z / len);
  return 0;
}

short G_veccos(const point* a, const point* b, double* cosine) {
  Routine r("G_VECCOS");
  if (!a || !b || !cosine) return Fail(kCorrupt);
  const double la = Norm(*a), lb = Norm(*b);
  if (!Finite(la) || !Finite(lb)) return Fail(kCorrupt);
  if (la < kZeroVector || lb < kZeroVector) return Fail(kNumeric);
  double c = Dot(*a, *b) / (la * lb);
  *cosine = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
  return 0;
}

// G_arepos: answers 1 when the points differ by at most kZeroVector times the larger norm, or
// times 1 near the origin. Example: norms of 1000 allow a difference of 1000 kZeroVector. Null
// arguments answer 0 and set no error.
short G_arepos(const point* a, const point* b) {
  if (!a || !b) return 0;
  const double scale = std::fmax(1.0, std::fmax(Norm(*a), Norm(*b)));
  return Norm(Sub(*a, *b)) <= kZeroVector * scale ? 1 : 0;
}

short G_dispop(const point* p, const point* q, double* d) {
  if (!p || !q || !d) return NullArgument("G_DISPOP");
  *d = Norm(Sub(*p, *q));
  return 0;
}

short G_discpp(const cpoint* a, const cpoint* b, double* d) {
  if (!a || !b || !d) return NullArgument("G_DISCPP");
  *d = Norm(Sub(Euclid(*a), Euclid(*b)));
  return 0;
}

// G_dispab: distance to the segment a-b. The foot's parameter is clamped to [0, 1]. Example: a =
// (0,0,0), b = (2,0,0), p = (3,1,0) gives t = 1.5, clamped to 1, and d = √2. If a equals b, t = 0
// and the distance is to a.
short G_dispab(const point* p, const point* a, const point* b, double* d) {
  if (!p || !a || !b || !d) return NullArgument("G_DISPAB");
  const point ab = Sub(*b, *a);
  const double len2 = Dot(ab, ab);
  double t = len2 > 0 ? Dot(Sub(*p, *a), ab) / len2 : 0.0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  *d = Norm(Sub(*p, Add(*a, Mul(t, ab))));
  return 0;
}

// G_disqab: distance to the unbounded line through a and b, computed as |(q - a) × (b - a)| / |b -
// a|.
short G_disqab(const point* q, const point* a, const point* b, double* d) {
  Routine r("G_DISQAB");
  if (!q || !a || !b || !d) return Fail(kCorrupt);
  const point ab = Sub(*b, *a);
  const double len = Norm(ab);
  if (!Finite(len)) return Fail(kCorrupt);
  if (len < kZeroVector) return Fail(kNumeric);
  *d = Norm(Cross(Sub(*q, *a), ab)) / len;
  return 0;
}

// ---- G_ lines ----------------------------------------------------------------------------------

short G_makln1(const point* p0, const point* p1, short bounded, line* out) {
  if (!p0 || !p1 || !out) return NullArgument("G_MAKLN1");
  out->p = *p0;
  // d = p1 - p0, so p1 lies at parameter 1 and |d| is the segment length.
  out->d = Sub(*p1, *p0);
  out->bounded = bounded ? 1 : 0;
  return 0;
}

short G_makln2(const point* p, const point* d, short bounded, line* out) {
  if (!p || !d || !out) return NullArgument("G_MAKLN2");
  out->p = *p;
  out->d = *d;
  out->bounded = bounded ? 1 : 0;
  return 0;
}

short G_linbre(const line* l, point* p, point* d, short* bounded) {
  if (!l || !p || !d || !bounded) return NullArgument("G_LINBRE");
  *p = l->p;
  *d = l->d;
  *bounded = l->bounded;
  return 0;
}

// G_prjpln: projects onto the unbounded line, even when the line is marked bounded.
short G_prjpln(const point* p, const line* l, point* foot) {
  Routine r("G_PRJPLN");
  if (!p || !l || !foot) return Fail(kCorrupt);
  point u;
  double len;
  // A non-finite direction fails with kCorrupt, and one shorter than kZeroVector fails with
  // kNumeric.
  if (!LineDirection(l, u, len)) return Fail(Finite(len) ? kNumeric : kCorrupt);
  *foot = Add(l->p, Mul(Dot(Sub(*p, l->p), u), u));
  return 0;
}

short G_displn(const point* p, const line* l, double* d) {
  Routine r("G_DISPLN");
  if (!p || !l || !d) return Fail(kCorrupt);
  point u;
  double len;
  if (!LineDirection(l, u, len)) return Fail(Finite(len) ? kNumeric : kCorrupt);
  double s = Dot(Sub(*p, l->p), u);
  // Clamping s to [0, |d|] confines a bounded line's foot to the segment from p to p + d.
  if (l->bounded) s = s < 0 ? 0 : (s > len ? len : s);
  *d = Norm(Sub(*p, Add(l->p, Mul(s, u))));
  return 0;
}

// G_intlnl: finds the closest points of two lines. s and t are the fractions of each direction
// vector, and `at` is the midpoint between the two closest points. Example: p = (0,0,0), d =
// (2,0,0) and p = (1,-1,0), d = (0,2,0) give s = t = 0.5 and at = (1,0,0). When found is 0, at, s
// and t are left unwritten.
short G_intlnl(const line* l1, const line* l2, point* at, double* s, double* t, short* found) {
  Routine r("G_INTLNL");
  if (!l1 || !l2 || !at || !s || !t || !found) return Fail(kCorrupt);
  point u, v;
  double len1, len2;
  // Here both kinds of bad direction fail with kNumeric.
  if (!LineDirection(l1, u, len1) || !LineDirection(l2, v, len2)) return Fail(kNumeric);
  const point w = Sub(l2->p, l1->p);
  const double uu = Dot(u, u), vv = Dot(v, v), uv = Dot(u, v), uw = Dot(u, w), vw = Dot(v, w);
  // D is zero for parallel lines, and M_chkfop then fails with kNumeric.
  const double D = uu * vv - uv * uv;
  const double sn = uw * vv - vw * uv;
  const double tn = uw * uv - vw * uu;
  if (M_chkfop(sn, D, 4) || M_chkfop(tn, D, 4)) return Fail(kNumeric);
  const double ss = sn / D, tt = tn / D;
  if (M_chkfop(ss, len1, 4) || M_chkfop(tt, len2, 4)) return Fail(kNumeric);
  // ss and tt are distances along the unit directions. Dividing by each direction's length turns
  // them into fractions of d.
  const double a = ss / len1, b = tt / len2;
  if ((l1->bounded && (a < 0 || a > 1)) || (l2->bounded && (b < 0 || b > 1))) {
    *found = 0;
    return 0;
  }
  *at = Mul(0.5, Add(Add(l1->p, Mul(ss, u)), Add(l2->p, Mul(tt, v))));
  *s = a;
  *t = b;
  *found = 1;
  return 0;
}

// ---- G_ boxes ----------------------------------------------------------------------------------

short G_boxbre(const minmaxbox* b, double* xmin, double* xmax, double* ymin, double* ymax,
               double* zmin, double* zmax) {
  // G_boxbre: copies the six bounds as stored.
  if (!b || !xmin || !xmax || !ymin || !ymax || !zmin || !zmax) return NullArgument("G_BOXBRE");
  *xmin = b->xmin;
  *xmax = b->xmax;
  *ymin = b->ymin;
  *ymax = b->ymax;
  *zmin = b->zmin;
  *zmax = b->zmax;
  return 0;
}

// G_boxdia: the length of the box's diagonal. Bounds with min above max are not refused; since
// each difference is squared, they still give a non-negative length.
short G_boxdia(const minmaxbox* b, double* length) {
  if (!b || !length) return NullArgument("G_BOXDIA");
  *length = Norm(P3(b->xmax - b->xmin, b->ymax - b->ymin, b->zmax - b->zmin));
  return 0;
}

}  // extern "C"
