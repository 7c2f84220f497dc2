// The local time as text, the same on every platform and safe on every thread.
#pragma once
#include <cstddef>
#include <ctime>

// Writes `when` as local time in the 24-character layout of ctime, "Thu Dec 10 19:54:05 2026",
// followed by a line feed, without the locale, into `text` of `size` bytes. Returns false, with
// an empty text, when the time cannot be broken down or does not fit.
bool ZvLocalTimeText(std::time_t when, char* text, size_t size);
