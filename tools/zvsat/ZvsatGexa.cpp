// zvsat gexa SUBCOMMAND IN [OUT]: the Gexa object probe. It reads the objects of a file one
// after another (a file of Gexa records) and runs a sub-command on them:
//   cat IN [OUT]   writes every record again, to OUT or to the standard output
//   info IN [--log LOG] [--check] [--allow-loss]
//                  a SAT file (.sat): what the SAT reader hands over (ZvsatGexaSat.cpp);
//                  else per record: index, tag, major and minor type, type string, IsOkay and the
//                  box or the code that refused it
//   convert IN [OUT] [--mode M] [--tol T]
//                  writes every curve's NURBS pieces (MakeNurbs in mode M within T) as NURBS
//                  curve records and every surface as the record of its NURBS form, to OUT or
//                  to the standard output; other objects are written as they are
//   sample IN [--count N] [--max-dev D] [--log LOG] [--allow-loss]
//                  a SAT file: every face and edge that arrives against the values of its
//                  records (ZvsatGexaSatSample.cpp); else compares every curve at N parameters
//                  with its mode-0 NURBS form (at the same or the corrected parameter) and every
//                  surface's NURBS form on a grid with the surface (relative to its size);
//                  objects that cannot be related are listed as unchecked; fails when a
//                  deviation exceeds D
//   dump IN        the curves' own dumps
//   check FILE.sat [--tolerance T] [--allow-loss]
//                  the integrity checks of the topology of every body of a SAT file
//                  (ZvsatGexaCheck.cpp); fails when a check finds a fault
//   roundtrip IN.sat OUT.sat [--version N] [--allow-loss] [--mutation M]
//                  SAT to Gexa to SAT, OUT's records compared with IN's body for body
//                  (ZvsatGexaRoundtrip.cpp); fails when a comparison fails
// On a SAT file, info, check, sample and roundtrip also fail on every body, face or edge of the
// file that does not arrive (ZvsatGexaArrivals.h), unless --allow-loss is given.
// Sub-commands, object sources and object families are small tables: sub-commands add rows,
// other file kinds add a source, and each family of objects (curves, surfaces ...) adds a row
// to the family table with its work for info, convert, sample and dump.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ZvCommon.h"
#include "ZvGexaObject.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"

