// Knot utilities of the kernel that work on plain lists of values.
#include "qk/qkgu.h"

#include <cmath>
#include <vector>

#include "qk/qkos.h"

int32_t qkgu_DampenKnots(QkTA<double>& knots, double ratio, uint32_t count, QkTA<double>* inserted) {
  // Written with ! so that a NaN ratio is refused too; a ratio of exactly 1 is refused as well.
  if (!(ratio > 1.0) || !std::isfinite(ratio)) {
    qkos_ErrorMessage(1007, __FILE__, __LINE__, "ratio not above 1");
    return 1007;
  }
  // Knots must be finite and non-decreasing; repeated knots pass.
  for (uint32_t i = 0; i < knots.GetSize(); ++i)
    if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) {
      qkos_ErrorMessage(1007, __FILE__, __LINE__, "knots not sorted");
      return 1007;
    }
  // inserted ends up holding only this call's new knots, from all passes.
  if (inserted) inserted->ReSet();
  for (uint32_t pass = 0; pass < count; ++pass) {
    const uint32_t n = knots.GetSize();
    // With fewer than 3 knots no span has a neighbouring span to compare with.
    if (n < 3) break;
    // Each pass reads its own snapshot, so splits made in one pass do not change the comparisons
    // of that same pass.
    std::vector<double> values(n), out;
    for (uint32_t i = 0; i < n; ++i) values[i] = knots[i];
    out.push_back(values[0]);
    for (uint32_t i = 0; i + 1 < n; ++i) {
      const double span = values[i + 1] - values[i];
      const double left = i > 0 ? values[i] - values[i - 1] : 0.0;
      const double right = i + 2 < n ? values[i + 2] - values[i + 1] : 0.0;
      // A span is split when it is more than ratio times a nonzero neighbour, so a zero-length
      // neighbour from a repeated knot never causes a split; with ratio 2 and knots 0 1 4, span 3
      // exceeds 2 x 1, so 2.5 is inserted.
      const bool longer = (left > 0.0 && span > ratio * left) || (right > 0.0 && span > ratio * right);
      if (longer) {
        const double mid = 0.5 * (values[i] + values[i + 1]);
        out.push_back(mid);
        if (inserted) inserted->Add(mid);
      }
      out.push_back(values[i + 1]);
    }
    // A pass without a split leaves the knots unchanged, so later passes could change nothing and
    // the loop stops.
    if (out.size() == n) break;
    knots.ReSet();
    for (double v : out) knots.Add(v);
  }
  return 1000;
}

#include "qk/QkCompositeCurve.h"

int32_t QkCompositeCurve::GetCanonical(uint32_t& count, QkTA<QkCurve*>& curves, int& flag,
                                       QkTA<int32_t>& senses) const {
  // The outputs are cleared first, so afterwards they hold only this curve's segments and senses.
  curves.ReSet();
  senses.ReSet();
  curves.Append(m_segments);
  senses.Append(m_senses);
  count = m_segments.GetSize();
  flag = m_closed;
  return 1000;
}

int32_t QkCompositeCurve::AppendSegment(QkCurve* curve, int32_t sense) {
  if (!curve || (sense != 1 && sense != 2)) {
    qkos_ErrorMessage(1007, __FILE__, __LINE__, "no curve or a sense other than 1 and 2");
    return 1007;
  }
  // m_numSegments is brought back in step with the list size after each add.
  m_segments.Add(curve);
  m_senses.Add(sense);
  m_numSegments = m_segments.GetSize();
  return 1000;
}
