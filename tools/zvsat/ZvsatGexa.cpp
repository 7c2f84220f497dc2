// zvsat gexa SUBCOMMAND IN [OUT]: the Gexa object probe. It reads the objects of a file one
// after another (a file of Gexa records) and runs a sub-command on them:
//   cat IN [OUT]   writes every record again, to OUT or to the standard output
//   info IN        per record: index, tag, major and minor type, type string, IsOkay and the
//                  box or the code that refused it
// Sub-commands and object sources are small tables: later sub-commands (convert, sample, dump,
// check, roundtrip) add rows, and other file kinds add a source.
#include <cstdio>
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

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// The minor type and type string of an object; curves and surfaces answer theirs here once
// their classes are built.
void DescribeKind(const ZvGexaObject&, std::string& minor, std::string& typeString) {
  minor = "-";
  typeString = "-";
}

int Cat(const std::vector<std::string>& files) {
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
  int status = ForEachObject(in, [&](unsigned index, const std::string&, ZvGexaObject* object) {
    ZvResultCode rc = Serialize(object, *output);
    if (rc != ZV_OK) {
      std::string what = "writing record " + std::to_string(index) + " to";
      return ZvsatFailure(what.c_str(), out, rc);
    }
    ++written;
    return 0;
  });
  std::cout.flush();
  if (status == 0 && files.size() > 1) std::printf("%s: %u records\n", out, written);
  return status;
}

int Info(const std::vector<std::string>& files) {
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
          line += " box " + Number(box.xmin) + " " + Number(box.xmax) + " " + Number(box.ymin) +
                  " " + Number(box.ymax) + " " + Number(box.zmin) + " " + Number(box.zmax);
        } else {
          line += " box refused " + CodeText(rc);
        }
        std::printf("%s\n", line.c_str());
        return 0;
      });
  if (status == 0) std::printf("%u records\n", count);
  return status;
}

struct GexaSubcommand {
  const char* name;
  const char* files;  // the operands after the sub-command, as the usage shows them
  size_t minFiles;
  size_t maxFiles;
  int (*run)(const std::vector<std::string>& files);
};

const GexaSubcommand kSubcommands[] = {
    {"cat", "IN [OUT]", 1, 2, Cat},
    {"info", "IN", 1, 1, Info},
};

const GexaSubcommand* FindSubcommand(const std::string& name) {
  for (const GexaSubcommand& s : kSubcommands)
    if (name == s.name) return &s;
  return nullptr;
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
  return true;
}

int Run(const ZvsatArgs& args) {
  const std::vector<std::string> operands(args.files.begin() + 1, args.files.end());
  return FindSubcommand(args.files[0])->run(operands);
}

}  // namespace

ZvsatCommand ZvsatGexaCommand() {
  static const std::string usage = [] {
    std::string u;
    for (const GexaSubcommand& s : kSubcommands)
      u += std::string(u.empty() ? "" : " | ") + s.name + " " + s.files;
    return u;
  }();
  return {"gexa", usage.c_str(), 2, 3,
          "Gexa records: cat writes them again, info lists kind, validity and box of each",
          {}, Check, Run};
}
