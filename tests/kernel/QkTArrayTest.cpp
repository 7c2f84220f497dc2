// QkTA<T>: agreement with std::vector over random edits, growth, limits, caller buffers,
// searches, failed allocations and the dump text.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "KernelTestSupport.h"
#include "qk/QkContext.h"
#include "qk/QkMemPool.h"
#include "qk/QkTArray.h"

// Every member compiled for the element kinds the library uses.
template class QkTA<uint32_t>;
template class QkTA<int32_t>;
template class QkTA<double>;
template class QkTA<double*>;
template class QkTA<char>;
template class QkTA<QkVector3d>;
template class QkTA<void*>;

namespace {

class QkTArrayTest : public KernelTest {};

QkTA<int> Make(std::initializer_list<int> values) { return MakeArray<QkTA<int>>(values); }

// Differential test over 40 rounds of 400 steps. Each step applies one random edit to both the
// QkTA and a std::vector, then requires equal contents and a size no larger than the capacity. The
// array uses a context so that its memory pool can be checked for leaks at the end.
TEST_F(QkTArrayTest, AgreesWithStdVectorOverRandomEdits) {
  QkContext context;
  // Taken before any array exists. Once every round's array is destroyed, the pool must return to
  // this figure, so a leak in any edit path shows up.
  const uint32_t startInUse = context.GetMemPool()->GetMemoryInUse();
  // A fixed seed keeps the edit sequence reproducible from run to run.
  std::mt19937 rng(20261212);
  for (int round = 0; round < 40; ++round) {
    QkTA<int> a(context);
    std::vector<int> model;
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(testing::Message() << "round " << round << " step " << step);
      uint32_t size = static_cast<uint32_t>(model.size());
      // Values fall in -10..39, a narrow range, so finds, AddUnique and common-element searches
      // often meet duplicates.
      int value = static_cast<int>(rng() % 50) - 10;
      // Ten-way choice: inserts take two slots (0 and 1), and only a draw of 9 reaches the default
      // Add.
      switch (rng() % 10) {
        case 0:
        case 1: {  // insert, sometimes beyond the end
          // The index may pass the size by up to 3. The model is first zero-padded up to the
          // index, matching the array's gap filling; for example, size 2, index 5, count 1 gives
          // {a, b, 0, 0, 0, v}. A count of 0 still pads both.
          uint32_t index = static_cast<uint32_t>(rng() % (size + 4));
          uint32_t count = static_cast<uint32_t>(rng() % 4);
          a.InsertAt(index, value, count);
          if (index >= size) model.resize(index, 0);
          model.insert(model.begin() + index, count, value);
          break;
        }
        case 2: {  // remove a valid run
          if (size == 0) break;
          uint32_t index = static_cast<uint32_t>(rng() % size);
          // The count runs from 0 to size - index, so the removed run never passes the end.
          uint32_t count = static_cast<uint32_t>(rng() % (size - index + 1));
          a.RemoveAt(index, count);
          model.erase(model.begin() + index, model.begin() + index + count);
          break;
        }
        case 3: {  // rotate
          if (size == 0) break;
          // n in 0..size-1 is a left rotation that brings element n to the front, the same as
          // std::rotate with middle at begin() + n.
          uint32_t n = static_cast<uint32_t>(rng() % size);
          a.RotateArray(n);
          std::rotate(model.begin(), model.begin() + n, model.end());
          break;
        }
        case 4: {  // transpose by a divisor of the size
          if (size == 0) break;
          // Only divisors are offered, so the size splits exactly into rows times columns.
          std::vector<uint32_t> divisors;
          for (uint32_t c = 1; c <= size; ++c)
            if (size % c == 0) divisors.push_back(c);
          uint32_t columns = divisors[rng() % divisors.size()];
          uint32_t rows = size / columns;
          a.Transpose(columns);
          std::vector<int> t(size);
          for (uint32_t c = 0; c < columns; ++c)
            for (uint32_t r = 0; r < rows; ++r) t[c * rows + r] = model[r * columns + c];
          model = t;
          break;
        }
        case 5: {  // common elements with a random other array
          // The preloaded 12345 in common must be gone afterwards, showing the output is emptied
          // before it is filled.
          QkTA<int> other, common(context);
          std::vector<int> expected;
          for (int k = static_cast<int>(rng() % 8); k > 0; --k) {
            int v = static_cast<int>(rng() % 50) - 10;
            other.Add(v);
            // The expected result is every element of other that occurs anywhere in a, in other's
            // order with repeats kept.
            if (std::find(model.begin(), model.end(), v) != model.end()) expected.push_back(v);
          }
          common.Add(12345);  // emptied first
          a.FindCommonElements(other, common);
          EXPECT_EQ(Elements(common), expected);
          break;
        }
        case 6: {  // find
          // Sentinel: a miss must leave index at 777, and a hit must set it to the first matching
          // position.
          uint32_t index = 777;
          auto it = std::find(model.begin(), model.end(), value);
          EXPECT_EQ(a.FindElement(value, index), it != model.end());
          EXPECT_EQ(index, it != model.end() ? static_cast<uint32_t>(it - model.begin()) : 777u);
          // AddUnique returns true only when it appended, so the model grows only on a miss.
          EXPECT_EQ(a.AddUnique(value), it == model.end());
          if (it == model.end()) model.push_back(value);
          break;
        }
        case 7: {  // reverse a range
          if (size == 0) break;
          uint32_t start = static_cast<uint32_t>(rng() % size);
          // end falls in start..size, so the half-open range [start, end) stays inside the array
          // and may be empty.
          uint32_t end = start + static_cast<uint32_t>(rng() % (size - start + 1));
          a.ReverseArray(start, end);
          std::reverse(model.begin() + start, model.begin() + end);
          break;
        }
        case 8: {  // pop
          // Sentinel: Pop on an empty array must return false and leave out at 555.
          int out = 555;
          EXPECT_EQ(a.Pop(out), size > 0);
          if (size > 0) {
            EXPECT_EQ(out, model.back());
            model.pop_back();
          } else {
            EXPECT_EQ(out, 555);
          }
          break;
        }
        default:
          // Add returns the index the new element lands at, which is the old size.
          EXPECT_EQ(a.Add(value), size);
          model.push_back(value);
      }
      // ASSERT stops at the first divergence, and SCOPED_TRACE names the round and step where it
      // happened.
      ASSERT_EQ(Elements(a), model);
      ASSERT_LE(a.GetSize(), a.GetDataSize());
    }
  }
  EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), startInUse);
  // Every random edit stays in range, so none of them may leave a report.
  ExpectNoTrace();
}

