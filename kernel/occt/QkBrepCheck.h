// The kernel stand-in's check of B-reps, for tests and tools (not part of the kernel's interface;
// no OCCT types): the native measures of the stand-in, and the same B-rep bridged to OCCT as an
// oracle, with OCCT's validity check and mass properties beside the native ones.
#pragma once
#include <cstdint>
#include <string>

class QkBrep;
class QkFace;

namespace qkcheck {

// True when the stand-in was built with OCCT (KERNEL_WITH_OCCT).
bool OcctAvailable();

// Native measures (no OCCT): the material volume of the B-rep's solid regions, the sum of its
// faces' areas, one face's area. The stand-in's codes (1001 with a trace text when a face
// cannot be measured).
int32_t NativeVolume(const QkBrep& brep, double& volume);
int32_t NativeArea(const QkBrep& brep, double& area);
int32_t NativeFaceArea(const QkFace& face, double& area);

// What the check found. Volumes are those of the solid regions (when `solid`), areas the sum
// of the faces' areas.
struct BrepCheck {
  int32_t nativeCode = 0;  // 1000 when the native measures were taken
  int32_t occtCode = 0;    // 1000 when bridged and measured; 1001 "not available in this build"
  std::string problem;     // the first failure's text, empty when none
  bool solid = false;      // the B-rep has closed solid regions (volumes are compared)
  bool valid = false;      // OCCT's BRepCheck_Analyzer accepts the bridged shape
  double nativeVolume = 0, occtVolume = 0;
  double nativeArea = 0, occtArea = 0;
  uint32_t faces = 0, edges = 0, vertices = 0;  // the B-rep's own
  uint32_t occtSolids = 0, occtShells = 0, occtFaces = 0, occtEdges = 0, occtVertices = 0;
  // Which of OCCT's results were had: its validity check (`valid` is its answer), its area and
  // its volume (their figures stay 0 without). All that was asked, when occtCode is 1000.
  bool occtChecked = false, occtAreaTaken = false, occtVolumeTaken = false;
  // OCCT's part was stopped at the time limit (SetOcctTimeLimit); `problem` says which of its
  // steps did not finish within how long.
  bool occtTimedOut = false;
  // The B-rep could not be bridged to OCCT (`problem` says why): it is not valid.
  bool bridgeFailed = false;
  // What is known of the B-rep's validity: OCCT's answer where its validity check ran to one;
  // not valid where the B-rep could not be bridged; unknown where the check did not finish
  // within the time limit, could not be run, failed inside OCCT, or this build has no OCCT.
  enum class Validity { kValid, kNotValid, kUnknown };
  Validity GetValidity() const;
  // |OCCT - native| / |native| of the volumes (areas when not solid); infinite when either
  // measure is missing.
  double RelativeDifference() const;
  // The volume of a solid (area otherwise): OCCT's, whether it was had, and the native one.
  double OcctMeasure() const { return solid ? occtVolume : occtArea; }
  bool HasOcctMeasure() const { return solid ? occtVolumeTaken : occtAreaTaken; }
  double NativeMeasure() const { return solid ? nativeVolume : nativeArea; }
};

// What a check measures with OCCT: everything, or what a summary of the B-rep shows (OCCT's area
// only when the B-rep is not solid, its volume then standing for it; occtArea stays 0 for a
// solid), or its validity alone (no OCCT measures: for a shape whose measure OCCT's integration
// does not finish). The native measures and the validity are taken either way.
enum class Measures { kAll, kSummary, kValidity };

// A bound on the time OCCT's part of a check takes (its validity check, counts and measures):
// `seconds` for any check and `secondsPerFace` more for each face of the B-rep, `most` at the
// most (0: no cap). OCCT's adaptive integration has none of its own: over a face whose share of
// a volume is nothing but rounding (a plane through the point the volume is measured about, on a
// body turned off the axes) it runs for hours. `seconds` and `secondsPerFace` 0: no limit (the
// default).
struct OcctTimeLimit {
  double seconds = 0;
  double secondsPerFace = 0;
  double most = 0;
};
// Sets the limit for the checks that follow in this process (between checks). With a limit,
// OCCT's part of each check runs in a worker process, one for all the checks of this process (they
// take turns on it), started here (set the limit early, while the process is small: the worker is
// a copy of it) and ended when the limit is taken away or with the process, however that ends. A
// check that overruns its time is stopped with the worker: what it finished is kept, the rest is
// missing (occtTimedOut, occtCode 1001 and a problem that says what did not finish within how
// long), and the native measures stand; the next check starts another worker. Where no worker can
// be had, OCCT's part is not run and the problem says why. False, and no limit, where this build
// cannot stop OCCT (no child processes: Windows).
bool SetOcctTimeLimit(const OcctTimeLimit& limit);

// The B-rep bridged to OCCT (solids from closed solid regions, open shells, wire edges and shell
// vertices), checked and measured both ways. Reads the B-rep only.
BrepCheck CheckBrep(const QkBrep& brep, Measures measures = Measures::kAll);
// One face bridged alone, checked, its area measured both ways.
BrepCheck CheckFace(const QkFace& face);

}  // namespace qkcheck
