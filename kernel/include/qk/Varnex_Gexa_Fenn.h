// The geometry kernel's NURBS library, Varnex_Gexa_Fenn: plain functions over plain records.
//
// Families: N_ construction, conversion, evaluation; U_ record utilities; G_ vector geometry;
// A_ points; M_ matrices; S_ allocation from a work stack; E_ errors; B_ Bezier helpers.
//
// ---- Conventions that hold for every function ------------------------------------------------
//
// Status. Functions that can fail return a 16-bit status: 0 on success, nonzero on failure.
// A failure leaves exactly one pending error per thread: its type (E_errtyp) and the routine's
// label (E_errlab). With no error pending E_errtyp answers -1150, so that E_errtyp() + 2150 is
// 1000. Fallible functions clear the pending error on entry; accessors (U_curbre, U_curpar ...),
// predicates (U_iscurr ...), the A_ functions and successful S_ calls leave it alone. M_chkfop
// sets type 11 when a division is unsafe. Types 1 to 21 are rows 2151 to 2171 of the error
// table and are used as their texts say:
//    1 curve definition       2 surface definition    3 degree limit        4 knot vector
//    5 weight                 6 parameter value       7 index range         8 derivative value
//    9 insufficient storage  10 math function        11 numerical failure  12 convergence
//   13 error in called routine (also: not built in this library yet)      14 corrupt input
//   15 memory allocation     16 system of equations  17 geometric failure  18 cannot open file
//   19 tolerance             20 derivative limit     21 knot multiplicity
// A null record or array, a NaN or an infinite input, or a record whose fields contradict each
// other is type 14. A failing call leaves its output records unchanged unless it says otherwise;
// what it took from a stack stays there until the stack is released.
//
// Records are plain standard-layout structs without constructors. Their public fields may be
// read and edited by callers; fields marked "library" are the library's own bookkeeping.
// n is the highest pole index, n + p + 1 the highest knot index; degrees are 16-bit, counts
// int32_t. Degrees run from 1 to 25; a direction holds at most 10^7 poles; sizes are computed
// in 64 bits.
//
// Control points (cpoint) hold Euclidean x, y, z and the weight w. z equal to the largest double
// (GX_NO_Z) marks "no z": a two-dimensional pole; w equal to its negative (GX_NO_WEIGHT) marks
// "no weight": a polynomial pole. A record is rational when any pole holds a weight and
// three-dimensional when any pole holds a z; both are computed on query from the poles.
// Extractors (A_exteco, A_extwei, A_extcpc, A_euclid, A_euccpt) return resolved values: z 0 for
// no z, w 1 for no weight. A record written through A_extcpc and read back through A_getcpt
// (passing the marks for the missing z and weight, as the text reader does) is byte-identical.
// Equal weights given to N_igs126 or N_igs128 store the no-weight mark.
//
// Records are always clamped: the first p + 1 knots are equal, and so are the last p + 1.
// The domain is [U[p], U[n + 1]]. Knots never decrease, no value repeats more than p + 1 times,
// weights are positive.
//
// Work stacks. A `stacks` is held by value. N_inurbs readies it and never fails; N_enurbs frees
// every block taken from it and hands its chunks back to the system allocator (a second
// N_enurbs is harmless, and the stack may be used again). Blocks are never freed one by one.
// Each stack has a byte limit (S_setlim, 2 GiB by default); S_failnt makes the k-th allocation
// of the calling thread fail, for tests. The S_ allocators take the highest index (S_getp1d(0)
// gives one point), zero-fill, and give null with type 9 when the stack is exhausted.
// A record's arrays come from the stack passed to the call that fills it, and the record keeps
// that stack (field `stk`). Calls that rebuild a record in place (N_toocsg, N_toossg, N_currev
// and N_surrev into their input, N_igsscp, U_swapuv) take the new arrays from the
// record's own stack (the stack passed when it has none). Temporaries live on a stack of the
// library's own, released before the call returns: they never stay on a caller's stack.
//
// Matrices (rmatrix) used as transforms are 4 x 4: p' = M * (x, y, z, 1) divided by
// row 3 * (x, y, z, 1); the translation is column 3. M_rmamul(a, b, out) is a * b. A matrix
// without element storage (M_inirma, M_isrman true) is unset and acts as the identity.
// Transforming a two-dimensional record keeps it two-dimensional unless a z becomes nonzero.
//
// Evaluation. The side flag 1 takes the limit from below, 2 from above (at a knot where the
// curve is not smooth); any other flag is type 7. Outside the domain the end span is extrapolated without error. Where
// exactly one basis function is nonzero (clamped ends and corners, knots of full multiplicity)
// the stored pole is returned untouched, so corners compare equal as doubles.
//
// Parameters. A cut within 1e-12 * max(1, |t|) of a knot uses the knot. A parameter beyond the
// domain by at most 1e-9 * max(1, |t|) is taken as the domain's end; further out it is type 6.
// Cuts keep parameter values; reversal keeps [a, b]; re-knotting sets the end knots exactly.
//
// Tolerances. A vector shorter than 1e-15 is zero. A curve is closed when its end points lie
// within 1e-9 * max(1, box diagonal); a surface is closed in a direction when its two boundary
// pole rows do. A tangent turning by more than 1e-6 rad is a G1 break.
//
// Arcs (N_concir, N_conell, N_cmsrev, N_igs120). Angles are in degrees, measured from the first
// direction towards the second; any start is allowed (the torus uses 180 to 540). The sweep is
// split into equal rational quadratic sectors: 1 when the sweep is at most 90 + 1e-9 degrees,
// 2 up to 180 + 1e-9, 3 up to 270 + 1e-9, else 4. The middle weight is cos(sector / 2); the
// knots are 0, 0, 0, then i/m twice for each inner sector end, then 1, 1, 1 (N_cmsrev and
// N_igs120 space the same knots over their angle range). A full turn copies the first pole
// into the last. A sweep not above 0, or above 360 + 1e-9, is type 6; one within 1e-9 above 360
// is one turn.
//
// Values the callers pass without a stated meaning (the 2 of N_concir, the 6 of N_igs102, the
// flags of N_appcir and N_curmep ...) are accepted and ignored. N_curmep moves the end pole and
// ignores its distance argument.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Records ---------------------------------------------------------------------------------