TEST_F(QkTArrayTest, EdgeCasesOfInsertRemoveRotateTranspose) {
  QkTA<int> a = Make({1, 2, 3, 4});
  a.InsertAt(2, 9, 3);
  EXPECT_EQ(Elements(a), (std::vector<int>{1, 2, 9, 9, 9, 3, 4}));
  QkTA<int> b = Make({1, 2, 3});
  b.InsertAt(6, 9, 1);
  // Inserting past the end zero-fills the gap: index 6 on size 3 gives three zeros, then the
  // value.
  EXPECT_EQ(Elements(b), (std::vector<int>{1, 2, 3, 0, 0, 0, 9}));
  b.InsertAt(9, 5, 0);  // count 0 beyond the end still grows
  EXPECT_EQ(b.GetSize(), 9u);

  QkTA<int> c = Make({1, 2, 3, 4});
  c.RemoveAt(1, 2);
  EXPECT_EQ(Elements(c), (std::vector<int>{1, 4}));
  ExpectNoTrace();
  QkTA<int> d = Make({1, 2, 3, 4, 5});
  d.RemoveAt(3, 3);  // past the end: reported, nothing moves, size drops by the count
  EXPECT_EQ(Elements(d), (std::vector<int>{1, 2}));
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});
  // A count far above the size brings the size to zero rather than wrapping the unsigned size.
  d.RemoveAt(0, 9);
  EXPECT_EQ(d.GetSize(), 0u);
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});
  d.RemoveLast();  // never below zero
  EXPECT_EQ(d.GetSize(), 0u);
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});

  QkTA<int> e = Make({1, 2, 3, 4, 5});
  e.RotateArray(0);
  EXPECT_EQ(Elements(e), (std::vector<int>{1, 2, 3, 4, 5}));
  e.RotateArray(2);
  EXPECT_EQ(Elements(e), (std::vector<int>{3, 4, 5, 1, 2}));
  ExpectNoTrace();
  e.RotateArray(7);  // beyond the size: reported, rotated modulo the size
  // From {3, 4, 5, 1, 2}, 7 mod 5 = 2 gives {5, 1, 2, 3, 4}.
  EXPECT_EQ(Elements(e), (std::vector<int>{5, 1, 2, 3, 4}));
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});

  QkTA<int> t = Make({1, 2, 3, 4, 5, 6});
  t.Transpose(3);
  // Two rows of three, {1, 2, 3} and {4, 5, 6}, become three rows of two: {1, 4}, {2, 5}, {3, 6}.
  EXPECT_EQ(Elements(t), (std::vector<int>{1, 4, 2, 5, 3, 6}));
  ExpectNoTrace();
  QkTA<int> u = Make({1, 2, 3, 4, 5, 6, 7});
  u.Transpose(3);  // only the first two rows are rewritten
  // 7 elements are 2 full rows of 3 plus 1, so the trailing 7 stays where it is and the call is
  // reported.
  EXPECT_EQ(Elements(u), (std::vector<int>{1, 4, 2, 5, 3, 6, 7}));
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});
  // A column count of 0 is reported and keeps all 7 elements.
  u.Transpose(0);
  EXPECT_EQ(u.GetSize(), 7u);
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});

  QkTA<int> r = Make({1, 2, 3});
  r.ReverseArray(1, 9);  // end beyond the size: reported, reversed up to the end
  // After clamping, the reversed range is [1, 3), which swaps 2 and 3.
  EXPECT_EQ(Elements(r), (std::vector<int>{1, 3, 2}));
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});

  QkTA<int> x = Make({7, 8, 7}), has7 = Make({7}), common;
  has7.FindCommonElements(x, common);
  // Both 7s of x occur in has7, and the 8 does not, so the result is {7, 7}.
  EXPECT_EQ(Elements(common), (std::vector<int>{7, 7}));
  x.FindCommonElements(has7, x);  // result into an input
  // With x as both the searched array and the output, the result is has7's single 7, found in x.
  EXPECT_EQ(Elements(x), (std::vector<int>{7}));

  QkTA<int> src = Make({5, 6}), dst = Make({1, 2});
  dst.InsertAt(1, &src);
  // The pointer overload inserts all of src's elements before position 1.
  EXPECT_EQ(Elements(dst), (std::vector<int>{1, 5, 6, 2}));
  dst.InsertAt(0, &dst);  // into itself: a copy is inserted
  EXPECT_EQ(Elements(dst), (std::vector<int>{1, 5, 6, 2, 1, 5, 6, 2}));
  ExpectNoTrace();
  dst.InsertAt(0, static_cast<QkTA<int>*>(nullptr));
  // A null source is reported and inserts nothing.
  EXPECT_EQ(dst.GetSize(), 8u);
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});
}

