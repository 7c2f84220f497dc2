// Metamorphic variants of a SAT file: the same model placed, renumbered, in other units, with its
// faces' and edges' senses turned, or written at another version. Each variant is made on the
// record model read from the original and written back with the SAT writer; its expectation says
// how the import of the variant must relate to the import of the original.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ZvSatFile;

enum class ZvSatVariantKind {
  kPlaced,         // rotated about an oblique axis, scaled by 2.5 and moved by a body transform
  kMirrored,       // mirrored in an oblique plane and moved (a reflecting body transform)
  kSwapped,        // mirrored in the plane x = y and moved: boxes map onto boxes
  kRenumbered,     // the records' indices shuffled, written with their indices out of order
  kInches,         // the header says inches; imported into millimetres
  kOddUnits,       // the header says 2.5 millimetres, a unit of no code; imported into mm
  kFacesReversed,  // every face's sense turned together with its surface
  kEdgesReversed,  // every edge runs against its curve: vertices swapped, coedges turned
  kVersion,        // written at another version (the variant's `version`)
  // The seams of periodic surfaces moved: every cone (circular), sphere and torus record's
  // reference direction turned about its axis, so that the same solid is parameterised from
  // another start angle. Files with parameter-space curves are left out (those would no longer
  // fit their surfaces).
  kSeamsTurned,    // by the variant's `angle` (degrees); with 0, by 300, 137, 200, 90 in turn
  kSeamAtVertex,   // so that the seam runs through a vertex of a face on the surface
  kSeamMidEdge,    // so that the seam crosses an edge of a face on the surface at its middle
  // so that the seam crosses a B-spline edge of a face on the surface a hair (a ten-millionth of
  // the edge) before one of its inner knots, or after it with a positive `angle`: the piece of
  // the edge cut there at the seam begins or ends with a span a hair long
  kSeamBesideKnot,
  // Every sphere's pole direction (with its reference direction) turned: by the variant's
  // `angle` about an oblique axis, or, with `angle` 0, to the middle of a face on the sphere
  // (the pole strictly inside that face).
  kPolesTurned,
  // Every sphere's whole frame (pole and reference direction) turned by one rotation, the
  // variant's `frame` of kZvSatFrameTurns rotations: poles spread over the sphere, each with
  // its own turn of the seam about it; at odd frames every face's sense is turned as well (as
  // kFacesReversed), so that the spheres face the other way.
  kFramesTurned,
  // Every sphere's whole frame turned so that a pole lies beside an edge of a face on it: the
  // variant's `frame` of kZvSatFrameTurns says how far (1e-5 to 1 degree, seen from the
  // centre), on which side, at which point along which edge, whether the north or the south
  // pole, and how far the seam turns about the pole (a ball with a small flat or a fine hole at
  // its pole puts its pole so).
  kPolesBesideEdges,
  // Every body turned a little through its transform: by the variant's `angle` (degrees) about
  // the oblique axis number `frame` of a spread, as a writer places a body in floating point.
  kTurnedSlightly,
  // The seam of every cone (circular), sphere and torus record turned to pass a vertex of a face
  // on it the variant's `angle` (degrees, about the axis; its sign the side) beside it; the
  // vertex taken from a spread through the faces' vertices that `frame` starts.
  kSeamsBesideVertices,
  // Every intcurve with a B-spline of its own bounded just inside its knots (in its subtype's
  // range and its record's: its ends 1e-5 in), its edges still running to the knots' ends, past
  // the bound, as a writer of approximated intersections bounds them.
  kIntcurvesBounded,
  // Every intcurve record run the other way: its sense word and range turned, the edges on it
  // turned against it (their parameters are their own), the pcurve records that name it negated.
  kIntcurvesReversed,
  // Every body moved through its transform so that the middle of the model's box lies the
  // variant's `angle` units from the origin along an oblique direction, turned first by 5
  // degrees about an oblique axis when `frame` is odd: a part placed in world coordinates.
  kMovedFar,
  // Every body scaled about the origin so that the model's largest coordinate is the variant's
  // `angle` units, turned first by 5 degrees about an oblique axis when `frame` is odd: a large
  // part drawn in millimetres, or a small one drawn in metres.
  kScaled,
};

