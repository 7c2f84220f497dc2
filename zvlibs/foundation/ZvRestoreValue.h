// Scope guard: gives a variable a value for the length of a scope and puts the former value
// back when the scope is left, whichever way.
#pragma once

template <class T>
class ZvRestoreValue {
 public:
  ZvRestoreValue(T& variable, const T& value) : m_variable(&variable), m_saved(variable) {
    variable = value;
  }
  ~ZvRestoreValue() { *m_variable = m_saved; }

  ZvRestoreValue(const ZvRestoreValue&) = delete;
  ZvRestoreValue& operator=(const ZvRestoreValue&) = delete;

 private:
  T* m_variable;
  T m_saved;
};