TEST_F(QkTArrayTest, GrowthSequenceAndLimit) {
  QkTA<int> a;
  EXPECT_EQ(a.GetSize(), 0u);
  EXPECT_EQ(a.GetDataSize(), 0u);
  EXPECT_EQ(a.GetDataArray(), nullptr);
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 600; ++i) {
    a.Add(i);
    if (capacities.empty() || capacities.back() != a.GetDataSize())
      capacities.push_back(a.GetDataSize());
  }
  // Capacity starts at 16 and doubles each time Add finds the storage full.
  EXPECT_EQ(capacities, (std::vector<uint32_t>{16, 32, 64, 128, 256, 512, 1024}));

  struct Case {
    uint32_t n, capacity;
  };
  // SetSize rounds the capacity up to a power of two starting at 16 (17 gives 32, 100 gives 128,
  // 1000 gives 1024), and every new element is zero.
  for (Case c : {Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{100, 128}, Case{1000, 1024}}) {
    QkTA<int> b;
    b.SetSize(c.n);
    EXPECT_EQ(b.GetDataSize(), c.capacity);
    for (uint32_t i = 0; i < c.n; ++i) EXPECT_EQ(b[i], 0);
  }

  QkTA<int> s;
  s.SetSize(10);
  for (int i = 0; i < 10; ++i) s[i] = i + 1;
  const int* storage = s.GetDataArray();
  s.SetSize(3);  // storage kept, never shrunk
  EXPECT_EQ(s.GetDataArray(), storage);
  EXPECT_EQ(s.GetDataSize(), 16u);
  s.SetSize(10);  // the elements coming back are zero
  EXPECT_EQ(Elements(s), (std::vector<int>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
  // ReSet empties the array but keeps its 16 slots, while RemoveAll frees the storage and nulls
  // the pointer.
  s.ReSet();
  EXPECT_EQ(s.GetSize(), 0u);
  EXPECT_EQ(s.GetDataSize(), 16u);
  s.RemoveAll();
  EXPECT_EQ(s.GetDataSize(), 0u);
  EXPECT_EQ(s.GetDataArray(), nullptr);
  ExpectNoTrace();

  // char elements keep the very large sizes at one byte each.
  QkTA<char> big;
  big.Add('a');
  // 100000000 is refused while 99999999 is accepted. The accepted size's capacity rounds up to the
  // next power of two, 134217728.
  big.SetSize(100000000);  // refused, unchanged
  EXPECT_EQ(big.GetSize(), 1u);
  EXPECT_EQ(big.GetDataSize(), 16u);
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});
  big.SetSize(99999999);
  EXPECT_EQ(big.GetSize(), 99999999u);
  EXPECT_EQ(big.GetDataSize(), 134217728u);
  EXPECT_EQ(big[0], 'a');
  // The far end of the newly grown range reads as zero.
  EXPECT_EQ(big[99999998], 0);
  big.InsertAt(5, 'q', 1);  // would pass the limit: refused, nothing written
  EXPECT_EQ(big.GetSize(), 99999999u);
  EXPECT_EQ(big[5], 0);
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});
  // Add at a full storage of the largest size is refused without writing anything.
  big.SetDataSize(99999999);
  EXPECT_EQ(big.GetDataSize(), 99999999u);
  // The refused Add still returns 99999999, the index it would have used, while the size stays
  // put.
  EXPECT_EQ(big.Add('z'), 99999999u);
  EXPECT_EQ(big.GetSize(), 99999999u);
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});
}

