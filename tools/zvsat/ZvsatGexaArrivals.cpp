/*
 * Matches what the SAT reader handed over against the SAT file's own records, body by body, and
 * turns whatever is missing into lines of loss. Make reads the file and gives each body record a
 * ZvsatBodyArrival with its source topology and size. It then feeds every flat object whose name
 * maps to that record into the body's arrived form. FindLosses or Compare must run after Make,
 * since both read m_bodies and m_flat, and both rebuild each body's losses. Losses() then counts
 * those losses, PrintLosses prints them and ZvsatLossStatus turns the count into an exit status.
 */
#include "ZvsatGexaArrivals.h"

#include <cstdio>
#include <map>
#include <set>

#include "ZvGexaAttribute.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaObject.h"
#include "ZvsatCommand.h"
#include "ZvsatGexaTopology.h"

namespace {

bool IsExploded(const ZvGexaObject& object) {
  return ZvFindAttribute<ZvGexaExplodedProperty, kZvGexaAttrExploded>(
             object.GetFirstAttribute()) != nullptr;
}

}  // namespace

std::vector<std::string> ZvsatBodyArrival::Differences() const {
  std::vector<std::string> lines = comparison.failures;
  for (const std::string& line : nurbsComparison.failures) lines.push_back("NURBS form: " + line);
  // Items that stand for nothing of the source follow from a loss when there is one.
  if (losses.empty()) lines.insert(lines.end(), comparison.extras.begin(), comparison.extras.end());
  return lines;
}

ZvResultCode ZvsatArrivals::Make(const std::string& path, const ZvsatGexaSatContents& contents,
                                 const ZvsatGexaFlatObjects& flat) {
  ZV_CHECK(ZvsatReadSatFile(path.c_str(), *m_file));
  // A header resabs of zero or less leaves m_resabs as it was.
  if (m_file->GetHeader().m_resabs > 0) m_resabs = m_file->GetHeader().m_resabs;
  m_problems = contents.problems;
  m_flat = &flat;
  // Maps a body's record number to its index in m_bodies. It holds an index rather than a pointer
  // because later emplace_back calls may move the vector's elements.
  std::map<int, size_t> byRecord;
  for (int record : ZvsatBodyRecords(*m_file)) {
    byRecord[record] = m_bodies.size();
    m_bodies.emplace_back();
    ZvsatBodyArrival& body = m_bodies.back();
    body.record = record;
    body.name = "body #" + std::to_string(record);
    ZvsatRecordBody(*m_file, record, body.source);
    body.size = body.source.Size();
  }
  for (const auto& entry : flat.objects) {
    auto found = byRecord.find(ZvsatRecordOfName(entry.first));
    if (found == byRecord.end()) continue;
    ZvsatBodyArrival& body = m_bodies[found->second];
    // body.objects counts only the objects ZvsatGexaBody accepted and is passed as the next one's
    // part number. A body that ends with zero accepted objects is later reported as not arrived.
    if (ZvsatGexaBody(*entry.second, "record " + entry.first, static_cast<int>(body.objects),
                      1e-9 * body.size, false, body.arrived))
      ++body.objects;
    if (IsExploded(*entry.second)) body.exploded = true;
  }
  return ZV_OK;
}

void ZvsatArrivals::FindLosses() {
  for (ZvsatBodyArrival& body : m_bodies) {
    // The matching distance grows with the body: a size of 100 with a resabs of 1e-6 gives 1e-4 +
    // 1e-5 = 1.1e-4.
    body.comparison = ZvsatFindMissing(body.source, body.arrived, 1e-6 * body.size + 10 * m_resabs);
    Losses(body);
  }
}

void ZvsatArrivals::Compare(double maxDeviation) {
  std::map<int, ZvsatBodyArrival*> byRecord;
  for (ZvsatBodyArrival& body : m_bodies) byRecord[body.record] = &body;
  // Part numbers per body record. Unlike body.objects in Make, these count every object under the
  // record, including ones ZvsatGexaBody rejects.
  std::map<int, int> parts;
  for (const auto& entry : m_flat->objects) {
    auto found = byRecord.find(ZvsatRecordOfName(entry.first));
    if (found != byRecord.end())
      ZvsatGexaBody(*entry.second, "record " + entry.first, parts[found->first]++,
                    1e-9 * found->second->size, true, found->second->arrivedNurbs);
  }
  for (ZvsatBodyArrival& body : m_bodies) {
    body.ownDeviation = body.source.OwnDeviation();
    // Example: maxDeviation 1e-9, size 1000 and ownDeviation 0 give a limit of 1e-6. The match
    // distance is then the larger of 1e-5 and 1e-3 + 10 * resabs.
    const double limit = maxDeviation * body.size + body.ownDeviation;
    const double match = std::max(10 * limit, 1e-6 * body.size + 10 * m_resabs);
    body.comparison = ZvsatCompare(body.source, body.arrived, limit, match);
    body.nurbsComparison = ZvsatCompare(body.source, body.arrivedNurbs, limit, match);
    Losses(body);
  }
}

