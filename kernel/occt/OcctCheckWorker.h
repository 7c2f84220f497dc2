// OCCT's part of the B-rep checks, and the worker process that runs it under a time limit.
// OCCT's integrations have no bound of their own, and a thread cannot be stopped safely in the
// middle of one; a process can. One worker serves every bounded check of this process, one check
// at a time. It is started with the limit and stopped when the limit is taken away; a check that
// overruns its time stops it too, and the next check starts another. It ends with the process
// that started it, whatever ends that. Included by the check's sources only (OCCT types).
#pragma once
#if KERNEL_WITH_OCCT
#include <TopoDS_Shape.hxx>
#include <cstdint>
#include <functional>
#include <string>

#include "QkBrepCheck.h"

namespace qkcheck {

// One result of OCCT's part of a check, in the order it is had; the worker sends it as it is.
struct CheckStep {
  enum Kind : int32_t { kValidity = 1, kCounts, kArea, kVolume, kFailure, kDone };
  int32_t kind = 0;
  int32_t valid = 0;        // kValidity; kFailure: OCCT gave a message
  double value = 0;         // kArea, kVolume
  uint32_t counts[5] = {};  // kCounts: solids, shells, faces, edges, vertices
  char text[232] = {};      // kFailure: OCCT's message
};
using TakeStep = std::function<void(const CheckStep&)>;

// What OCCT measures of a check: the area for every measure of a B-rep's (for a summary's only
// where it is not solid), the volume of a solid for all but its validity alone.
inline bool WantsArea(Measures measures, bool solid) {
  return measures == Measures::kAll || (measures == Measures::kSummary && !solid);
}
inline bool WantsVolume(Measures measures, bool solid) {
  return solid && measures != Measures::kValidity;
}

// OCCT's part of a check in this process: the validity, the counts, then the area and the volume
// that `measures` asks for, each handed to `give` as it is had; the last step is kDone, or
// kFailure where OCCT failed.
void RunOcctSteps(const TopoDS_Shape& shape, Measures measures, bool solid, const TakeStep& give);

#ifndef _WIN32
// How a check in the worker ended.
enum class WorkerEnd {
  kFinished,  // its last step (kDone or kFailure) arrived
  kLate,      // its time ran out first; the worker was stopped
  kNotRun,    // it could not be handed to a worker (`why`)
  kBroken,    // the worker ended, or could not be heard, before the last step (`why`)
};

// Starts the worker where none runs (false with `why` where none can be), or stops it. A worker
// started while the process is small costs the least: the copy of the process is small, and the
// process copies few of its pages again as it writes them afterwards.
bool StartWorker(std::string& why);
void StopWorker();

// OCCT's part of a check of `shape` in the worker, within `seconds` of wall time from the call
// (the hand-over included), each step handed to `take` as it arrives: what finished in time is
// kept however the check ends.
WorkerEnd RunInWorker(const TopoDS_Shape& shape, Measures measures, bool solid, double seconds,
                      const TakeStep& take, std::string& why);
#endif

}  // namespace qkcheck
#endif