// z of a two-dimensional pole, weight of a polynomial pole, the largest degree, the most poles
// in one direction.
#define GX_NO_Z 1.7976931348623157e308
#define GX_NO_WEIGHT (-1.7976931348623157e308)
#define GX_MAX_DEGREE 25
#define GX_MAX_POLES 10000000

struct GxStackChunk;

// A work stack, held by value. All fields are the library's.
struct stacks {
  struct GxStackChunk* chunks;  // library: chunks taken from the system, newest first
  unsigned char* next;          // library: next free byte of the newest chunk
  unsigned char* end;           // library: end of the newest chunk
  uint64_t bytes;               // library: bytes taken from the system allocator
  uint64_t limit;               // library: byte limit (0: the default)
  uint32_t ready;               // library: set by N_inurbs
};

// A point or a vector.
struct point {
  double x, y, z;
};

// A control point: Euclidean x, y, z and the weight w (GX_NO_Z, GX_NO_WEIGHT: none).
struct cpoint {
  double x, y, z, w;
};

// A NURBS curve. Poles P[0 .. n], knots U[0 .. n + p + 1].
struct curve {
  int32_t n;           // highest pole index (-1: empty record)
  int16_t p;           // degree
  double* U;           // knots
  struct cpoint* P;    // poles
  struct stacks* stk;  // library: the stack U and P were taken from
};

// A NURBS surface. The net is P[i][j], i = 0 .. n along u (rows), j = 0 .. m along v; knots
// U[0 .. n + p + 1] and V[0 .. m + q + 1].
struct surface {
  int32_t n, m;  // highest pole indices in u and v (-1: empty record)
  int16_t p, q;  // degrees in u and v
  double* U;
  double* V;
  struct cpoint** P;   // n + 1 row pointers, each to m + 1 poles
  struct stacks* stk;  // library: the stack the arrays were taken from
};

// A matrix: highest row and column indices, rows of doubles, the storage kind (0 full,
// 1 lower-left, 2 upper-right, 3 banded; elements are always held in full) and a third size
// value that the library only carries. rows == null: unset (the identity).
struct rmatrix {
  int32_t nr, nc;  // highest row and column index
  double** rows;
  int16_t kind;
  int32_t size3;
};

// A box: x min, x max, y min, y max, z min, z max.
struct minmaxbox {
  double xmin, xmax, ymin, ymax, zmin, zmax;
};

// A line: a point, a direction and a flag: 1 when the line is bounded to parameters 0 to 1
// (p to p + d), 0 when unbounded.
struct line {
  struct point p;
  struct point d;
  int16_t bounded;
};

// A knot vector: highest knot index m and the knots U[0 .. m] (not owned).
struct knotrec {
  int32_t m;
  double* U;
};

// A scalar B-spline function (degree p, coefficients c[0 .. n], knots U[0 .. n + p + 1]).
struct cfunction {
  int32_t n;
  int16_t p;
  double* U;
  double* c;
  struct stacks* stk;  // library
};

// The settings of a closest-point search on a curve (N_gprgcp): start parameter (NaN: none),
// which breaks ties between equally near points, and a number of start samples that the library
// accepts and does not need (it samples every span itself).
struct gcprec {
  double start;
  int32_t samples;
  int32_t reserved;
};

typedef struct stacks stacks;
typedef struct point point;
typedef struct cpoint cpoint;
typedef struct curve curve;
typedef struct surface surface;
typedef struct rmatrix rmatrix;
typedef struct minmaxbox minmaxbox;
typedef struct line line;
typedef struct knotrec knotrec;
typedef struct cfunction cfunction;
typedef struct gcprec gcprec;

// ---- Errors ----------------------------------------------------------------------------------

// The pending error's type, or -1150 when none is pending.
short E_errtyp(void);
// The label of the routine that set the pending error ("" when none).
const char* E_errlab(void);
// Sets the pending error (type 1 to 21; a label of up to 15 characters, null for none).
void E_seterr(short type, const char* label);
// Clears the pending error.
void E_clrerr(void);

