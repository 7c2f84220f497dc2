// A plain record of two values: the entry type of the sorted maps and a small record in its own
// right (a unit with its factor, an index with its degree).
#pragma once

template <class A, class B>
class ZvStdPair {
 public:
  // Members are default-initialised: numbers and pointers are left unset, class members
  // (a ZvStdString, say) are default-constructed.
  ZvStdPair() {}
  ZvStdPair(const A& a, const B& b) : first(a), second(b) {}
  ZvStdPair(const ZvStdPair& other) : first(other.first), second(other.second) {}

  ZvStdPair& operator=(const ZvStdPair& other) {
    if (this != &other) {
      first = other.first;
      second = other.second;
    }
    return *this;
  }

  bool operator==(const ZvStdPair& other) const {
    return first == other.first && second == other.second;
  }

  // Lexicographic: the first members decide, the second ones break a tie.
  bool operator<(const ZvStdPair& other) const {
    if (first < other.first) return true;
    if (!(first == other.first)) return false;
    return second < other.second;
  }

  A first;
  B second;
};