// How many rotations the kFramesTurned variants take their frames from.
constexpr int kZvSatFrameTurns = 24;

struct ZvSatVariant {
  ZvSatVariantKind kind;
  const char* name;
  int32_t version = 0;  // kVersion: the header number written (20000 more for Keelform)
  // kSeamsTurned, kPolesTurned, kTurnedSlightly, kSeamsBesideVertices: degrees; kMovedFar,
  // kScaled: units (how far, how large)
  double angle = 0.0;
  // kFramesTurned, kPolesBesideEdges: which rotation, 0 to kZvSatFrameTurns - 1; kTurnedSlightly:
  // which axis; kSeamsBesideVertices: where the spread of vertices starts; kMovedFar, kScaled:
  // odd when turned as well, and frame / 2 picks the direction and the axis of the turn
  int frame = 0;
};

// The box of the model as the import of the original gives it (the union of its B-reps' boxes),
// which the variants that place the model far out or scale it up measure it by.
struct ZvSatModelBox {
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
};

// What the import of the variant must give, relative to that of the original.
struct ZvSatVariantExpectation {
  double volumeFactor = 1.0;  // the solids' volumes are the original's times this
  int32_t targetUnits = 10;   // the import's target units (10: no conversion)
  double scale = 1.0;         // the scale the import reports
  // When set, each B-rep's box is the original's with x and y swapped and then moved by
  // `boxMove` (the kSwapped variant).
  bool swapsBoxes = false;
  double boxMove[3] = {0, 0, 0};
  // When set, the faces may be cut otherwise than the original's (seams elsewhere): the B-reps
  // are matched without their face counts, by solidity, validity and volume (area when open).
  bool facesCutOtherwise = false;
};

// Turns the model read from a file into the variant: "" when done, else why the variant does not
// apply to this file (the file stays unchanged then only when nothing was touched; the caller
// reads it again for another variant). kMovedFar and kScaled need the model's box, and are
// not made where the placed model would leave the file's modelling space (the cube about the
// origin of half-side resabs / resnor).
std::string ZvSatMakeVariant(ZvSatFile& file, const ZvSatVariant& variant,
                             ZvSatVariantExpectation& expectation,
                             const ZvSatModelBox* box = nullptr);

// Places every body through its transform: turned by `turn` degrees about the oblique axis
// (1, 2, 3), scaled by `scale` about the origin and then moved by `move`, after the transform it
// already has. "" when done, else why not.
std::string ZvSatPlaceBodies(ZvSatFile& file, double turn, double scale, const double move[3]);

// Whether the variant needs the model's box.
bool ZvSatVariantNeedsBox(const ZvSatVariant& variant);

// Writes the model to `path`; for kRenumbered the records are written in a shuffled order of
// their indices. "" when written, else why not.
std::string ZvSatWriteVariant(const ZvSatFile& file, const ZvSatVariant& variant,
                              const std::string& path);

// Where a sphere's pole goes beside an edge of the first face on the sphere: `angle` degrees
// (seen from the centre) off the point `fraction` of the way along the face's edge number `edge`
// (loop by loop, modulo their number; the next that can be measured where that one cannot), on
// the edge's left (`side` +1, seen from outside along the edge's own direction) or right (-1),
// the north pole there or the south one; the seam turned `seamTurn` degrees about the pole. The
// whole frame (pole and reference) moves by one rotation: the same sphere in another frame.
struct ZvSatPoleBesideEdge {
  double angle = 0, side = 1, fraction = 0.5;
  bool south = false;
  double seamTurn = 0;
  int edge = 0;
};

// Turns the frame of every sphere record on which a face with edges lies, the n-th such record
// (in the file's order) as `where(n)` says: "" when at least one turned, else why none did.
// Files with parameter-space curves are refused (they would no longer fit their spheres).
std::string ZvSatPutPolesBesideEdges(ZvSatFile& file,
                                     const std::function<ZvSatPoleBesideEdge(int)>& where);

// Every variant the corpus sweep runs.
const std::vector<ZvSatVariant>& ZvSatAllVariants();