// ---- Work stacks -----------------------------------------------------------------------------

// Readies a stack (any former content is forgotten, not freed). Never fails (null: type 14).
short N_inurbs(stacks* s);
// Frees every block of the stack. A second call, or a call on a stack that holds nothing, is
// harmless; the stack stays ready for new blocks.
short N_enurbs(stacks* s);
// The byte limit of one stack (0: the default of 2 GiB). A request beyond it is type 9.
void S_setlim(stacks* s, uint64_t bytes);
// Bytes the stack has taken from the system allocator.
uint64_t S_bytes(const stacks* s);
// Test hook: the k-th stack allocation of the calling thread from now on fails with type 9
// (1: the next one); 0 switches it off. Counts every allocation, the library's own included.
void S_failnt(int64_t k);
// Stack allocations made by the calling thread so far (for sweeping S_failnt).
int64_t S_allocs(void);

// Allocators: zero-filled blocks of the stack; the counts are highest indices. Null with
// type 9 when the stack is exhausted, type 7 for a negative index, type 14 for a null or
// unready stack.
curve* S_getcus(stacks* s);                         // one curve record
surface* S_getsus(stacks* s);                       // one surface record
curve** S_getcua(int32_t n, stacks* s);             // n + 1 curve pointers
surface** S_getsua(int32_t n, stacks* s);           // n + 1 surface pointers
point* S_getp1d(int32_t n, stacks* s);              // n + 1 points
point** S_getp2d(int32_t n, int32_t m, stacks* s);  // (n + 1) x (m + 1) points, rows
double* S_getr1d(int32_t n, stacks* s);
double** S_getr2d(int32_t n, int32_t m, stacks* s);
int32_t* S_geti1d(int32_t n, stacks* s);
int32_t** S_geti2d(int32_t n, int32_t m, stacks* s);
// A matrix record with zeroed storage for rows 0 .. nr and columns 0 .. nc (kind 0 to 3).
rmatrix* S_getrma(int32_t nr, int32_t nc, short kind, int32_t size3, stacks* s);

// ---- Points (A_): never set the pending error; 0 on success, 1 for a null argument ---------

short A_getpoi(double x, double y, double z, point* out);
// A control point from its components; the marks GX_NO_Z and GX_NO_WEIGHT are stored as given.
short A_getcpt(double x, double y, double z, double w, cpoint* out);
// A control point from a point, polynomial (no-weight mark).
short A_poicpt(const point* p, cpoint* out);
// A control point from a point and a weight (stored as given).
short A_weight(const point* p, double w, cpoint* out);
// Resolved components: z 0 for no z, w 1 for no weight.
short A_extcpc(const cpoint* c, double* x, double* y, double* z, double* w);
short A_exteco(const cpoint* c, double* x, double* y, double* z);
short A_extwei(const cpoint* c, double* w);
short A_euclid(const cpoint* c, point* out);
short A_euccpt(const cpoint* c, point* out, double* w);
// origin + a * x + b * y.
short A_cirpoi(const point* origin, double a, const point* x, double b, const point* y, point* out);
// a * p + b * q.
short A_compoi(double a, const point* p, double b, const point* q, point* out);
// acc += c * p.
short A_updpoi(point* acc, double c, const point* p);
// The point moved by the matrix (unset: copied). 1 when the matrix is not 4 x 4 or the
// homogeneous divisor is 0 (out unchanged).
short A_trapoi(const point* p, const rmatrix* m, point* out);

// ---- Vector geometry (G_) --------------------------------------------------------------------
// Functions that cannot fail but on null arguments (status 1, type 14) are marked "pure".

short G_vecmak(double x, double y, double z, point* out);     // pure
short G_veccro(const point* a, const point* b, point* out);   // pure: a x b
short G_vecdot(const point* a, const point* b, double* dot);  // pure
short G_vecmag(const point* a, double* length);               // pure
short G_vecscp(const point* v, double s, point* out);         // pure: s * v
short G_vecpfv(const point* p, const point* v, point* out);   // pure: p + v
// Normalises v in place; a zero vector is type 11 and stays unchanged.
short G_vecnip(point* v);
// Normalises v in place and gives its former length; a zero vector is type 11.
short G_vecnor(point* v, double* length);
// The cosine of the angle between a and b; a zero vector is type 11.
short G_veccos(const point* a, const point* b, double* cosine);
// 1 when a and b coincide (distance at most 1e-15 * max(1, |a|, |b|)), else 0; 0 for null.
short G_arepos(const point* a, const point* b);
short G_dispop(const point* p, const point* q, double* d);    // pure: |p - q|
short G_discpp(const cpoint* a, const cpoint* b, double* d);  // pure: Euclidean
// Distance of p from the segment a-b.                                    pure
short G_dispab(const point* p, const point* a, const point* b, double* d);
// Distance of q from the unbounded line through a and b; a = b is type 11.
short G_disqab(const point* q, const point* a, const point* b, double* d);
// Distance of p from the line (from the segment when it is bounded); a zero direction: type 11.
short G_displn(const point* p, const line* l, double* d);
// Lines: through p0 and p1 (direction p1 - p0), or through p with direction d.    pure
short G_makln1(const point* p0, const point* p1, short bounded, line* out);
short G_makln2(const point* p, const point* d, short bounded, line* out);
short G_linbre(const line* l, point* p, point* d, short* bounded);  // pure
// The foot of p on the unbounded line; a zero direction is type 11.
short G_prjpln(const point* p, const line* l, point* foot);
// Intersection of two lines: the closest points p1 + s*d1 and p2 + t*d2, parameters in units of
// the given directions. Parallel or degenerate lines: status 1 with type 11 (label "G_INTLNL").
// When a bounded line's parameter lies outside [0, 1] the flag is 0 and nothing else is set;
// otherwise the point is the midpoint of the two closest points and the flag is 1.
short G_intlnl(const line* l1, const line* l2, point* at, double* s, double* t, short* found);
// The six bounds of a box.                                               pure
short G_boxbre(const minmaxbox* b, double* xmin, double* xmax, double* ymin, double* ymax,
               double* zmin, double* zmax);
