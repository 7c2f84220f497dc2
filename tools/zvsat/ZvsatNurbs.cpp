// zvsat nurbs FILE.sat: builds the NURBS-library record of every B-spline curve and surface block
// of the file over its whole knot range, as the SAT processor passes blocks to the library, and
// prints one line per block (record, subtype, degrees, pole counts, rational, 3-D, closed,
// range, end points or corners), then the counts built and refused. A refused block is listed
// with the library's error text; refusals do not make the command fail.
// With --cross-check every built record also goes to OCCT and back (bit-exact) and is evaluated
// both ways at 1,000 parameters (within 1e-12 of its box diagonal); a mismatch makes the command
// fail.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "ZvSatFile.h"
#include "ZvSatRecord.h"
#include "ZvSatSubtypeData.h"
#include "ZvsatCommand.h"
#include "ZvsatNurbsBlocks.h"

namespace {

// A work stack for one block.
class BlockStack {
 public:
  BlockStack() { N_inurbs(&m_stack); }
  ~BlockStack() { N_enurbs(&m_stack); }
  BlockStack(const BlockStack&) = delete;
  BlockStack& operator=(const BlockStack&) = delete;
  stacks* get() { return &m_stack; }

 private:
  stacks m_stack;
};

void PrintPoint(const point& p) { std::printf("(%.15g, %.15g, %.15g)", p.x, p.y, p.z); }

void PrintCurve(const curve* c) {
  double t0, t1;
  U_curpar(c, &t0, &t1);
  point a{}, b{};
  N_curevn(c, t0, 2, &a);
  N_curevn(c, t1, 1, &b);
  std::printf("degree %d, %d poles, %s, %s, %s, range [%.15g, %.15g], start ", c->p, c->n + 1,
              U_iscurr(c) ? "rational" : "polynomial", U_iscur3(c) ? "3-D" : "2-D",
              U_iscurc(c) ? "closed" : "open", t0, t1);
  PrintPoint(a);
  std::printf(", end ");
  PrintPoint(b);
}

void PrintSurface(const surface* f) {
  double u0, u1, v0, v1;
  U_surpar(f, &u0, &u1, &v0, &v1);
  std::printf(
      "degrees %d x %d, %d x %d poles, %s, %s in u, %s in v, range [%.15g, %.15g] x "
      "[%.15g, %.15g], corners",
      f->p, f->q, f->n + 1, f->m + 1, U_issurr(f) ? "rational" : "polynomial",
      U_issurc(f, 1) ? "closed" : "open", U_issurc(f, 2) ? "closed" : "open", u0, u1, v0, v1);
  const double us[2] = {u0, u1}, vs[2] = {v0, v1};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      point p{};
      N_surevn(f, us[i], vs[j], short(i + 1), short(j + 1), &p);
      std::printf(" ");
      PrintPoint(p);
    }
}

int Nurbs(const ZvsatArgs& args) {
  const char* path = args.files[0].c_str();
  ZvSatFile file;
  ZvResultCode rc = ZvsatReadSatFile(path, file);
  if (rc != ZV_OK) return ZvsatFailure("reading", path, rc);
  std::vector<ZvsatBlock> blocks;
  rc = ZvsatCollectBlocks(file, blocks);
  if (rc != ZV_OK) return ZvsatFailure("collecting the blocks of", path, rc);
  const bool cross = args.Has("--cross-check");
  if (cross && !qkocct::Available()) {
    std::fprintf(stderr, "zvsat: --cross-check needs a build with OCCT (KERNEL_WITH_OCCT)\n");
    return 1;
  }
  int built[2] = {0, 0}, refused[2] = {0, 0}, checked = 0, mismatched = 0;
  for (const ZvsatBlock& b : blocks) {
    std::printf("record %d, subtype %" PRIu32 " %s %s: ", b.record, b.subtype,
                file.GetSubtypes().GetSubtype(b.subtype)->GetTypeName(), b.place);
    BlockStack stack;
    const int kind = b.curveBlock ? 0 : 1;
    curve* c = nullptr;
    surface* f = nullptr;
    rc = kind == 0 ? ZvsatBuildCurve(*b.curveBlock, stack.get(), c)
                   : ZvsatBuildSurface(*b.surfaceBlock, stack.get(), f);
    if (rc == ZV_OK) {
      ++built[kind];
      if (c) PrintCurve(c);
      if (f) PrintSurface(f);
      if (cross) {
        const qkocct::CrossCheck k = ZvsatCrossCheckBlock(b).check;
        ++checked;
        mismatched += !k.Passed();
        if (k.type != 0)
          std::printf("; cross-check: refused by the bridge with type %d", k.type);
        else
          std::printf("; cross-check: %s, deviation %.3g of %.3g at %d samples%s",
                      k.roundTrip ? "round trip exact" : "ROUND TRIP DIFFERS", k.deviation,
                      k.tolerance, k.samples, k.Passed() ? "" : ": MISMATCH");
      }
      std::printf("\n");
    } else {
      ++refused[kind];
      const char* text = ZvLookupErrorMessage(rc);
      std::printf("refused: result %d: %s%s%s\n", static_cast<int>(rc),
                  text[0] ? text : "the block's values do not fit its knots",
                  rc > 2150 && rc <= 2171 ? ", in " : "",
                  rc > 2150 && rc <= 2171 ? E_errlab() : "");
    }
  }
  std::printf("curves: %d built, %d refused; surfaces: %d built, %d refused\n", built[0],
              refused[0], built[1], refused[1]);
  if (cross) {
    std::printf("cross-check: %d records, %d mismatched\n", checked, mismatched);
    if (mismatched > 0) return 1;
  }
  return 0;
}

}  // namespace

ZvsatCommand ZvsatNurbsCommand() {
  return {"nurbs",
          "FILE.sat",
          1,
          1,
          "the NURBS record of every B-spline curve and surface block, built and refused",
          {{"--cross-check", nullptr,
            "also convert each record to OCCT and back and compare both evaluations; fails on "
            "a mismatch"}},
          nullptr,
          Nurbs};
}