namespace {

// ---- Object sources --------------------------------------------------------------------------

// The objects of one file in order.
class GexaSource {
 public:
  virtual ~GexaSource() = default;
  // The next object (empty for a null record) with the tag it came from; `end` when none is
  // left.
  virtual ZvResultCode Next(ZvStdAutoPtr<ZvGexaObject>& object, std::string& tag, bool& end) = 0;
};

// A file of Gexa records, one after another.
class GexaRecordSource : public GexaSource {
 public:
  GexaRecordSource() : m_reader(true) {}
  ZvResultCode Open(const char* path) {
    ZvStdString name(path);
    if (name.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
    return m_reader.Open(name);
  }
  ZvResultCode Next(ZvStdAutoPtr<ZvGexaObject>& object, std::string& tag, bool& end) override {
    ZvStdString word;
    ZvResultCode rc = ZvGexaReadNextRecord(m_reader, m_stack(), object, word, end);
    tag = word.IsOkay() == ZV_OK ? word.c_str() : "";
    return rc;
  }

 private:
  ZvLowLevelAsciiReader m_reader;
  ZvGexaStack m_stack;  // the NURBS records of every object read
};

ZvResultCode OpenSource(const char* path, std::unique_ptr<GexaSource>& source) {
  std::unique_ptr<GexaRecordSource> records(new GexaRecordSource);
  ZvResultCode rc = records->Open(path);
  if (rc == ZV_OK) source = std::move(records);
  return rc;
}

// Runs `each` on every object of the file with its index and tag; a failure to read is
// reported with the record's index. 0, or 1 after a reported failure.
template <class Each>
int ForEachObject(const char* path, Each each) {
  std::unique_ptr<GexaSource> source;
  ZvResultCode rc = OpenSource(path, source);
  if (rc != ZV_OK) return ZvsatFailure("opening", path, rc);
  for (unsigned index = 0;; ++index) {
    ZvStdAutoPtr<ZvGexaObject> object;
    std::string tag;
    bool end = false;
    rc = source->Next(object, tag, end);
    if (rc != ZV_OK) {
      std::string what = "reading record " + std::to_string(index) + " (" +
                         (tag.empty() ? "no tag" : tag) + ") of";
      return ZvsatFailure(what.c_str(), path, rc);
    }
    if (end) return 0;
    if (each(index, tag, object.get()) != 0) return 1;
  }
}

// ---- Sub-commands ----------------------------------------------------------------------------

// Text of a code for a listing: the code, and its table text when it has one.
std::string CodeText(ZvResultCode code) {
  std::string text = std::to_string(code);
  const char* words = ZvLookupErrorMessage(code);
  if (words[0]) text += std::string(" (") + words + ")";
  return text;
}


// ---- Object families -------------------------------------------------------------------------

const ZvsatGexaFamily* FindFamily(const ZvGexaObject* object) {
  static const ZvsatGexaFamily* const families[] = {
      &ZvsatGexaCurveFamily(),
      &ZvsatGexaSurfaceFamily(),
  };
  if (!object) return nullptr;
  for (const ZvsatGexaFamily* family : families)
    if (family->major == object->GetMajorType()) return family;
  return nullptr;
}

// The minor type and type string of an object of a family; "-" for the others.
void DescribeKind(const ZvGexaObject& object, std::string& minor, std::string& typeString) {
  minor = "-";
  typeString = "-";
  if (const ZvsatGexaFamily* family = FindFamily(&object))
    family->describe(object, minor, typeString);
}

std::string Where(unsigned index, const std::string& tag, const char* path) {
  return "record " + std::to_string(index) + " (" + tag + ") of " + path;
}

// Runs `write` on every object of IN (an empty object for a null record) with an output to OUT
// or to the standard output; `write` returns 0, or 1 after it printed the failure.
template <class Write>
int WriteRecords(const std::vector<std::string>& files, Write write) {
  const char* in = files[0].c_str();
  std::unique_ptr<ZvLowLevelAsciiOutput> output;
  if (files.size() > 1) {
    std::unique_ptr<ZvLowLevelAsciiFileOutput> file(new ZvLowLevelAsciiFileOutput);
    ZvStdString name(files[1].c_str());
    ZvResultCode rc = name.IsOkay();
    if (rc == ZV_OK) rc = file->Open(name, false);
    if (rc != ZV_OK) return ZvsatFailure("opening", files[1].c_str(), rc);
    output = std::move(file);
  } else {
    output.reset(new ZvLowLevelAsciiStreamOutput(std::cout));
  }
  const char* out = files.size() > 1 ? files[1].c_str() : "the standard output";
  unsigned written = 0;
  int status = ForEachObject(in, [&](unsigned index, const std::string& tag,
                                     ZvGexaObject* object) {
    if (write(index, tag, object, *output, out) != 0) return 1;
    ++written;
    return 0;
  });
  std::cout.flush();
  if (status == 0 && files.size() > 1) std::printf("%s: %u records\n", out, written);
  return status;
}

// Writes the object's record as it is.
int WriteAsItIs(unsigned index, ZvGexaObject* object, ZvLowLevelAsciiOutput& output,
                const char* out) {
  ZvResultCode rc = Serialize(object, output);
  if (rc == ZV_OK) return 0;
  std::string what = "writing record " + std::to_string(index) + " to";
  return ZvsatFailure(what.c_str(), out, rc);
}

int Cat(const std::vector<std::string>& files, const ZvsatGexaOptions&) {
  return WriteRecords(files, [&](unsigned index, const std::string&, ZvGexaObject* object,
                                 ZvLowLevelAsciiOutput& output, const char* out) {
    return WriteAsItIs(index, object, output, out);
  });
}

int Convert(const std::vector<std::string>& files, const ZvsatGexaOptions& options) {
  const char* path = files[0].c_str();
  return WriteRecords(files, [&](unsigned index, const std::string& tag, ZvGexaObject* object,
                                 ZvLowLevelAsciiOutput& output, const char* out) {
    const ZvsatGexaFamily* family = FindFamily(object);
    if (!family) return WriteAsItIs(index, object, output, out);
    return family->convert(*object, options, output, Where(index, tag, path));
  });
}

// A SAT file goes to the SAT reader; other files are read as Gexa records.
bool IsSatFile(const std::string& path) {
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".sat") == 0;
}

int Info(const std::vector<std::string>& files, const ZvsatGexaOptions& options) {
  const std::string& in = files[0];
  if (IsSatFile(in)) return ZvsatGexaSatInfo(in, options);
  unsigned count = 0;
  int status =
      ForEachObject(files[0].c_str(), [&](unsigned index, const std::string& tag,
                                          ZvGexaObject* object) {
        ++count;
        if (!object) {
          std::printf("%u %s no object\n", index, tag.c_str());
          return 0;
        }
        std::string minor, typeString;
        DescribeKind(*object, minor, typeString);
        std::string line = std::to_string(index) + " " + tag + " major " +
                           std::to_string(object->GetMajorType()) + " minor " + minor +
                           " type " + typeString + " okay " + CodeText(object->IsOkay());
        minmaxbox box;
        ZvResultCode rc = object->GetMinMaxBox(box);
        if (rc == ZV_OK) {
          line += " box";
          for (double value : {box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax})
            line += " " + ZvsatGexaNumber(value);
        } else {
          line += " box refused " + CodeText(rc);
        }
        std::printf("%s\n", line.c_str());
        return 0;
      });
  if (status == 0) std::printf("%u records\n", count);
  return status;
}

int Sample(const std::vector<std::string>& files, const ZvsatGexaOptions& options) {
  const char* path = files[0].c_str();
  if (IsSatFile(files[0])) return ZvsatGexaSatSample(files[0], options);
  unsigned checked = 0, unchecked = 0;
  double worst = 0;
  int status = ForEachObject(path, [&](unsigned index, const std::string& tag,
                                       ZvGexaObject* object) {
    const ZvsatGexaFamily* family = FindFamily(object);
    if (!family) return 0;
    ZvsatGexaSample result;
    if (family->sample(*object, options, result, Where(index, tag, path)) != 0) return 1;
    std::printf("%u %s %s\n", index, tag.c_str(), result.text.c_str());
    if (!result.checked) {
      ++unchecked;
      return 0;
    }
    ++checked;
    worst = std::fmax(worst, result.deviation);
    return 0;
  });
  if (status != 0) return status;
  std::printf("%u checked, %u unchecked, largest deviation %.3g\n", checked, unchecked, worst);
  std::fflush(stdout);
  if (worst > options.maxDeviation) {
    std::fprintf(stderr, "zvsat gexa sample: deviation %.3g beyond %.3g in %s\n", worst,
                 options.maxDeviation, path);
    return 1;
  }
  return 0;
}

int Dump(const std::vector<std::string>& files, const ZvsatGexaOptions&) {
  const char* path = files[0].c_str();
  int status = ForEachObject(path, [&](unsigned index, const std::string& tag,
                                       ZvGexaObject* object) {
    const ZvsatGexaFamily* family = FindFamily(object);
    if (!family || !family->dump) return 0;
    std::printf("%u %s\n", index, tag.c_str());
    std::fflush(stdout);
    return family->dump(*object, Where(index, tag, path));
  });
  std::cout.flush();
  return status;
}

struct GexaSubcommand {
  const char* name;
  const char* files;  // the operands after the sub-command, as the usage shows them
  size_t minFiles;
  size_t maxFiles;
  std::vector<const char*> options;  // the options it takes
  int (*run)(const std::vector<std::string>& files, const ZvsatGexaOptions& options);
};

const GexaSubcommand kSubcommands[] = {
    {"cat", "IN [OUT]", 1, 2, {}, Cat},
    {"info", "IN", 1, 1, {"--log", "--check", "--allow-loss"}, Info},
    {"convert", "IN [OUT]", 1, 2, {"--mode", "--tol"}, Convert},
    {"sample", "IN", 1, 1, {"--count", "--max-dev", "--log", "--allow-loss"}, Sample},
    {"dump", "IN", 1, 1, {}, Dump},
    {"check", "FILE.sat", 1, 1, {"--tolerance", "--allow-loss"}, ZvsatGexaCheck},
    {"roundtrip", "IN.sat OUT.sat", 2, 2, {"--version", "--allow-loss", "--mutation"},
     ZvsatGexaRoundtrip},
};

const GexaSubcommand* FindSubcommand(const std::string& name) {
  for (const GexaSubcommand& s : kSubcommands)
    if (name == s.name) return &s;
  return nullptr;
}

// A number that the whole text gives, within [low, high].
bool ParseNumber(const char* text, double low, double high, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == 0 && std::isfinite(value) && value >= low && value <= high;
}

// The options given, checked; false after printing the reason.
bool ParseOptions(const ZvsatArgs& args, const GexaSubcommand& s, ZvsatGexaOptions& options) {
  for (const auto& option : args.options) {
    bool taken = false;
    for (const char* name : s.options) taken = taken || option.first == name;
    if (!taken) {
      std::fprintf(stderr, "zvsat gexa %s: option '%s' does not apply\n", s.name,
                   option.first.c_str());
      return false;
    }
  }
  struct Numeric {
    const char* name;
    double low, high;
    bool whole;
    double value;
  };
  Numeric numbers[] = {{"--mode", 0, 3, true, double(options.mode)},
                       {"--tol", 1e-300, 1e300, false, options.tolerance},
                       {"--count", 2, 1e6, true, double(options.count)},
                       {"--max-dev", 0, 1e300, false, options.maxDeviation},
                       {"--tolerance", 1e-300, 1e300, false, options.checkTolerance},
                       {"--version", 101, 3100, true, double(options.version)}};
  for (Numeric& n : numbers) {
    const char* text = args.Value(n.name);
    if (!text) continue;
    if (!ParseNumber(text, n.low, n.high, n.value) || (n.whole && n.value != std::floor(n.value))) {
      std::fprintf(stderr, "zvsat gexa %s: %s takes %s from %g to %g, not '%s'\n", s.name,
                   n.name, n.whole ? "a whole number" : "a number", n.low, n.high, text);
      return false;
    }
  }
  options.mode = static_cast<int>(numbers[0].value);
  options.tolerance = numbers[1].value;
  options.count = static_cast<unsigned>(numbers[2].value);
  options.maxDeviation = numbers[3].value;
  options.checkTolerance = numbers[4].value;
  options.version = static_cast<unsigned>(numbers[5].value);
  if (const char* log = args.Value("--log")) options.log = log;
  options.check = args.Has("--check");
  options.allowLoss = args.Has("--allow-loss");
  if (const char* mutation = args.Value("--mutation")) {
    options.mutation = mutation;
    if (!ZvsatGexaMutationKnown(options.mutation)) {
      std::fprintf(stderr, "zvsat gexa %s: --mutation takes %s, not '%s'\n", s.name,
                   ZvsatGexaMutations(), mutation);
      return false;
    }
  }
  return true;
}

bool Check(const ZvsatArgs& args) {
  const GexaSubcommand* s = FindSubcommand(args.files[0]);
  if (!s) {
    std::fprintf(stderr, "zvsat gexa: unknown sub-command '%s'\n", args.files[0].c_str());
    return false;
  }
  const size_t operands = args.files.size() - 1;
  if (operands < s->minFiles || operands > s->maxFiles) {
    std::fprintf(stderr, "usage: zvsat gexa %s %s\n", s->name, s->files);
    return false;
  }
  ZvsatGexaOptions options;
  return ParseOptions(args, *s, options);
}

int Run(const ZvsatArgs& args) {
  const std::vector<std::string> operands(args.files.begin() + 1, args.files.end());
  const GexaSubcommand* s = FindSubcommand(args.files[0]);
  ZvsatGexaOptions options;
  ParseOptions(args, *s, options);
  return s->run(operands, options);
}

}  // namespace