// The length of the box's diagonal.                                      pure
short G_boxdia(const minmaxbox* b, double* length);
// Transforms into m (storage taken from s when m is unset):
// the rigid motion carrying frame 1 onto frame 2 (local coordinates a, b, c of frame 1 go to
// local coordinates a, b, c of frame 2; axes are used as given, normalised first);
short G_traort(const point* o1, const point* x1, const point* y1, const point* z1, const point* o2,
               const point* x2, const point* y2, const point* z2, rmatrix* m, stacks* s);
// the rotation by `degrees` about the axis through p along d, right-handed about d;
short G_tragnr(const point* p, const point* d, double degrees, rmatrix* m, stacks* s);
// the translation carrying `from` onto `to`.
short G_tratrl(const point* from, const point* to, rmatrix* m, stacks* s);

// ---- Matrices (M_) ---------------------------------------------------------------------------

// Marks the matrix unset (no storage). Never fails.
short M_inirma(rmatrix* m);
// Nonzero when the matrix is unset (or null).
short M_isrman(const rmatrix* m);
// Zeroed storage for rows 0 .. nr and columns 0 .. nc of kind 0 to 3 (at most 1000 x 1000).
short M_getrma(rmatrix* m, int32_t nr, int32_t nc, short kind, int32_t size3, stacks* s);
// out = a * b; an unset factor is the identity (both unset: out unset). out may be a or b; it
// receives storage from s when it has none of the right size.
short M_rmamul(const rmatrix* a, const rmatrix* b, rmatrix* out, stacks* s);
// The row pointers (null when unset).
double** M_rmarmp(const rmatrix* m);
// 0 when numerator / denominator is a safe division; else 1 and type 11. `precision` is ignored.
short M_chkfop(double numerator, double denominator, short precision);

// ---- Record utilities (U_) -------------------------------------------------------------------

// Empty records: n = -1, no arrays, no stack. Never fail.
short U_inicur(curve* c);
short U_inisur(surface* s);
short U_inicfn(cfunction* f);
short U_inigcp(gcprec* g);
// Sizes an empty or filled record for n, p (and m, q) with knot counts k = n + p + 1
// (r = n + p + 1, t = m + q + 1), arrays zeroed from s: poles (0, 0, no z, no weight), knots 0.
// The sizes are checked before anything is taken: a degree outside 1 .. 25 is type 3; a curve
// count outside p .. 10^7 - 1 or a wrong knot count is type 1, a surface's type 2. Degrees are
// taken in 32 bits, as read, so that one beyond 16 bits is refused rather than cut. The label
// names the caller in the pending error.
short U_curchk(curve* c, int32_t n, int32_t p, int32_t k, const char* label, stacks* s);
short U_surchk(surface* sf, int32_t n, int32_t m, int32_t p, int32_t q, int32_t r, int32_t t,
               const char* label, stacks* s);
// Accessors: counts and writable arrays of the record itself. 1 for a null or empty record.
short U_curbre(const curve* c, int32_t* n, cpoint** P, int16_t* p, int32_t* k, double** U);
short U_curpwu(const curve* c, cpoint** P, double** U);
short U_curpol(const curve* c, int32_t* n, cpoint** P);
short U_curknt(const curve* c, int32_t* k, double** U);
short U_curknp(const curve* c, knotrec* knots);
short U_curdeg(const curve* c, int16_t* p);
short U_curpar(const curve* c, double* t0, double* t1);
short U_surbre(const surface* sf, int32_t* n, int32_t* m, cpoint*** P, int16_t* p, int16_t* q,
               int32_t* r, int32_t* t, double** U, double** V);