TEST_F(QkTArrayTest, SetDataSizeIsExact) {
  QkTA<int> a = Make({1, 2, 3, 4, 5});
  // SetDataSize is not rounded. Shrinking below the size cuts the elements down to the new
  // capacity, and 0 empties the array.
  a.SetDataSize(3);
  EXPECT_EQ(a.GetDataSize(), 3u);
  EXPECT_EQ(Elements(a), (std::vector<int>{1, 2, 3}));
  a.SetDataSize(40);
  EXPECT_EQ(a.GetDataSize(), 40u);
  EXPECT_EQ(Elements(a), (std::vector<int>{1, 2, 3}));
  a.SetDataSize(0);
  EXPECT_EQ(a.GetSize(), 0u);
  EXPECT_EQ(a.GetDataSize(), 0u);
  a.ReSet();  // storage shorter than 8 bytes: nothing written past it
  QkTA<char> small;
  // A three-byte char storage; the later ReSet must not write past it, and the capacity stays 3.
  small.SetDataSize(3);
  small.ReSet();
  EXPECT_EQ(small.GetDataSize(), 3u);
  ExpectNoTrace();
}

TEST_F(QkTArrayTest, CallerBuffer) {
  int buffer[4] = {1, 2, 3, 4};
  {
    // Four slots over buffer with all four in use, so the array works directly in the caller's
    // memory.
    QkTA<int> a(4, buffer, 4);
    EXPECT_EQ(a.GetDataArray(), buffer);
    a.SetSize(3);
    a.SetSize(4);  // still the caller's buffer; the element coming back is zero
    EXPECT_EQ(a.GetDataArray(), buffer);
    EXPECT_EQ(buffer[3], 0);
    a[3] = 4;
    a.Add(5);  // grows into own storage; the buffer is left alone
    EXPECT_NE(a.GetDataArray(), buffer);
    // Growing out of the caller's 4 slots lands on the usual 16-slot capacity.
    EXPECT_EQ(a.GetDataSize(), 16u);
    EXPECT_EQ(Elements(a), (std::vector<int>{1, 2, 3, 4, 5}));
    a[0] = 100;
  }
  // buffer still holds 1 after a is destroyed, so the write to a[0] went to the array's own
  // storage.
  EXPECT_EQ(buffer[0], 1);

  {
    QkTA<int> b(4, buffer, 6);  // more elements than slots: reported, kept to the slots
    EXPECT_EQ(b.GetSize(), 4u);
    ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});
    b.RemoveAll();  // the buffer is not freed
    EXPECT_EQ(b.GetDataArray(), nullptr);
  }
  // With a null buffer, the constructor allocates its own storage, rounding 20 slots up to 32, and
  // zero-fills the 5 elements.
  QkTA<int> c(20, nullptr, 5);
  EXPECT_EQ(c.GetDataSize(), 32u);
  EXPECT_EQ(Elements(c), (std::vector<int>(5, 0)));
  // Zero slots holding three elements is reported and leaves the array empty.
  QkTA<int> d(0, nullptr, 3);
  EXPECT_EQ(d.GetSize(), 0u);
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});
}

