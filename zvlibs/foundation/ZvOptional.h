// A value that may be absent: the option records say for each setting whether it was set.
#pragma once
#include <concepts>
#include <type_traits>

#include "ZvCommon.h"

namespace zv_detail {

// Result code of a value just stored in an option: the value's own IsOkay when it has one (a
// string in the error state gives 1002), 1000 for everything that cannot be in error.
template <class T>
inline ZvResultCode ZvOptionalCheck(const T& value) {
  if constexpr (requires(const T& v) {
                  { v.IsOkay() } -> std::convertible_to<ZvResultCode>;
                }) {
    return value.IsOkay();
  } else {
    (void)value;
    return ZV_OK;
  }
}

}  // namespace zv_detail

template <class T>
class ZvOptional {
 public:
  // Absent. Class values are default-constructed; numbers and pointers start at zero.
  ZvOptional() : m_present(false), m_value() {}
  ZvOptional(const ZvOptional& other) : m_present(other.m_present), m_value(other.m_value) {}

  bool IsDataPresent() const { return m_present; }

  // The stored value; meaningful only when IsDataPresent().
  const T& Get() const { return m_value; }

  // Stores the value and checks it: 1000, or the failure of the stored copy (1002 for a string
  // that could not be copied), traced here. The option counts as present either way.
  ZvResultCode Set(const T& value) {
    m_present = true;
    m_value = value;
    ZvResultCode rc = zv_detail::ZvOptionalCheck(m_value);
    // The translator's trace has always given this check line 539.
    if (rc != ZV_OK) ZV_REPORT_AT(rc, 539);
    return rc;
  }

  // Stores the value without a check (a string keeps its unchecked flag set).
  void operator=(const T& value) {
    m_present = true;
    m_value = value;
  }

  // Takes the other's presence; its value only when it is present, so assigning an absent
  // option leaves the old value behind the cleared presence flag.
  void operator=(const ZvOptional& other) {
    if (this == &other) return;
    m_present = other.m_present;
    if (other.m_present) m_value = other.m_value;
  }

 private:
  bool m_present;
  T m_value;
};