short U_surpwu(const surface* sf, cpoint*** P, double** U, double** V);
short U_surknt(const surface* sf, int32_t* r, int32_t* t, double** U, double** V);
short U_surdeg(const surface* sf, int16_t* p, int16_t* q);
short U_surpar(const surface* sf, double* u0, double* u1, double* v0, double* v1);
// Predicates: 1 or 0 (0 for a null or empty record).
short U_iscurr(const curve* c);                // rational
short U_iscur3(const curve* c);                // three-dimensional
short U_iscurc(const curve* c);                // closed
short U_issurr(const surface* sf);             // rational
short U_issurc(const surface* sf, short dir);  // closed in u (1) or v (2)
// Deep copies into `out` (arrays from s); out may be the source.
short U_curcop(const curve* in, curve* out, stacks* s);
short U_surcop(const surface* in, surface* out, stacks* s);
// Maps the knots linearly onto range[0] .. range[1]; the end knots are set exactly. An inverted
// or empty range is type 6.
short U_curkts(curve* c, const double range[2]);
// The same for surfaces: range = {u0, u1, v0, v1}; dir 1 maps u, 2 maps v, 3 both.
short U_surkts(surface* sf, const double range[4], short dir);
// Drops the z of every pole (two-dimensional), or gives every missing z the value 0.
short U_cur3t2(curve* c);
short U_cur2t3(curve* c);
// Exchanges u and v in place (new arrays from the record's own stack, else s).
short U_swapuv(surface* sf, stacks* s);
// 0 when the record passes every check the evaluators make (degree, counts, finite knots and
// coordinates, non-decreasing clamped knots, multiplicities, positive weights); else 1 with the
// type of the first failing check.
short U_curval(const curve* c);
short U_surval(const surface* sf);

// ---- Evaluation and boxes --------------------------------------------------------------------

short N_curevn(const curve* c, double t, short side, point* out);
// Derivatives 0 .. k (k at most 25, else type 20) into out[0 .. k].
short N_curder(const curve* c, double t, short side, short k, point* out);
short N_surevn(const surface* sf, double u, double v, short uside, short vside, point* out);
// Derivatives out[a][b] of order a in u and b in v, a = 0 .. du, b = 0 .. dv (each at most 25).
// `mode` is accepted and ignored.
short N_surder(const surface* sf, double u, double v, short uside, short vside, short mode,
               short du, short dv, point** out);
// The point and the unit normal Su x Sv; a zero normal is type 8.
short N_surnor(const surface* sf, double u, double v, short uside, short vside, point* at,
               point* normal);
// The box of the poles (it holds the curve or surface: weights are positive).
short N_curbox(const curve* c, minmaxbox* box);
short N_surbox(const surface* sf, minmaxbox* box);

// ---- Transforms, reversal, cutting and joining -----------------------------------------------

// Applies the matrix to the poles in place (projective rows scale the weights exactly).
short N_curtra(curve* c, const rmatrix* m);
short N_surtra(surface* sf, const rmatrix* m);
// Scales every pole about the origin by the factors (x, y, z) of `factors`.
short N_sursca(surface* sf, const point* factors);
// The curve run backwards over the same range [a, b]: t becomes a + b - t. out may be in.
short N_currev(const curve* in, curve* out, stacks* s);
// The same for one direction of a surface (1: u, 2: v).
short N_surrev(const surface* in, short dir, surface* out, stacks* s);
// The piece over [t0, t1] (parameters kept). out may be in (new arrays from its own stack);
// otherwise out's arrays come from `result`. `work` is not used (temporaries are the library's).
// An inverted range is type 6.
short N_toocsg(const curve* in, double t0, double t1, curve* out, stacks* work, stacks* result);
// The patch over [u0, u1] x [v0, v1], as N_toocsg.
short N_toossg(const surface* in, double u0, double u1, double v0, double v1, surface* out,
               stacks* work, stacks* result);
// The patch over [u0, u1] x [v0, v1] in place; an inverted range is type 6, record unchanged.
short N_igsscp(surface* sf, double u0, double u1, double v0, double v1, stacks* s);
// The iso-curve at `value`: dir 1 along u at v = value, 2 along v at u = value.
short N_tooscx(const surface* sf, double value, short dir, curve* out, stacks* s);
// The G1 pieces: *intervals receives 2 * (count + 1) doubles (a0, b0, a1, b1 ...) from s and
// *count the highest interval index (0: no break, the whole range). `mode` is ignored.
short N_curg1s(const curve* c, short mode, double** intervals, int32_t* count, stacks* s);
// The same curve at degree q (q at least the degree, at most 25; else type 3). out may be in (new
// arrays from its own stack).
short N_curdel(const curve* in, short q, curve* out, stacks* s);
// Inserts the inner knot t (snapped to a knot within 1e-12 * max(1, |t|)) until it has
// multiplicity mult (at most the degree); the curve is unchanged as a point set and parameters
// are kept. t not strictly inside the domain is type 6. out may be in.
short N_curkni(const curve* in, double t, short mult, curve* out, stacks* s);
// Moves the start (end 1) or the end (end 2) pole onto p; the weight is kept. The distance,
// the flags and the second point are ignored. out may be in.
short N_curmep(const curve* in, const point* p, short end, double distance, short flag1,
               const point* p2, short flag2, curve* out, stacks* work, stacks* result);

