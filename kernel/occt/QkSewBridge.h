// The sewing bridge of the kernel stand-in: OCCT's sewing run on a bridged copy of a B-rep, its
// result read back as groups of the B-rep's own edges, which the stand-in then joins in its own
// graph. No OCCT types; with a test hook that records each sewing call. Not part of the kernel's
// interface.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QkBrep;
class QkEdge;

namespace qksewbridge {

// Edges of the B-rep that OCCT sewed into one edge, in the B-rep's order, with the tolerance
// OCCT gave the sewn edge.
struct SewnEdges {
  std::vector<QkEdge*> edges;
  double tolerance = 0;
};

// An edge of the B-rep that OCCT's sewing cut, the points inside it where it cut it, and
// whether every piece was sewn to another face (the edge lies along a chain of other edges).
struct EdgeCuts {
  QkEdge* edge = nullptr;
  std::vector<std::array<double, 3>> points;
  bool covered = false;
};

// OCCT's sewing (BRepBuilderAPI_Sewing, non-manifold mode off) of the faces of the bridged B-rep
// at the tolerance; `cutting` lets edges that overlap only partly be sewn (the longer cut). Only
// edges sewn whole come back; with `cuts`, OCCT cuts edges in any case and the edges it cut
// come back there with the points of the cuts (the caller splits them and sews again). The B-rep is only read. 1001
// with `why` when the B-rep cannot be bridged or OCCT fails (its exceptions caught), and "not
// available in this build" without OCCT.
int32_t SewEdges(const QkBrep& brep, double tolerance, bool cutting, std::vector<SewnEdges>& groups,
                 std::string& why, std::vector<EdgeCuts>* cuts = nullptr);

// One sewing call as the test hook saw it: the tolerance, the seven option words, the counts.
struct SewCall {
  double tolerance = 0;
  int32_t words[7] = {0, 0, 0, 0, 0, 0, 0};
  uint32_t first = 0, second = 0;
  int32_t result = 0;
};
// The calls recorded since the last clear (recording is always on; the list keeps the last 1000).
const std::vector<SewCall>& RecordedCalls();
void ClearRecordedCalls();
void RecordCall(const SewCall& call);

// The most faces one sewing call takes (beyond them: 1001, nothing done); tests lower it.
uint32_t FaceCap();
void SetFaceCap(uint32_t cap);

}  // namespace qksewbridge