TEST_F(QkTArrayTest, CopiesAppendsAndSelfUse) {
  QkContext context;
  QkTA<int> a(context);
  a.Add(1);
  a.Add(2);
  // Copy construction copies the elements but not the context.
  QkTA<int> copy(a);
  EXPECT_EQ(copy.GetContext(), nullptr);
  EXPECT_EQ(Elements(copy), (std::vector<int>{1, 2}));
  QkTA<int> b = Make({7, 8, 9});
  // Append returns the index of its first added element, the old size. Appending an empty array
  // returns the current size.
  EXPECT_EQ(b.Append(a), 3u);
  EXPECT_EQ(b.Append(QkTA<int>()), 5u);
  EXPECT_EQ(Elements(b), (std::vector<int>{7, 8, 9, 1, 2}));
  b = a;
  EXPECT_EQ(Elements(b), (std::vector<int>{1, 2}));
  EXPECT_EQ(b.GetContext(), nullptr);  // assignment copies the elements only

  // Assigning an array to itself leaves it as it is.
  b = *&b;
  EXPECT_EQ(Elements(b), (std::vector<int>{1, 2}));
  ExpectNoTrace();
  // Append and both Copy forms, given the array itself, are each reported and change nothing,
  // which makes three reports. Append still returns the size.
  EXPECT_EQ(b.Append(b), 2u);
  b.Copy(b);
  b.Copy(b, 0, 1);
  EXPECT_EQ(Elements(b), (std::vector<int>{1, 2}));
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"},
               {1005, "QkTArray.h", "QK_ASSERT"},
               {1005, "QkTArray.h", "QK_ASSERT"}});

  QkTA<int> c = Make({1, 2, 3, 4, 5});
  // Copy(source, start, count) replaces the contents with count elements from start: 1 and 3 give
  // {2, 3, 4}.
  b.Copy(c, 1, 3);
  EXPECT_EQ(Elements(b), (std::vector<int>{2, 3, 4}));
  b.Copy(c, 3, 9);  // past the end of the source: reported, copied up to its end
  EXPECT_EQ(Elements(b), (std::vector<int>{4, 5}));
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});
  b.Copy(c, 0, 0);  // nothing
  EXPECT_EQ(Elements(b), (std::vector<int>{4, 5}));
  b.Copy(c);
  EXPECT_EQ(Elements(b), (std::vector<int>{1, 2, 3, 4, 5}));
  b.Copy(QkTA<int>());
  // Copying an empty source frees the storage, leaving a null data pointer.
  EXPECT_EQ(b.GetDataArray(), nullptr);
  ExpectNoTrace();
}

TEST_F(QkTArrayTest, AccessOutsideTheSizeStaysInsideTheStorage) {
  QkTA<int> a = Make({1, 2});
  const QkTA<int>& ca = a;
  // Reads past the size but inside the 16 slots return 0.
  EXPECT_EQ(ca[5], 0);
  EXPECT_EQ(a.GetAt(5), 0);
  // Writes past the size do not change it, whether inside the storage or, with a[100], outside it.
  a.SetAt(5, 9);
  a[100] = 9;  // outside the storage: lands in scratch
  EXPECT_EQ(Elements(a), (std::vector<int>{1, 2}));
  EXPECT_EQ(a.GetLast(), 2);
  // Four entries, one for each of the four out-of-size accesses; GetLast within the size adds
  // none.
  EXPECT_EQ(qkos_GetTrace().size(), 4u);
  qkos_ClearTrace();
  QkTA<int> empty;
  // GetLast on an empty array returns 0 and is reported.
  EXPECT_EQ(empty.GetLast(), 0);
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});
}