// ---- Constructors ----------------------------------------------------------------------------

// Circular arc of radius r about O from a0 to a1 degrees (conventions above). X and Y are
// normalised first. `kind` is ignored.
short N_concir(const point* O, const point* X, const point* Y, double r, double a0, double a1,
               short kind, curve* c, stacks* s);
// Elliptic arc with radii rx along X and ry along Y between parametric angles a0 and a1.
short N_conell(const point* O, const point* X, const point* Y, double rx, double ry, double a0,
               double a1, short kind, curve* c, stacks* s);
// Polynomial (cubic, C1) arc within tol of the circle, over [0, 1]. The pointers and the flags
// are ignored. A tolerance that 4096 segments cannot meet is type 19.
short N_appcir(const point* O, const point* X, const point* Y, double r, double a0, double a1,
               const void* reserved1, const void* reserved2, short flag1, double tol, short flag2,
               curve* c, stacks* s);
// The conic arc from P0 (tangent T0) to P2 (tangent T2) through P, rational quadratic, over
// [0, 1]: one, two or four segments. Points that no conic arc fits: type 17.
short N_conarc(const point* P0, const point* T0, const point* P2, const point* T2, const point* P,
               curve* c, stacks* s);
// Splits the rational quadratic (P0, P1, P2) with middle weight w at its middle: (P0, Q1, S)
// with middle weight wq and (S, R1, P2) with middle weight wr. w = 0 takes P1 as a direction
// (a point at infinity); w <= -1 is type 5.
short B_splcon(const point* P0, const point* P1, const point* P2, double w, point* Q1, point* S,
               point* R1, double* wq, double* wr);
// Surface of revolution of c about the axis through A along D, by `angle` degrees from c's own
// position: u the angle over [0, angle], v the curve's parameter. `kind` is ignored.
short N_cmsrev(const curve* c, const point* A, const point* D, double angle, short kind,
               surface* out, stacks* s);
// IGES 120: c turned about the axis from A to B from s to e degrees: u the curve's parameter,
// v the angle over [s, e] (the point at v is c turned by v), right-handed about A -> B.
short N_igs120(const point* A, const point* B, const curve* c, double s, double e, surface* out,
               stacks* stk);
// Ruled surfaces between two curves (IGES 118, and N_cmsrls): the ruling at each u joins the
// points of equal relative parameter; u runs over the first curve's range, v from the first
// curve (0) to the second (1). Degrees, weights and knots are made to agree first.
short N_igs118(const curve* c1, const curve* c2, surface* out, stacks* work, stacks* s);
short N_cmsrls(const curve* c1, const curve* c2, short kind, surface* out, stacks* work, stacks* s);
// IGES 122: c swept along the line from its start point to `far`: u over c's range, v over
// [0, 1] from c to its translate.
short N_igs122(const curve* c, const point* far, surface* out, stacks* s);
// IGES 124: the transform p' = M p + T (M[i][j]: row i, column j) into m.
short N_igs124(const double M[3][3], const double T[3], rmatrix* m, stacks* s);
// IGES 110: the straight from (x0, y0, z0) to (x1, y1, z1) over exactly [0, 1].
short N_igs110(double x0, double y0, double z0, double x1, double y1, double z1, curve* c,
               stacks* s);
// IGES 106: the polyline through points[0 .. n] (n >= 1) over exactly [0, 1], the knots
// equally spaced. `form` is ignored.
short N_igs106(int32_t n, const point* points, short form, curve* c, stacks* s);
// IGES 104: the arc of the conic A x^2 + B xy + C y^2 + D x + E y + F = 0 in the plane
// z = ZT from (X1, Y1) to (X2, Y2), over [0, 1]; an ellipse runs counter-clockwise (equal ends:
// the whole ellipse). A degenerate conic or an end point off it is type 17.
short N_igs104(double A, double B, double C, double D, double E, double F, double ZT, double X1,
               double Y1, double X2, double Y2, short form, curve* c, stacks* s);
// IGES 126 (the degree in 32 bits, as U_curchk): poles 0 .. K, degree M, the K + M + 2 knots T (the
// expanded knot array), weights W and points P (Euclidean). Unclamped knots are clamped by knot
// insertion; a range [V0, V1] lying strictly inside the domain cuts the curve to it (parameters
// kept). Checked before anything is taken: degree (3), K (1), knots finite (14), non-decreasing
// (4), a value repeated more than M + 1 times (21), an empty domain (4), weights positive and
// finite (5), points finite (14), the range (6).
short N_igs126(int32_t K, int32_t M, const double* T, const double* W, const point* P, double V0,
               double V1, curve* c, stacks* s);
// IGES 128: poles (K1 + 1) x (K2 + 1), W[i][j] and P[i][j] with i along u; as N_igs126 with
// the surface types (2 for the counts).
short N_igs128(int32_t K1, int32_t K2, int32_t M1, int32_t M2, const double* uknots,
               const double* vknots, const double* const* W, const point* const* P, double U0,
               double U1, double V0, double V1, surface* sf, stacks* s);
