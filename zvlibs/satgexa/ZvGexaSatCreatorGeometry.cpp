// The SAT creator's geometry records: points, exact B-spline curves and surfaces, and the
// parameter-space curves of coedges.
#include "ZvCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatPcurveSubtypes.h"
#include "ZvSatSurfaceSubtypes.h"

namespace {

// The fit tolerance used by the overloads that are called without one.
constexpr double kDefaultFitTolerance = 1e-6;
// The form word of a full exact curve or surface.
constexpr const char* kFullForm = "full";

// An interval bounded on both sides, from low to high.
ZvSatInterval Bounded(double low, double high) {
  ZvSatInterval interval;
  interval.lowBounded = true;
  interval.low = low;
  interval.highBounded = true;
  interval.high = high;
  return interval;
}

// The form intervals a full exact surface carries: written only for other forms, low 1, high 0.
ZvSatInterval UnusedRange() { return Bounded(1.0, 0.0); }

// Assigns the text and reports a failed allocation as out of memory.
ZvResultCode SetWord(ZvStdString& word, const char* text) {
  word = text;
  if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// Registers the subtype in the file's shared table, which owns it from then on; a subtype the
// table refuses is deleted.
ZvResultCode RegisterSubtype(ZvSatFile& file, ZvSatSubtype* subtype, ZvSatSubtype*& out) {
  unsigned int number = 0;
  // Any failure of AddSubtype is reported as out of memory, and number is not used further.
  if (file.AddSubtype(subtype, number) != ZV_OK) {
    delete subtype;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  out = subtype;
  return ZV_OK;
}

// Appends one pole as x and y, then z only in 3D, then the weight only when rational. A 2D
// rational pole adds three values, and a 3D rational pole adds four.
ZvResultCode AppendPoint(const cpoint& pole, bool threeD, bool rational,
                         ZvStdVector<double>& values) {
  double x = 0.0, y = 0.0, z = 0.0;
  A_exteco(&pole, &x, &y, &z);
  values.push_back(x);
  values.push_back(y);
  if (threeD) values.push_back(z);
  if (rational) {
    double w = 1.0;
    A_extwei(&pole, &w);
    values.push_back(w);
  }
  if (values.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

// Groups runs of equal knot values in knots[0..lastIndex] into (value, multiplicity) pairs, then
// drops one copy at each end. Knots 0,0,0,0,1,1,1,1 with lastIndex 7 give (0,4) and (1,4) before
// the drops and (0,3) and (1,3) after. Values are compared exactly, so knots that differ only by
// rounding stay separate.
ZvResultCode MakeKnotsWithMultiplicities(int32_t lastIndex, const double* knots,
                                         ZvStdVector<ZvSatKnot>& out) {
  if (lastIndex < 0 || !knots) ZV_FAIL_WITH(ZV_FAIL);
  double current = knots[0];
  uint32_t count = 1;
  for (int32_t j = 1; j <= lastIndex; ++j) {
    if (knots[j] == current) {
      ++count;
      continue;
    }
    out.push_back(ZvSatKnot(current, count));
    current = knots[j];
    count = 1;
  }
  // The last group is pushed here, already one copy short.
  out.push_back(ZvSatKnot(current, count - 1));
  if (out.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // One copy fewer at the start too (a lone knot value already lost its copy at the end).
  if (out[0].second > 0) out[0].second -= 1;
  return ZV_OK;
}

// Decides for each of the four sides of the parameter box whether it collapses to a point. It
// evaluates the side's corner and midpoint and checks whether the two lie closer than tolerance.
ZvResultCode FindNurbsSurfaceSingularities(const surface* s, double tolerance, bool& lowU,
                                           bool& highU, bool& lowV, bool& highV) {
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  U_surpar(s, &u0, &u1, &v0, &v1);
  const double um = (u0 + u1) / 2.0, vm = (v0 + v1) / 2.0;
  struct SideTest {
    double ua, va, ub, vb;
    short uSide, vSide;
    bool* flag;
  };
  const SideTest tests[] = {
      {u0, v0, u0, vm, 1, 1, &lowU},
      {u1, v0, u1, vm, 2, 1, &highU},
      {u0, v0, um, v0, 2, 1, &lowV},
      {u0, v1, um, v1, 2, 2, &highV},
  };
  for (const SideTest& t : tests) {
    point a, b;
    // A failed evaluation aborts with the converted Gexa error, and the flags of the sides not yet
    // tested stay as they were.
    if (N_surevn(s, t.ua, t.va, t.uSide, t.vSide, &a) != 0 ||
        N_surevn(s, t.ub, t.vb, t.uSide, t.vSide, &b) != 0)
      ZV_FAIL_WITH(ConvertGexaErrorToQkStatus());
    *t.flag = Distance(a, b) < tolerance;
  }
  return ZV_OK;
}

ZvResultCode MakeSingularityWord(bool low, bool high, ZvStdString& word) {
  // Builds the word from the two flags: both true gives "both", only low gives "low", only high
  // gives "high", and neither gives "none".
  ZV_CHECK(SetWord(word, low && high ? "both" : low ? "low" : high ? "high" : "none"));
  return ZV_OK;
}

// ---- Points ---------------------------------------------------------------------------------

ZvResultCode ZvGexaSatCreator::WritePoint(const point* p, const ZvGexaAttribute* attributes,
                                          int& index) {
  // StoreEntity receives the record with the attribute chain and returns its index.
  ZvSatEntityPoint* record = new ZvSatEntityPoint;
  if (!record) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  record->m_position.x = p->x;
  record->m_position.y = p->y;
  record->m_position.z = p->z;
  ZV_CHECK(StoreEntity(record, attributes, index));
  return ZV_OK;
}

// The overloads without an index argument discard the index returned.
ZvResultCode ZvGexaSatCreator::WritePoint(const point* p) {
  int index = -1;
  ZV_CHECK(WritePoint(p, nullptr, index));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WritePoint(const ZvGexaPoint* p) {
  int index = -1;
  ZV_CHECK(WritePoint(&p->GetPoint(), p->GetFirstAttribute(), index));
  return ZV_OK;
}

// ---- Curves ---------------------------------------------------------------------------------

ZvResultCode ZvGexaSatCreator::MakeBSplineCurve(const curve* c, unsigned int dimension,
                                                ZvStdAutoPtr<ZvSatBSplineCurve>& out) {
  // out holds the block from the start, so a failure at any later step leaves the block to the
  // auto pointer.
  out.reset(new ZvSatBSplineCurve);
  if (!out.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvSatBSplineCurve& block = *out.get();
  int32_t lastPole = -1, lastKnot = -1;
  cpoint* poles = nullptr;
  int16_t degree = 0;
  double* knots = nullptr;
  // U_curbre yields the last pole index and the last knot index, which the loops below treat as
  // inclusive bounds, along with the pole array, the degree and the knot array.
  U_curbre(c, &lastPole, &poles, &degree, &lastKnot, &knots);
  block.m_dimension = dimension;
  // Rational and closed are read from the curve, while periodic is always false.
  block.m_rational = U_iscurr(c) == 1;
  block.m_degree = static_cast<uint32_t>(degree);
  block.m_closed = U_iscurc(c) == 1;
  block.m_periodic = false;
  ZV_CHECK(MakeKnotsWithMultiplicities(lastKnot, knots, block.m_knots));
  for (int32_t i = 0; i <= lastPole; ++i)
    ZV_CHECK(AppendPoint(poles[i], dimension == 3, block.m_rational, block.m_controlValues));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::FillInIntcur(const curve* c, double tolerance,
                                            ZvSatSubtypeIntcur* subtype) {
  // A full-form intcurve: the 3D B-spline from MakeBSplineCurve, no surfaces, a
  // default-constructed range and the given fit tolerance.
  ZV_CHECK(SetWord(subtype->m_formWord, kFullForm));
  ZV_CHECK(MakeBSplineCurve(c, 3, subtype->m_fullCurve));
  subtype->m_fullTolerance = tolerance;
  subtype->m_surface1 = nullptr;
  subtype->m_surface2 = nullptr;
  subtype->m_range = ZvSatInterval();
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::MakeSubCurve(const curve* c, double tolerance,
                                            ZvSatSubtype*& out) {
  ZvStdAutoPtr<ZvSatSubtypeExactcur> subtype(new ZvSatSubtypeExactcur);
  if (!subtype.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(FillInIntcur(c, tolerance, subtype.get()));
  double start = 0.0, end = 0.0;
  // The exact range is the curve's own parameter range, as given by U_curpar.
  U_curpar(c, &start, &end);
  subtype->m_exactRange = Bounded(start, end);
  // From here the file's table owns the subtype, and out points to it.
  ZV_CHECK(RegisterSubtype(*p_sat_file, subtype.release(), out));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteCurve(const curve* c, const ZvGexaAttribute* attributes,
                                          double tolerance, int& index) {
  ZvStdAutoPtr<ZvSatEntityIntcurve> record(new ZvSatEntityIntcurve);
  if (!record.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  record->m_definition.reversed = false;
  // The subtype is built and registered before the record is stored; if that fails, the auto
  // pointer deletes the record.
  ZV_CHECK(MakeSubCurve(c, tolerance, record->m_definition.subtype));
  ZV_CHECK(StoreEntity(record.release(), attributes, index));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteCurve(const ZvGexaCurve* c, double tolerance, int& index) {
  ZvGexaStack stack;
  curve* nurbs = nullptr;
  // The curve is first made into one exact NURBS, and the same tolerance is written as its fit
  // tolerance.
  ZV_CHECK(c->MakeSingleNurbs(stack(), kZvGexaNurbsExact, tolerance, nurbs));
  ZV_CHECK(WriteCurve(nurbs, c->GetFirstAttribute(), tolerance, index));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteCurve(const curve* c) {
  int index = -1;
  ZV_CHECK(WriteCurve(c, nullptr, kDefaultFitTolerance, index));
  return ZV_OK;
}

// ---- Surfaces -------------------------------------------------------------------------------

ZvResultCode ZvGexaSatCreator::MakeBSplineSurface(const surface* s,
                                                  ZvStdAutoPtr<ZvSatBSplineSurface>& out) {
  out.reset(new ZvSatBSplineSurface);
  if (!out.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvSatBSplineSurface& block = *out.get();
  int32_t lastU = -1, lastV = -1, lastUKnot = -1, lastVKnot = -1;
  cpoint** poles = nullptr;
  int16_t degreeU = 0, degreeV = 0;
  double* knotsU = nullptr;
  double* knotsV = nullptr;
  U_surbre(s, &lastU, &lastV, &poles, &degreeU, &degreeV, &lastUKnot, &lastVKnot, &knotsU,
           &knotsV);
  block.m_rational = U_issurr(s) == 1;
  block.m_degreeU = static_cast<uint32_t>(degreeU);
  block.m_degreeV = static_cast<uint32_t>(degreeV);
  // Closed and periodic are set together in each direction from U_issurc, which is asked with 1
  // for U and 2 for V.
  block.m_closedU = block.m_periodicU = U_issurc(s, 1) == 1;
  block.m_closedV = block.m_periodicV = U_issurc(s, 2) == 1;
  bool lowU = false, highU = false, lowV = false, highV = false;
  // Collapsed sides are judged with the creator's p_write_tolerance, not with the fit tolerance
  // passed to MakeSubSurface.
  ZV_CHECK(FindNurbsSurfaceSingularities(s, p_write_tolerance, lowU, highU, lowV, highV));
  ZV_CHECK(MakeSingularityWord(lowU, highU, block.m_singularityU));
  ZV_CHECK(MakeSingularityWord(lowV, highV, block.m_singularityV));
  ZV_CHECK(MakeKnotsWithMultiplicities(lastUKnot, knotsU, block.m_knotsU));
  ZV_CHECK(MakeKnotsWithMultiplicities(lastVKnot, knotsV, block.m_knotsV));
  // Poles are written row by row with U varying fastest: for 3 by 2 poles the order is [0][0],
  // [1][0], [2][0], [0][1] and so on. Each pole is 3D.
  for (int32_t j = 0; j <= lastV; ++j)
    for (int32_t i = 0; i <= lastU; ++i)
      ZV_CHECK(AppendPoint(poles[i][j], true, block.m_rational, block.m_controlValues));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::MakeSubSurface(const surface* s, double tolerance,
                                              ZvSatSubtype*& out) {
  ZvStdAutoPtr<ZvSatSubtypeExactsur> subtype(new ZvSatSubtypeExactsur);
  if (!subtype.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(SetWord(subtype->m_formWord, kFullForm));
  ZvStdAutoPtr<ZvSatBSplineSurface> block;
  ZV_CHECK(MakeBSplineSurface(s, block));
  // The subtype takes the block here. Its singularity words are then copied into the subtype's own
  // fields, and the copies are checked for allocation.
  subtype->m_fullSurface = block.release();
  subtype->m_fullTolerance = tolerance;
  // All four form intervals get UnusedRange, because the form is full.
  subtype->m_uRange = UnusedRange();
  subtype->m_vRange = UnusedRange();
  subtype->m_exactURange = UnusedRange();
  subtype->m_exactVRange = UnusedRange();
  subtype->m_uSingularity = subtype->m_fullSurface->m_singularityU;
  subtype->m_vSingularity = subtype->m_fullSurface->m_singularityV;
  if (subtype->m_uSingularity.IsOkay() != ZV_OK || subtype->m_vSingularity.IsOkay() != ZV_OK)
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(RegisterSubtype(*p_sat_file, subtype.release(), out));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteSurface(const surface* s, const ZvGexaAttribute* attributes,
                                            double tolerance, int& index) {
  ZvStdAutoPtr<ZvSatEntitySpline> record(new ZvSatEntitySpline);
  if (!record.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  record->m_definition.reversed = false;
  // As with curves, the subtype is registered before the record is stored.
  ZV_CHECK(MakeSubSurface(s, tolerance, record->m_definition.subtype));
  ZV_CHECK(StoreEntity(record.release(), attributes, index));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteSurface(const ZvGexaSurface* s, double tolerance,
                                            int& index) {
  ZvGexaStack stack;
  surface* nurbs = nullptr;
  // The fit tolerance written is the deviation the form achieves, measured, not the one asked.
  double achieved = tolerance;
  ZV_CHECK(s->MakeMeasuredNurbs(stack(), tolerance, nurbs, achieved));
  ZV_CHECK(WriteSurface(nurbs, s->GetFirstAttribute(), achieved, index));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteSurface(const surface* s) {
  int index = -1;
  // The overloads without a tolerance use kDefaultFitTolerance and discard the index.
  ZV_CHECK(WriteSurface(s, nullptr, kDefaultFitTolerance, index));
  return ZV_OK;
}

ZvResultCode ZvGexaSatCreator::WriteSurface(const ZvGexaSurface* s) {
  int index = -1;
  ZV_CHECK(WriteSurface(s, kDefaultFitTolerance, index));
  return ZV_OK;
}

// ---- Parameter-space curves -----------------------------------------------------------------

ZvResultCode ZvGexaSatCreator::MakeSubPcurve(const curve* c, double tolerance,
                                             ZvSatSurfaceBase* surface, bool sameSense,
                                             ZvSatSubtype*& out) {
  ZvStdAutoPtr<ZvSatSubtypeExpParcur> subtype(new ZvSatSubtypeExpParcur);
  if (!subtype.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The pcurve is a 2D B-spline that lies in the surface's parameter space.
  ZV_CHECK(MakeBSplineCurve(c, 2, subtype->m_curve));
  subtype->m_fitTolerance = tolerance;
  if (!surface) ZV_FAIL_WITH(ZV_FAIL);
  // The copy shares the surface's subtype, which the writer then refers to.
  ZV_CHECK(surface->MakeCopy(subtype->m_surface));
  // When the senses differ, the copy must be a spline surface, and its reversed flag is toggled;
  // any other surface type fails.
  if (!sameSense) {
    if (!subtype->m_surface->CanSafelyCastToType(kZvSatTagSurfaceSpline))
      ZV_FAIL_WITH(ZV_FAIL);
    ZvSatSurfaceSpline* spline = static_cast<ZvSatSurfaceSpline*>(subtype->m_surface);
    spline->reversed = !spline->reversed;
  }
  // If registration fails, RegisterSubtype deletes the subtype together with its copied surface.
  ZV_CHECK(RegisterSubtype(*p_sat_file, subtype.release(), out));
  return ZV_OK;
}
