// Composite curves.
#include "ZvGexaCompositeCurve.h"

#include <algorithm>

#include "ZvCoordinateSystem.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"
#include "ZvGexaStraight.h"
#include "ZvSwap.h"

namespace {

// Junctions this close count as joined.
constexpr double kJoined = 1e-12;

struct EndPair {
  point start, end;
};

ZvResultCode EndsOf(const ZvGexaCurve* c, EndPair& ends) {
  ZV_CHECK(c->GetEndPoints(ends.start, ends.end));
  return ZV_OK;
}

}  // namespace

// Deletes every member still held, so each curve passed to AddCurve, or copied in, belongs to the
// composite from then on.
ZvGexaCompositeCurve::~ZvGexaCompositeCurve() {
  for (ZvGexaCurve* member : m_members) delete member;
}

// The curve is pushed first and the vector's state checked after; on failure this returns out of
// memory and the callers still hold the curve they passed in.
ZvResultCode ZvGexaCompositeCurve::Append(ZvGexaCurve* curve) {
  m_members.push_back(curve);
  if (m_members.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaCompositeCurve::AddCurve(ZvGexaCurve* curve) {
  if (!curve) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(Append(curve));
  return ZV_OK;
}

// The copy goes into the holder before the result code is tested, so a copy handed back together
// with a failure is still deleted. It is released only once Append has succeeded.
ZvResultCode ZvGexaCompositeCurve::AppendCopy(const ZvGexaCurve* curve, bool reversed) {
  if (!curve) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaCurve* copy = nullptr;
  ZvResultCode rc = reversed ? curve->MakeReversedCopy(copy) : curve->MakeCopy(copy);
  ZvStdAutoPtr<ZvGexaCurve> held(copy);
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  ZV_CHECK(Append(held.get()));
  held.release();
  return ZV_OK;
}

ZvResultCode ZvGexaCompositeCurve::AddCopyOfCurve(const ZvGexaCurve* curve) {
  ZV_CHECK(AppendCopy(curve, false));
  return ZV_OK;
}

ZvResultCode ZvGexaCompositeCurve::AddReversedCopyOfCurve(const ZvGexaCurve* curve) {
  ZV_CHECK(AppendCopy(curve, true));
  return ZV_OK;
}

// A single curve is handed over as it is, with no wrapper. For more, the member vector is reserved
// to the full count and its state checked once, before any curve is added.
ZvResultCode ZvGexaCompositeCurve::AbsorbCurvesIntoSingle(ZvStdVector<ZvGexaCurve*>& curves,
                                                          ZvStdAutoPtr<ZvGexaCurve>& result) {
  ZV_CHECK(zv_assert2(curves.size() > 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  if (curves.size() == 1) {
    result.reset(curves[0]);
    return ZV_OK;
  }
  ZvStdAutoPtr<ZvGexaCompositeCurve> composite(new ZvGexaCompositeCurve);
  ZV_CHECK(composite.IsOkay());
  composite->m_members.reserve(curves.size());
  ZV_CHECK(composite->m_members.IsOkay());
  for (ZvGexaCurve* c : curves) ZV_CHECK(composite->AddCurve(c));
  result.reset(composite.release());
  return ZV_OK;
}

// The member is swapped for a reversed copy only when the copy succeeds; otherwise it stays as it
// was and the partial copy is deleted. Every reversal marks the chain as orientation-suspect.
ZvResultCode ZvGexaCompositeCurve::ReverseMember(uint32_t index) {
  ZvGexaCurve* reversed = nullptr;
  ZvResultCode rc = m_members[index]->MakeReversedCopy(reversed);
  if (rc != ZV_OK) {
    delete reversed;
    ZV_FAIL_WITH(rc);
  }
  delete m_members[index];
  m_members[index] = reversed;
  m_suspect = true;
  return ZV_OK;
}

// Treats the chain as closed. S and E are the open ends of the part fixed so far: E is where the
// next front member must start, S where the next back member must end. The first member is settled
// against both of its neighbours, then members are taken from the front or the back, whichever
// lies nearer. The one member left in the middle must fit between E and S.
ZvResultCode ZvGexaCompositeCurve::FixupOrientations() {
  const uint32_t n = m_members.size();
  if (n < 2) return ZV_OK;
  EndPair first, second, last;
  ZV_CHECK(EndsOf(m_members[0], first));
  ZV_CHECK(EndsOf(m_members[1], second));
  ZV_CHECK(EndsOf(m_members[n - 1], last));
  point S = first.start, E = first.end;
  const double asIs = std::min({Distance(E, second.start), Distance(E, second.end),
                                Distance(S, last.end), Distance(S, last.start)});
  const double reversedFit = std::min({Distance(S, second.start), Distance(S, second.end),
                                       Distance(E, last.end), Distance(E, last.start)});
  // Member 0 is reversed only when it is not already joined and swapping its ends gives a strictly
  // closer fit. With ties it keeps its direction.
  if (asIs > kJoined && reversedFit < asIs) {
    ZV_CHECK(ReverseMember(0));
    std::swap(S, E);
  }
  uint32_t front = 1, back = n - 1;
  while (front < back) {
    EndPair f, b;
    ZV_CHECK(EndsOf(m_members[front], f));
    ZV_CHECK(EndsOf(m_members[back], b));
    const double a = Distance(E, f.start), bb = Distance(E, f.end);
    const double c = Distance(S, b.end), e = Distance(S, b.start);
    // The side whose candidate has the nearer end is taken; on a tie the front member is taken.
    // For example, with E at (1,0), a front member ending 0.5 away and a back member ending 0.2
    // from S, the back member is placed.
    if (std::min(a, bb) > std::min(c, e)) {
      // The back member should end at S. It is reversed only when its end is not already joined
      // there and its start is closer.
      if (c > kJoined && c > e) {
        ZV_CHECK(ReverseMember(back));
        std::swap(b.start, b.end);
      }
      // After any swap, the chain grows backwards: S moves to the placed member's start.
      S = b.start;
      --back;
    } else {
      if (a > kJoined && a > bb) {
        ZV_CHECK(ReverseMember(front));
        std::swap(f.start, f.end);
      }
      // E moves to the placed front member's end, which is where the next front member must begin.
      E = f.end;
      ++front;
    }
  }
  // Here front equals back. For two members this is member 1, since the loop never ran.
  EndPair m;
  ZV_CHECK(EndsOf(m_members[front], m));
  const double fit = std::min(Distance(S, m.end), Distance(E, m.start));
  const double reversedMiddle = std::min(Distance(E, m.end), Distance(S, m.start));
  if (fit > kJoined && reversedMiddle < fit) ZV_CHECK(ReverseMember(front));
  return ZV_OK;
}

// Compares each member's start with the end of the one before it, wrapping round so that i = 0
// checks the last member's end against the first member's start. An empty chain reports no gaps. A
// single member is checked against its own start.
ZvResultCode ZvGexaCompositeCurve::DoGapsExist(double tolerance, bool& gaps) const {
  const uint32_t n = m_members.size();
  bool found = false;
  for (uint32_t i = 0; i < n; ++i) {
    EndPair previous, current;
    ZV_CHECK(EndsOf(m_members[i == 0 ? n - 1 : i - 1], previous));
    ZV_CHECK(EndsOf(m_members[i], current));
    if (Distance(previous.end, current.start) > tolerance) found = true;
  }
  gaps = found;
  return ZV_OK;
}

ZvResultCode ZvGexaCompositeCurve::GapFillers(double tolerance, bool closed,
                                              ZvStdMap<uint32_t, ZvGexaCurve*>& fillers) const {
  const uint32_t n = m_members.size();
  // Starting at 1 when the chain is open skips the closing junction.
  for (uint32_t i = closed ? 0 : 1; i < n; ++i) {
    EndPair previous, current;
    ZV_CHECK(EndsOf(m_members[i == 0 ? n - 1 : i - 1], previous));
    ZV_CHECK(EndsOf(m_members[i], current));
    if (Distance(previous.end, current.start) <= tolerance) continue;
    ZvStdAutoPtr<ZvGexaCurve> filler(new ZvGexaStraight(previous.end, current.start));
    ZV_CHECK(filler.IsOkay());
    // The slot is created before the straight is released, so if the map reports failure the
    // holder still deletes it. Fillers already stored stay in the map for the caller.
    ZvGexaCurve*& slot = fillers[i];
    if (fillers.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    slot = filler.release();
  }
  return ZV_OK;
}

// A failure while collecting deletes every filler made so far, and leaves the members untouched.
ZvResultCode ZvGexaCompositeCurve::FillInGaps(double tolerance, bool closed) {
  ZvStdMap<uint32_t, ZvGexaCurve*> fillers;
  ZvResultCode rc = GapFillers(tolerance, closed, fillers);
  if (rc != ZV_OK) {
    for (auto& entry : fillers) delete entry.second;
    ZV_FAIL_WITH(rc);
  }
  uint32_t inserted = 0;
  // The map runs in ascending key order, and each insertion shifts the later indexes by one, hence
  // the offset. For example, members [A,B,C,D] with fillers keyed 1 and 3: the first goes in at 1,
  // giving [A,f,B,C,D], and the second at 3+1=4, before D. A closing filler at key 0 starts the
  // chain.
  for (auto& entry : fillers) {
    ZvGexaCurve* filler = entry.second;
    // The entry is nulled before insertion, so the cleanup loop below does not delete this filler
    // a second time.
    entry.second = nullptr;
    m_members.insert(m_members.begin() + entry.first + inserted, filler);
    if (m_members.IsOkay() != ZV_OK) {
      delete filler;
      for (auto& rest : fillers) delete rest.second;
      ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    ++inserted;
  }
  return ZV_OK;
}

ZvResultCode ZvGexaCompositeCurve::GetMinMaxBox(minmaxbox& box) const {
  ZV_CHECK(zv_assert2(m_members.size() > 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  minmaxbox made;
  ZV_CHECK(m_members[0]->GetMinMaxBox(made));
  for (uint32_t i = 1; i < m_members.size(); ++i) {
    minmaxbox other;
    ZV_CHECK(m_members[i]->GetMinMaxBox(other));
    AccumlateBoxes(made, other);
  }
  box = made;
  return ZV_OK;
}

ZvResultCode ZvGexaCompositeCurve::Transform(const rmatrix* matrix) {
  for (ZvGexaCurve* member : m_members) ZV_CHECK(member->Transform(matrix));
  return ZV_OK;
}

// The count and the flag go on one line ahead of the member records, which the reader needs in
// order to know how many records follow.
ZvResultCode ZvGexaCompositeCurve::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaCompositeCurve"));
  ZV_CHECK(writer.Int(static_cast<int32_t>(m_members.size())));
  ZV_CHECK(writer.Int(m_suspect ? 1 : 0));
  ZV_CHECK(writer.EndLine());
  for (const ZvGexaCurve* member : m_members) ZV_CHECK(::Serialize(member, output));
  return ZV_OK;
}

// Members are appended after any already present. Only the value 1 reads as suspect.
ZvResultCode ZvGexaCompositeCurve::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvGexaRecordReader fields(reader);
  int32_t count = 0, suspect = 0;
  ZV_CHECK(fields.Count(count));
  ZV_CHECK(fields.Int(suspect));
  for (int32_t i = 0; i < count; ++i) {
    ZvStdAutoPtr<ZvGexaCurve> member;
    ZV_CHECK(::UnSerialize(reader, stack, member));
    ZV_CHECK(AddCurve(member.get()));
    member.release();
  }
  m_suspect = suspect == 1;
  return ZV_OK;
}

// Joins the members' own type strings, for example "composite curve (circle, circle)".
ZvResultCode ZvGexaCompositeCurve::GetTypeString(ZvStdString& text) const {
  ZvStdString made("composite curve (");
  for (uint32_t i = 0; i < m_members.size(); ++i) {
    ZvStdString member;
    ZV_CHECK(m_members[i]->GetTypeString(member));
    if (i > 0) made += ", ";
    made += member;
  }
  made += ")";
  ZV_CHECK(made.IsOkay());
  text = made;
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaCompositeCurve::MakeCopy(ZvGexaCurve*& copy) const {
  ZvStdAutoPtr<ZvGexaCompositeCurve> made(new ZvGexaCompositeCurve);
  ZV_CHECK(made.IsOkay());
  for (const ZvGexaCurve* member : m_members) ZV_CHECK(made->AddCopyOfCurve(member));
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), *this, copy));
  return ZV_OK;
}

// Reversing each member and then their order makes the copy run from the old end back to the old
// start.
ZvResultCode ZvGexaCompositeCurve::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZvStdAutoPtr<ZvGexaCompositeCurve> made(new ZvGexaCompositeCurve);
  ZV_CHECK(made.IsOkay());
  for (const ZvGexaCurve* member : m_members) ZV_CHECK(made->AddReversedCopyOfCurve(member));
  ZvReverseRange(made->m_members.begin(), made->m_members.end());
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), *this, copy));
  return ZV_OK;
}