// IGES 102: joins curves[0 .. n] in order into one. Piece k is placed over
// [S_k, S_k + (b_k - a_k)] with S_0 = 0 (its own parameters shifted); the degrees are raised to
// the largest, the junction knots are repeated exactly p times. A gap up to tol moves both end
// poles to its midpoint; a larger gap is type 17. `form` is ignored; `work` is not used.
short N_igs102(int32_t n, curve* const* curves, short form, double tol, curve* out, stacks* work,
               stacks* s);

// ---- Approximation, projection, fitting, extension and clean-up ------------------------------
//
// The functions marked "(OCCT)" run their geometric search or approximation through Open CASCADE;
// in a build without it (KERNEL_WITH_OCCT off) they fail with type 13. An OCCT failure is type 13,
// its running out of memory type 15; inputs are checked finite before OCCT sees them (type 14) and
// records OCCT would refuse get the library's types first (degree 3, poles 1 or 2, weight 5,
// multiplicity 21). Approximations check their result at samples against what they approximate
// and fail with type 19 when it misses the tolerance or needs more than 1,000 spans a direction.
// Results are deterministic; a caller's callback is called on the calling thread only, one call at
// a time, and is not kept after the call returns.

// A polynomial curve of `degree` (the callers pass 3) over exactly [t0, t1] that follows
// t -> eval(t) parametrically within tol: least squares on simple knots (C^(degree - 1)), from
// the given inner breaks (else four equal spans), every span whose sampled deviation exceeds tol/2
// halved. eval answers 0 on success; a failure or a point that is not finite is type 13. An
// inverted range is type 6. `continuity`, `reserved`, `factor` and `eps` are accepted and ignored.
short N_apppca(int (*eval)(double t, point* out), double t0, double t1, const double* breaks,
               int32_t nbreaks, short degree, short continuity, void* reserved, double tol,
               double factor, double eps, curve* out, stacks* s);
// (OCCT) The plane offset C + d * unit(V x C') of the base within tol over the base's range
// (V = normal; a zero V is type 11, a vanishing V x C' type 8, or 13 when OCCT meets it first).
// `degree` is the highest degree the approximation may use (at least 3); the flags are ignored.
// A base with a corner (a G1 break) has no such offset: type 17.
short N_appocs(const curve* base, const point* normal, double d, short degree, short flag1,
               short flag2, double tol, curve* out, stacks* s);
// The offset P + d * unit(Su x Sv) of the base over its box (the base's parameters) within
// min(tolu, tolv). A base whose unit normal is a spline of the base's own space (planes, spheres,
// cylinders, cones and tori made by revolving or ruling lines and arcs) gets its exact offset in
// that space (the base's knots, degrees and weights); any other is approximated by OCCT (a
// polynomial surface of degree at most 14, type 13 without OCCT) and checked at samples. Where
// the base has no normal (a pole, an apex) the limit of its normal from inside is used. The work
// is bounded by the request only: a tolerance below 1e-12 of the offset's size (the base's poles'
// box and |d|) is type 19 at once, as is an approximation that misses the tolerance. `du`, `dv`
// and `mode` are accepted and not needed.
short N_apposs(const surface* base, double d, short du, short dv, short mode, double tolu,
               double tolv, surface* out, stacks* s);
// The classification of a surface: type 3 when every pole lies within tol of one plane (tol not
// above 0: 1e-9 of the net's size), with the unit normal in `vector` (oriented as Su x Sv at the
// middle of the box); else type 0 and a zero vector. Of the other outputs (each may be null)
// origin receives the first pole of a plane, axis1 and axis2 the plane's axes, uClosed and
// vClosed the closure flags, sense 1, the rest zeros.
short N_surtyp(const surface* sf, double tol, point* origin, point* axis1, point* axis2,
               double* radius1, point* vector, double* radius2, double* angle, double* uPeriod,
               double* vPeriod, point* extra1, point* extra2, short* uClosed, short* vClosed,
               short* type, short* sense, stacks* s);
// Bounds a, b, c of |Suu|, |Suv| and |Svv| over a patch: for a polynomial patch the largest
// second differences of its net with their knot factors (true bounds); for a rational one the
// largest values at 17 x 17 points of each span, enlarged by a quarter. d is accepted and not used.
short N_surbod(const surface* patch, double d, double* a, double* b, double* c);
// (OCCT) The Bezier patches of a surface, each a record over its own span (rational when the
// surface is), all from s: *patches receives (g + 1) * (h + 1) patch pointers, row i (along u) at
// index i * (h + 1).
short N_toosdc(const surface* sf, surface*** patches, int32_t* g, int32_t* h, stacks* s);
// The profile swept along the path: S(u, v) = path(u) + R(u) (profile(v) - path(u0)), R the
// rotation-minimising frame carried from the path's start (the identity there), so no reference
// vector is needed; `vector` and the flags are accepted and ignored. u runs over the path's
// range, v over the profile's (its knots and weights kept); position and frame are C1 cubic
// pieces within tol. A path with a vanishing tangent or a corner is type 17; a tol finer than
// doubles resolve at the sweep's size (1e-14 of its largest coordinate, twice over) is type 19
// at once. A circle turning
// counter-clockwise about the path's start tangent gives a tube whose Su x Sv points inwards; with
// u reversed it faces outwards.
short N_ascsws(const curve* path, const curve* profile, const point* vector, const void* r1,
               const void* r2, short flag1, double value, short flag2, short flag3, double tol,
               surface* out, stacks* s);