TEST_F(QkTArrayTest, SearchesUseTheElementsEquality) {
  QkTA<double> d;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  d.Add(1.5);
  d.Add(nan);
  d.Add(-0.0);
  uint32_t index = 99;
  EXPECT_FALSE(d.FindElement(nan, index));  // a NaN matches nothing
  EXPECT_EQ(index, 99u);
  // -0.0 == 0.0 under double equality, so 0.0 is found at index 2.
  EXPECT_TRUE(d.FindElement(0.0, index));
  EXPECT_EQ(index, 2u);
  // A NaN compares unequal to the stored NaN, so AddUnique appends it and returns true.
  EXPECT_EQ(d.AddUnique(nan), 1);
  EXPECT_EQ(d.AddUnique(1.5), 0);
  EXPECT_EQ(d.GetSize(), 4u);
  QkTA<double> common;
  d.FindCommonElements(d, common);
  EXPECT_EQ(common.GetSize(), 2u);  // 1.5 and -0.0, not the NaNs

  QkTA<QkVector3d> p;
  p.Add(QkVector3d(1 + 1e-13, 2, 3));
  // Stored magnitude 3 gives a tolerance of (3 + 1) * 1e-12 = 4e-12. A difference of 1e-13 is
  // inside it, so the points match.
  EXPECT_TRUE(p.FindElement(QkVector3d(1, 2, 3), index));
  EXPECT_EQ(index, 0u);
  QkTA<QkVector3d> q;
  q.Add(QkVector3d(1 + 1e-11, 2, 3));
  // A difference of 1e-11 exceeds the same 4e-12 tolerance, so there is no match.
  EXPECT_FALSE(q.FindElement(QkVector3d(1, 2, 3), index));
  // The tolerance scales with the stored point.
  q.Add(QkVector3d(1e6, 0, 0));
  // For the stored 1e6, the tolerance is about (1e6 + 1) * 1e-12 ≈ 1e-6, which covers the 1e-7
  // difference.
  EXPECT_TRUE(q.FindElement(QkVector3d(1e6 + 1e-7, 0, 0), index));
  EXPECT_EQ(index, 1u);

  int x, y;
  QkTA<int*> ptrs;
  ptrs.Add(&x);
  // Pointer elements compare by address.
  EXPECT_TRUE(ptrs.FindElement(&x, index));
  EXPECT_FALSE(ptrs.FindElement(&y, index));
  ExpectNoTrace();
}