// The members' own ranges are ignored except for their lengths. For example, members over [0, π]
// and [1, 2] give [0, π + 1].
ZvResultCode ZvGexaCompositeCurve::GetParameterRange(double& t0, double& t1) const {
  double sum = 0;
  for (const ZvGexaCurve* member : m_members) {
    double a = 0, b = 0;
    ZV_CHECK(member->GetParameterRange(a, b));
    sum += b - a;
  }
  t0 = 0;
  t1 = sum;
  return ZV_OK;
}

bool ZvGexaCompositeCurve::NurbsParameterizationCorrect() const {
  for (const ZvGexaCurve* member : m_members)
    if (!member->NurbsParameterizationCorrect()) return false;
  return true;
}

bool ZvGexaCompositeCurve::CanCorrectForNurbsParameterization() const {
  for (const ZvGexaCurve* member : m_members)
    if (!member->CanCorrectForNurbsParameterization()) return false;
  return true;
}

ZvResultCode ZvGexaCompositeCurve::CorrectForNurbsParameterization(double t,
                                                                   double& corrected) const {
  if (t < 0) {
    corrected = t;
    return ZV_OK;
  }
  // The joined form places each member's piece right after the previous one from 0, so the
  // member's own parameter is its start plus the offset into it, and its corrected parameter is
  // shifted back by that start.
  double s = 0;
  // s is where the current member starts in composite terms. The member that holds t is the first
  // one whose end, s + length, lies beyond t. For example, with lengths 2 and 3 and t = 3.5, the
  // second member is chosen and queried at a + 1.5, giving 2 + c − a.
  for (const ZvGexaCurve* member : m_members) {
    double a = 0, b = 0;
    ZV_CHECK(member->GetParameterRange(a, b));
    const double length = b - a;
    if (length > t - s) {
      if (member->NurbsParameterizationCorrect()) {
        corrected = t;
      } else {
        double c = 0;
        ZV_CHECK(member->CorrectForNurbsParameterization(a + t - s, c));
        corrected = s + c - a;
      }
      return ZV_OK;
    }
    s += length;
  }
  // Reached when t is at or past the total length.
  corrected = t;
  return ZV_OK;
}

