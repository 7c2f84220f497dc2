// Failure texts of the calling thread, from the kernel's failure trace (qkos_ErrorMessage).
//
// Every report made with a text is numbered on the thread that made it, from 1, and the latest
// qkos_FailureTextCapacity() of them are kept for that thread, so that a caller can say why an
// operation failed: it takes the number before the operation and, when the operation fails,
// asks for the texts reported since, on its own thread whatever other threads report.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qk/qkos.h"

uint64_t qkos_FailureTextNumber();
// The texts reported on the calling thread after number `since`, oldest first, with their code,
// file and line; at most qkos_FailureTextCapacity() of them.
std::vector<QkosTraceEntry> qkos_FailureTextsSince(uint64_t since);
size_t qkos_FailureTextCapacity();