void ZvsatArrivals::Losses(ZvsatBodyArrival& body) const {
  body.losses.clear();
  for (const std::string& problem : body.source.problems)
    body.losses.push_back(body.name + " cannot be walked whole: " + problem);
  auto record = m_problems.records.find(body.record);
  auto brep = m_problems.breps.find(body.record);
  // The early return keeps face and edge lines from following the line that says the whole body
  // did not arrive.
  if (body.objects == 0) {
    std::string why = record != m_problems.records.end() ? record->second.Describe()
                      : brep != m_problems.breps.end()   ? brep->second.Describe()
                                                          : "nothing arrived under its record";
    body.losses.push_back(body.name + " did not arrive: " + why);
    return;
  }
  if (body.exploded)
    body.losses.push_back(body.name + " arrived exploded: " +
                          (brep != m_problems.breps.end() ? brep->second.Describe()
                                                          : std::string("no reason given")));
  // A static empty map lets `failed` be a reference even when the reader recorded no face failures
  // for this body.
  static const std::map<int, ZvsatReadFailure> kNone;
  auto faces = m_problems.faces.find(body.record);
  const auto& failed = faces != m_problems.faces.end() ? faces->second : kNone;
  std::set<std::string> missingFaces(body.comparison.missingFaces.begin(),
                                     body.comparison.missingFaces.end());
  for (const std::string& face : body.comparison.missingFaces) {
    // The digits after '#' in a face name are its record number, which keys the reader's face
    // failures for this body.
    auto why = failed.find(std::atoi(face.c_str() + face.find('#') + 1));
    body.losses.push_back(face + " of " + body.name + " did not arrive: " +
                          (why != failed.end()
                               ? why->second.Describe()
                               : std::string("no face that arrived stands for it")));
  }
  // An edge whose faces are all lost goes with them.
  std::map<int, std::set<std::string>> facesOfEdge;
  for (const auto& face : body.source.faces)
    for (const auto& loop : face.loops)
      for (const auto& use : loop.uses)
        if (use.edge >= 0) facesOfEdge[use.edge].insert(face.name);
  for (const std::string& edge : body.comparison.missingEdges) {
    std::string why = "no edge that arrived stands for it";
    for (size_t e = 0; e < body.source.edges.size(); ++e) {
      if (body.source.edges[e].name != edge) continue;
      const auto& users = facesOfEdge[static_cast<int>(e)];
      // An edge used by no face is never explained as lost with its faces.
      bool allLost = !users.empty();
      for (const std::string& user : users) allLost = allLost && missingFaces.count(user) != 0;
      if (allLost) why = "the faces that use it did not arrive";
      break;
    }
    body.losses.push_back(edge + " of " + body.name + " did not arrive: " + why);
  }
}

unsigned ZvsatArrivals::Losses() const {
  unsigned count = 0;
  for (const ZvsatBodyArrival& body : m_bodies) count += static_cast<unsigned>(body.losses.size());
  return count;
}

void ZvsatArrivals::PrintLosses() const {
  for (const ZvsatBodyArrival& body : m_bodies)
    for (const std::string& line : body.losses) std::printf("lost: %s\n", line.c_str());
}

int ZvsatLossStatus(const char* command, const std::string& path, unsigned losses, bool allowed) {
  if (losses == 0) return 0;
  std::fflush(stdout);
  std::fprintf(stderr, "zvsat %s: %u bodies, faces or edges of %s did not arrive%s\n", command,
               losses, path.c_str(),
               allowed ? " (allowed by --allow-loss)" : " (--allow-loss accepts that)");
  // With --allow-loss the losses are still reported on stderr, but the status is 0.
  return allowed ? 0 : 1;
}
