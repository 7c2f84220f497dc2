// What of each body of a SAT file arrives through the SAT reader. The file's record model is
// read on its own (not through the reader), every body record is walked into a view of its
// records, and the objects that arrived under the body's record index (its parts, its members)
// into a view of what the library made; the two are matched item for item. A body, face or edge
// of the file without counterpart is a loss, named with its record index and the reason the
// reader gave. The gexa commands fail on a loss unless --allow-loss is given.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ZvSatFile.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatTopology.h"

struct ZvsatBodyArrival {
  int record = -1;
  std::string name;          // "body #N"
  ZvsatTopology source;      // from the records
  ZvsatTopology arrived;     // from what arrived under the record, evaluated by itself
  ZvsatTopology arrivedNurbs;  // the same through the NURBS forms (made by Compare)
  unsigned objects = 0;      // objects that arrived under the record (parts counted)
  bool exploded = false;
  ZvsatComparison comparison;
  ZvsatComparison nurbsComparison;  // of the NURBS forms (by Compare)
  double size = 1;           // of the source
  double ownDeviation = 0;   // how far the source's edges lie from its faces (when measured)
  std::vector<std::string> losses;  // each names the item and why it did not arrive

  // Differences that are neither losses nor explained by them.
  std::vector<std::string> Differences() const;
};

class ZvsatArrivals {
 public:
  // Reads the record model of `path` and ties each body record to what arrived in `flat`.
  ZvResultCode Make(const std::string& path, const ZvsatGexaSatContents& contents,
                    const ZvsatGexaFlatObjects& flat);

  // Matches every body by position only and fills its losses.
  void FindLosses();
  // Matches and compares every body, as the objects evaluate themselves and as their NURBS
  // forms: distances beyond `maxDeviation` times the body's size plus the source's own
  // deviation (how far its edges lie from its faces) are differences.
  void Compare(double maxDeviation);

  const ZvSatFile& File() const { return *m_file; }
  std::vector<ZvsatBodyArrival>& Bodies() { return m_bodies; }
  unsigned Losses() const;

  // Prints the loss lines of every body ("lost: ...").
  void PrintLosses() const;

 private:
  void Losses(ZvsatBodyArrival& body) const;

  std::unique_ptr<ZvSatFile> m_file{new ZvSatFile};
  ZvsatReadProblems m_problems;
  double m_resabs = 1e-6;
  std::vector<ZvsatBodyArrival> m_bodies;
  const ZvsatGexaFlatObjects* m_flat = nullptr;
};

// The line that ends a command (its words after "zvsat", "gexa check") which lost something:
// "N items of FILE did not arrive" with the hint about --allow-loss; answers 1 unless losses are
// allowed.
int ZvsatLossStatus(const char* command, const std::string& path, unsigned losses, bool allowed);