// (OCCT) The closest point of the surface to p: the nearest of OCCT's orthogonal projections, the
// feet on the four boundary curves, the corners and samples of every span, the nearest eight of
// them polished by damped Newton steps (along their edge, then freely); among equally near points (within 1e-12 relative) the one nearest to the start (u0, v0)
// in parameters. A point beyond an edge gets the nearest boundary point. nearest may be null; the
// tolerances are accepted and not needed.
short N_gprsin(const surface* sf, const point* p, double u0, double v0, double tolu, double tolv,
               double* u, double* v, point* nearest);
// (OCCT) The closest point of the curve to p, its ends and samples of every span among the
// candidates (ties: the one nearest rec->start, else the start of the range; rec may be null).
// found is 1 and t, nearest (may be null) are set when the point lies within maxdist (a negative
// maxdist: no limit); else found is 0 and t and nearest are left alone. tol and eps are not needed.
short N_gprgcp(const curve* c, const point* p, double maxdist, double tol, double eps, gcprec* rec,
               double* t, point* nearest, short* found, stacks* s);
// (OCCT) The parameter *t at `fraction` (0 .. 1, else type 6) of the curve's arc length from its
// start. A negative *length is replaced by the curve's length first (the first of a series of
// calls); otherwise *length is used as given. tol is the accuracy of the arc length (not above 0:
// 1e-9 of the length). step and mode are ignored.
short N_gprpal(const curve* c, double fraction, double step, double tol, short mode, double* length,
               double* t, stacks* s);
// A B-spline function over [0, 1] through values[0 .. n] at s_i = i / n: for degree 3 and at least
// five values the complete cubic spline (knots at every s_i, end slopes from five-point one-sided
// differences), else (or when that one is not monotone) averaged knots. Values that do not
// increase (or decrease) strictly, or a function that is not monotone, are type 16. `mode` is
// ignored. The arrays come from s (the record keeps s).
short N_fitgfi(const double* values, int32_t n, short degree, short mode, cfunction* f, stacks* s);
// The exact composition s -> c(f(s)) over f's range: Bezier pieces between f's knots and the
// parameters where f crosses c's inner knots, of degree p * q (beyond 25: type 3), joined with
// knots of that multiplicity; rational when c is. f's coefficients must lie within c's domain
// (within 1e-9; else type 6). `work` is not used.
short N_gprcrp(const curve* c, const cfunction* f, curve* out, stacks* work, stacks* s);
// The basis function N_{i,p}(u) of the knot vector (Cox-de Boor; the last function is 1 at the
// last knot, N_{n,p}(U[m]) = 1). An index outside 0 .. n (n = m - p - 1) is type 7 and reads
// nothing; a vector shorter than 2 p + 2 knots or decreasing where read is type 4. `mode` is
// ignored.
short N_kntbas(const knotrec* knots, int32_t i, short p, double u, short mode, double* value);
// The Greville abscissae out[i] = (U[i + 1] + ... + U[i + p]) / p, i = 0 .. m - p - 1.
short N_kntand(const knotrec* knots, short p, double* out);
// (OCCT) A curve through points[0 .. n]. closed: OCCT's periodic interpolation of the distinct
// points (a point within 1e-12 of the one before dropped, and the last ones while they repeat the
// first; fewer than three left is type 17), returned clamped with its end pole equal to its start
// pole exactly. Open: two distinct points give the straight; more are approximated by OCCT at
// their chord-length parameters within tol there (degrees 3 to 8, C2). The result is
// two-dimensional when every z is 0. The flags are ignored.
short N_fitcae(const point* points, int32_t n, short closed, short flag1, short flag2, double tol,
               short flag3, curve* out, stacks* s);
// Extends the surface in place at one side (dir 1 u, 2 v; end 1 the low side, 2 the high one) by
// `length` in model space: every line across that side continues its end polynomial over one
// new span, so the old part keeps its poles and knots exactly (the old end knot stays with the
// degree's multiplicity), the parameter step chosen so that the lines' extensions average
// `length`. New arrays from the record's own stack (else s). 0 changes nothing, a negative length
// is type 6, weights that do not stay positive type 17. `mode` is ignored.
short N_surxsd(surface* sf, double length, short dir, short end, short mode, stacks* s);
// (OCCT) Removes, in place, the inner knots that OCCT can remove within tol / 4 each, and keeps
// the result only when its trace stays within tol of the curve's at samples of every span (else,
// or with tol not above 0, the curve stays as it was). New arrays from the record's own stack
// (else s).
short N_toocra(curve* c, double tol, stacks* s);
// Checks the surface and keeps it unchanged (the re-approximation is not needed).
short N_toordp(surface* sf, double tol, short mode, stacks* s);

#ifdef __cplusplus
}
#endif