std::string ZvsatGexaNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

ZvsatCommand ZvsatGexaCommand() {
  static const std::string usage = [] {
    std::string u;
    for (const GexaSubcommand& s : kSubcommands) {
      u += std::string(u.empty() ? "" : " | ") + s.name + " " + s.files;
      for (const char* option : s.options) u += std::string(" [") + option + "]";
    }
    return u;
  }();
  return {"gexa",
          usage.c_str(),
          2,
          3,
          "Gexa records: cat writes them again, info lists kind, validity and box of each, "
          "convert writes the NURBS forms of curves and surfaces, sample checks curves and "
          "surfaces against their NURBS forms, dump prints each curve; SAT files: info lists "
          "what the reader hands over, check checks each body's topology, sample compares what "
          "arrives with the records' own values, roundtrip writes it back and compares the "
          "records, each naming what did not arrive",
          {{"--mode", "M", "gexa convert: the NURBS mode of curves, 0 to 3 (default 0)"},
           {"--tol", "T", "gexa convert: the tolerance of curve approximations (default 1e-6)"},
           {"--count", "N", "gexa sample: parameters per curve, at least 2 (default 100)"},
           {"--log", "LOG",
            "gexa info and sample FILE.sat: the log file (default ZvGexaSat.msg here)"},
           {"--check", nullptr, "gexa info FILE.sat: measure the bodies' vertices and edges"},
           {"--tolerance", "T",
            "gexa check FILE.sat: the tolerance of the checks (default the file's)"},
           {"--version", "N", "gexa roundtrip: the SAT version written, 101 to 3100 (default 500)"},
           {"--max-dev", "D",
            "gexa sample: the largest deviation accepted, relative to the body's size, above the "
            "file's own (default 1e-9)"},
           {"--allow-loss", nullptr,
            "gexa info, check, sample, roundtrip: report bodies, faces and edges that do not "
            "arrive without failing"},
           {"--mutation", "M",
            "gexa roundtrip: a test hook that breaks the round trip on purpose (face-sense, "
            "coedge-sense, ignore-face-reversed, merge-wires, keep-edges, shift-edges)"}},
          Check,
          Run};
}