// Random finds against a plain linear search with the stated equality: floating-point
// equality for doubles (NaN never, -0 equals 0), and for points the sum of coordinate
// differences below (largest stored magnitude + 1) * 1e-12.
TEST_F(QkTArrayTest, RandomFindsOfDoublesAndPoints) {
  std::mt19937 rng(4242);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The pool holds both signed zeros, a NaN and a huge value, so the model's == search covers each
  // special case.
  const double pool[] = {0.0, -0.0, 1.0, -1.0, 0.5, nan, 1e300, 3.25};
  for (int round = 0; round < 50; ++round) {
    QkTA<double> a;
    std::vector<double> model;
    for (int i = static_cast<int>(rng() % 12); i > 0; --i) {
      double v = pool[rng() % 8];
      a.Add(v);
      model.push_back(v);
    }
    for (double sought : pool) {
      // The model takes the first element equal under ==, so the index must be the first match.
      auto it = std::find_if(model.begin(), model.end(), [&](double e) { return e == sought; });
      uint32_t index = 999;
      EXPECT_EQ(a.FindElement(sought, index), it != model.end());
      if (it != model.end()) {
        EXPECT_EQ(index, static_cast<uint32_t>(it - model.begin()));
      }
    }
  }

  for (int round = 0; round < 50; ++round) {
    QkTA<QkVector3d> a;
    std::vector<QkVector3d> model;
    // Scales run from 1e-3 to 1e9, so the magnitude-scaled tolerance is exercised across twelve
    // orders.
    double scale = std::pow(10.0, static_cast<double>(rng() % 13) - 3);
    for (int i = static_cast<int>(rng() % 10); i > 0; --i) {
      // Coordinates are 0..4 times the scale, so repeated points are common.
      QkVector3d v(scale * (rng() % 5), scale * (rng() % 5), scale * (rng() % 5));
      a.Add(v);
      model.push_back(v);
    }
    for (int k = 0; k < 20; ++k) {
      // With an empty model, the origin is sought and no match is expected.
      QkVector3d sought = model.empty() ? QkVector3d(0, 0, 0) : model[rng() % model.size()];
      // Nudges run from 1e-10 to 1e-14 of the scale, so some fall inside the tolerance and some
      // outside. At scale 1 with magnitude 4, the tolerance is 5e-12: 1e-10 misses and 1e-12
      // matches.
      double nudge = (std::pow(10.0, -10.0 - static_cast<double>(rng() % 5))) * scale;
      sought.x += (rng() % 2 ? nudge : -nudge);
      auto matches = [&](const QkVector3d& e) {
        // The tolerance is taken from the stored point's largest coordinate magnitude, not from
        // the sought point.
        double m = std::max({std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
        double d = std::fabs(e.x - sought.x) + std::fabs(e.y - sought.y) +
                   std::fabs(e.z - sought.z);
        return d < (m + 1) * 1e-12;
      };
      auto it = std::find_if(model.begin(), model.end(), matches);
      uint32_t index = 999;
      EXPECT_EQ(a.FindElement(sought, index), it != model.end());
      if (it != model.end()) {
        EXPECT_EQ(index, static_cast<uint32_t>(it - model.begin()));
      }
    }
  }
  ExpectNoTrace();
}

// Exposes the protected grow-and-set member.
class GrowableTA : public QkTA<int> {
 public:
  using QkTA<int>::SetAtGrow;
};

TEST_F(QkTArrayTest, SetAtGrow) {
  GrowableTA a;
  // Setting past the size grows the array and zero-fills the gap, here to size 4.
  a.SetAtGrow(3, 7);
  EXPECT_EQ(Elements(a), (std::vector<int>{0, 0, 0, 7}));
  // Inside the size, SetAtGrow only overwrites.
  a.SetAtGrow(1, 5);
  EXPECT_EQ(Elements(a), (std::vector<int>{0, 5, 0, 7}));
  ExpectNoTrace();
  a.SetAtGrow(100000000, 1);  // beyond the limit: refused, nothing written
  EXPECT_EQ(a.GetSize(), 4u);
  ExpectTrace({{1005, "QkTArray.h", "QK_ASSERT"}});
}

TEST_F(QkTArrayTest, ArraysOfArraysUseTheGlobalArrayOperators) {
  // Elements made by new[] are default-constructed, so they have no context.
  QkTA<int>* arrays = new QkTA<int>[3];
  arrays[1].Add(5);
  EXPECT_EQ(arrays[1].GetContext(), nullptr);
  EXPECT_EQ(arrays[1][0], 5);
  delete[] arrays;
}

TEST_F(QkTArrayTest, TypeIdentity) {
  QkTA<int> a;
  QkTA<QkVector3d> b;
  QkTA<void*> c;
  for (const QkObject* o : {static_cast<const QkObject*>(&a), static_cast<const QkObject*>(&b),
                            static_cast<const QkObject*>(&c)}) {
    // Every instantiation reports the same type code, whatever the element type.
    EXPECT_EQ(o->GetType(), 12040);
    EXPECT_TRUE(o->IsKindOf(12040));
    EXPECT_TRUE(o->IsKindOf(11001));
    EXPECT_FALSE(o->IsKindOf(12003));
  }
}

TEST_F(QkTArrayTest, DumpText) {
  QkTA<int> a = Make({3, -4});
  // The header gives the size and capacity, followed by one "[i] value" line per element. Points
  // print their three coordinates separated by spaces.
  a.Dump();
  EXPECT_EQ(qkos_GetDumpOutput(),
            "QkTArray size=2, alloc size=16  QkObject type=12040\n[0] 3\n[1] -4\n");
  qkos_ClearDumpOutput();
  QkTA<double> d;
  d.Add(0.5);
  d.Dump();
  EXPECT_EQ(qkos_GetDumpOutput(),
            "QkTArray size=1, alloc size=16  QkObject type=12040\n[0] 0.5\n");
  qkos_ClearDumpOutput();
  QkTA<QkVector3d> v;
  v.Add(QkVector3d(1, 2.5, -3));
  v.Dump();
  EXPECT_EQ(qkos_GetDumpOutput(),
            "QkTArray size=1, alloc size=16  QkObject type=12040\n[0] 1 2.5 -3\n");
  qkos_ClearDumpOutput();
  QkTA<int> empty;
  empty.Dump();
  // An empty array prints only the header, with capacity 0.
  EXPECT_EQ(qkos_GetDumpOutput(), "QkTArray size=0, alloc size=0  QkObject type=12040\n");
}

// Each growing operation, made to fail at its allocation, reports 1002 and leaves the array
// as it was.
TEST_F(QkTArrayTest, FailedAllocationsLeaveTheArrayUnchanged) {
  struct Op {
    const char* name;
    void (*run)(QkTA<int>&);
    // 10 elements leave room in the 16 slots. The Add case uses 16 so that Add must grow.
    uint32_t elements = 10;
  };
  const Op ops[] = {
      {"SetSize", [](QkTA<int>& a) { a.SetSize(40); }},
      {"Add at capacity", [](QkTA<int>& a) { a.Add(2); }, 16},
      {"InsertAt", [](QkTA<int>& a) { a.InsertAt(1, 5, 30); }},
      {"InsertAt beyond", [](QkTA<int>& a) { a.InsertAt(50, 5, 1); }},
      {"InsertAt array", [](QkTA<int>& a) {
         QkTA<int> src;
         MakeSourceThenFailNextAllocation(src);
         a.InsertAt(0, &src);
       }},
      {"InsertAt itself", [](QkTA<int>& a) { a.InsertAt(0, &a); }},
      {"Append", [](QkTA<int>& a) {
         QkTA<int> src;
         MakeSourceThenFailNextAllocation(src);
         a.Append(src);
       }},
      {"Copy", [](QkTA<int>& a) {
         QkTA<int> src;
         MakeSourceThenFailNextAllocation(src);
         a.Copy(src);
       }},
      {"SetDataSize", [](QkTA<int>& a) { a.SetDataSize(3); }},
      {"Transpose", [](QkTA<int>& a) { a.Transpose(1); }},
      {"SetSize from empty", [](QkTA<int>& a) {
         // Emptying first leaves no data pointer, so the loop skips its content check and this
         // lambda checks the empty state itself.
         a.RemoveAll();
         qkos_FailAllocationAfter(1);
         a.SetSize(3);
         EXPECT_EQ(a.GetDataArray(), nullptr);
         EXPECT_EQ(a.GetDataSize(), 0u);
       }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    QkContext context;
    QkTA<int> a(context);
    for (uint32_t i = 0; i < op.elements; ++i) a.Add(static_cast<int>(i));
    qkos_ClearTrace();
    // Armed only after the setup adds, so the setup allocations are unaffected.
    qkos_FailAllocationAfter(1);
    std::vector<int> before = Elements(a);
    uint32_t capacity = a.GetDataSize();
    op.run(a);
    // Disarmed before the checks so that they allocate normally.
    qkos_FailAllocationAfter(0);
    // Contents and capacity are compared only while storage exists.
    if (a.GetDataArray()) {
      EXPECT_EQ(Elements(a), before);
      EXPECT_EQ(a.GetDataSize(), capacity);
    }
    bool reported = false;
    for (const QkosTraceEntry& e : qkos_GetTrace())
      if (e.code == 1002 && e.file == "QkTArray.h") reported = true;
    EXPECT_TRUE(reported) << DescribeTrace();
    qkos_ClearTrace();
    a.RemoveAll();
    // After RemoveAll, the pool must be back at zero, so a failed allocation leaks nothing.
    EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), 0u);
  }
}

// Growth through a sweep of failure points never corrupts the array.
TEST_F(QkTArrayTest, FailureSweepOverAGrowingSequence) {
  for (uint32_t n = 1; n <= 12; ++n) {
    SCOPED_TRACE(testing::Message() << "failure at allocation " << n);
    QkContext context;
    {
      QkTA<int> a(context);
      std::vector<int> model;
      // Each n moves the failure point through the successive doublings of growth.
      qkos_FailAllocationAfter(n);
      for (int i = 0; i < 300; ++i) {
        uint32_t before = a.GetSize();
        a.Add(i);
        // The model keeps only values whose Add raised the size, so refused adds are dropped from
        // both.
        if (a.GetSize() == before + 1) model.push_back(i);
        if (i % 37 == 0) {
          QkTA<int> copy(a);
          // The copy may also fail to allocate, so its contents are checked only when it came out
          // full size.
          if (copy.GetSize() == a.GetSize()) {
            EXPECT_EQ(Elements(copy), model);
          }
        }
      }
      EXPECT_EQ(Elements(a), model);
      qkos_FailAllocationAfter(0);
    }
    EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), 0u);
    // Every failure point must have produced a report, and the first entry must be 1002.
    ASSERT_FALSE(qkos_GetTrace().empty());
    EXPECT_EQ(qkos_GetTrace()[0].code, 1002);
    qkos_ClearTrace();
  }
}

}  // namespace
