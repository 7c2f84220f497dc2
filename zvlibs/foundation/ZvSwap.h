// Exchange of two values and in-place reversal of a range.
#pragma once

// Exchanges two values. Types with a member swap (the containers) exchange their members, so
// nothing is copied or allocated; everything else goes through a temporary copy.
template <class T>
inline void ZvSwap(T& a, T& b) {
  if constexpr (requires(T& x, T& y) { x.swap(y); }) {
    a.swap(b);
  } else {
    T temporary(a);
    a = b;
    b = temporary;
  }
}

// Reverses [first, last) in place.
template <class T>
inline void ZvReverseRange(T* first, T* last) {
  while (first < last) {
    --last;
    ZvSwap(*first, *last);
    ++first;
  }
}