// Fails for every range; only the whole composite converts.
ZvResultCode ZvGexaCompositeCurve::MakeSingleNurbs(stacks*, ZvGexaCurveNurbsMode, double, double,
                                                   double, curve*&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaCompositeCurve::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                                   double tolerance, curve*& record) const {
  ZV_CHECK(MakeSingleNurbsFromPieces(this, stack, mode, tolerance, record));
  return ZV_OK;
}

// Appends to the records without clearing them first.
ZvResultCode ZvGexaCompositeCurve::MakeNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                             double tolerance,
                                             ZvStdVector<curve*>& records) const {
  for (const ZvGexaCurve* member : m_members)
    ZV_CHECK(member->MakeNurbs(stack, mode, tolerance, records));
  return ZV_OK;
}

ZvResultCode ZvGexaCompositeCurve::GetEndPoints(point& start, point& end) const {
  ZV_CHECK(zv_assert2(m_members.size() > 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  EndPair first, last;
  ZV_CHECK(EndsOf(m_members[0], first));
  ZV_CHECK(EndsOf(m_members[m_members.size() - 1], last));
  start = first.start;
  end = last.end;
  return ZV_OK;
}

// True for an empty chain.
bool ZvGexaCompositeCurve::IsIsoParameterCurveLoop() const {
  for (const ZvGexaCurve* member : m_members)
    if (!member->IsIsoParameterCurveLoop()) return false;
  return true;
}

// The pieces are made on the caller's stack, while the pointer array lives on the local stack. A
// single piece is copied rather than joined. For several pieces, the join receives n − 1, the same
// count convention ApproximateTurns uses for N_igs102.
ZvResultCode MakeSingleNurbsFromPieces(const ZvGexaCurve* source, stacks* stack,
                                       ZvGexaCurveNurbsMode mode, double tolerance,
                                       curve*& record) {
  if (!source) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack own;
  ZvStdVector<curve*> pieces;
  ZV_CHECK(source->MakeNurbs(stack, mode, tolerance, pieces));
  const uint32_t n = pieces.size();
  if (n == 0) ZV_FAIL_WITH(ZV_FAIL);
  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  if (n == 1) {
    ZV_CHECK(ZvNurbsResult(U_curcop(pieces[0], made, stack)));
  } else {
    curve** array = S_getcua(static_cast<int32_t>(n), own());
    if (!array) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    for (uint32_t i = 0; i < n; ++i) array[i] = pieces[i];
    ZV_CHECK(ZvNurbsResult(
        N_igs102(static_cast<int32_t>(n - 1), array, 6, tolerance, made, own(), stack)));
  }
  record = made;
  return ZV_OK;
}
