// Reads the stand-in's fixture files: a small line format that describes a
// model in a few lines.
//
//   {v7 any text}                      first line; the digit is the version
//   # comment
//   render KEY TYPE VALUE              entry of the "RenderingOptions" dictionary
//   dictionary NAME                    another dictionary; "entry" lines fill it
//   entry KEY TYPE VALUE
//   shadow KEY TYPE VALUE              TYPE: i (int32), u (uint32), b (bool), d (double), s (text)
//   layer ID NAME [hidden]
//   material ID NAME [colour=V] [usecolour] [scalar=V] [textured]
//            [texture=FILE] [width=V] [height=V] [writefails]
//   camera eye=X,Y,Z target=X,Y,Z [a=V] [flag=V] [b=V] [c=V]
//   pages                              the model has a (possibly empty) pages collection
//   page NAME [nocamera] [eye=.. target=.. a=.. flag=.. b=.. c=..]
//   bbox min=X,Y,Z max=X,Y,Z
//   fail writer|faces                  make that operation fail
//   definition ID NAME ... end
//   group ID [name=N] [layer=ID] [hidden] [material=ID] [transform=16 values]
//         [noentities] ... end
//   instance ID def=ID [layer=ID] [hidden] [material=ID] [transform=16 values]
//   face ID [layer=ID] [hidden] [front=ID] [back=ID] [nochains] points=X,Y,Z;X,Y,Z;...
//   edge ID [layer=ID] [hidden] [material=ID] [faceuse] from=X,Y,Z to=X,Y,Z
//   point ID [layer=ID] [hidden] at=X,Y,Z
//
// A NAME of "-" is empty. Elements without layer= lie on the first layer
// declared before them. Transforms list the 16 elements in the SDK's order
// (element 4c + r is column c, row r).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "StandinObjects.h"

namespace standin {

namespace {

// The tokens of one fixture line. Bare words keep their order in Words. Key=value tokens go into
// Keys, where a repeated key keeps only its last value.
struct Tokens {
  std::vector<std::string> Words;
  std::map<std::string, std::string> Keys;
  // True when any bare word equals flag exactly. A flag written as key=value lands in Keys and is
  // not seen here.
  bool Has(const std::string& flag) const {
    for (const auto& w : Words)
      if (w == flag) return true;
    return false;
  }
  // Returns null when the key was not given. The pointer stays valid only while this Tokens object
  // lives.
  const std::string* Key(const std::string& key) const {
    auto it = Keys.find(key);
    return it == Keys.end() ? nullptr : &it->second;
  }
};

// Splits on whitespace, so values cannot contain spaces. A token counts as key=value only when '='
// comes after its first character: "a=1,2" sets Keys["a"] to "1,2", while "=x" stays a bare word.
Tokens Split(const std::string& line) {
  Tokens tokens;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    size_t eq = word.find('=');
    if (eq != std::string::npos && eq > 0)
      tokens.Keys[word.substr(0, eq)] = word.substr(eq + 1);
    else
      tokens.Words.push_back(word);
  }
  return tokens;
}

// Accepts the text only if strtod consumes all of it: "1.5" passes, while "1.5x" and an empty text
// fail. value may already be overwritten when false is returned.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0';
}

// Base 0 lets strtol read prefixes: "0x10" gives 16 and "010" gives 8, so ids and colours may be
// written in hex. Trailing characters make it fail.
bool ParseLong(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 0);
  return end != nullptr && *end == '\0';
}

// Splits text at separator and parses each piece as a number. An empty piece fails, so an empty
// text, "1,,2" and a trailing "1,2," are all rejected. The loop runs while start <= size so that
// the piece after the last separator is still read. For "1,2" the pieces are "1" (start 0) and "2"
// (start 2); start then becomes 4 and the loop ends.
bool ParseList(const std::string& text, char separator, std::vector<double>& values) {
  values.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    double value = 0;
    if (!ParseNumber(text.substr(start, end - start), value)) return false;
    values.push_back(value);
    start = end + 1;
  }
  return true;
}

// Needs exactly three comma-separated numbers. A null text fails too, which makes eye=, target=,
// min=, max=, from=, to= and at= mandatory wherever this is used.
bool ParsePoint(const std::string* text, SkpPoint3d& point) {
  std::vector<double> values;
  if (text == nullptr || !ParseList(*text, ',', values) || values.size() != 3) return false;
  point = {values[0], values[1], values[2]};
  return true;
}

// The word "-" stands for an empty name, because a NAME word can never itself be empty.
std::string NameOf(const std::string& word) { return word == "-" ? std::string() : word; }

// Builds a Model one line at a time. Elements are appended to the entity lists on top of m_Scopes,
// which group and definition lines push and end lines pop. Layer and material references must name
// ids declared on earlier lines. Instance definitions are resolved only after the last line.
class Reader {
 public:
  Model* Read(std::istream& in);

 private:
  bool Line(const std::string& line);
  bool Element(const Tokens& t, ElementData& element, size_t idWord);
  bool ParseTransform(const Tokens& t, SkpRef<Transform>& transform);
  bool ParseCamera(const Tokens& t, SkpRef<Camera>& camera);
  bool ParseValue(const Tokens& t, std::string& key, standin::Value& value);

  // Holds the reader's own reference. Read hands the caller a separate one.
  SkpRef<Model> m_Model;
  // Stack of the lists that new elements go into. Its bottom is always the model's own lists,
  // which an end line never pops.
  std::vector<EntityLists*> m_Scopes;
  // Maps ids to layers. A repeated id replaces the map entry, but both layers stay in the model's
  // layer list.
  std::map<long, SkpRef<Layer>> m_Layers;
  // The first layer declared. Element uses it when no layer= is given; it stays empty until a
  // layer line appears.
  SkpRef<Layer> m_FirstLayer;
  std::map<long, SkpRef<Material>> m_Materials;
  // Keyed by id, so a later definition line with the same id reopens the existing definition
  // instead of creating another.
  std::map<long, SkpRef<Definition>> m_Definitions;
  // Each instance is paired with the definition id it named. Read resolves them after all lines,
  // so an instance may come before its definition. The raw pointers stay valid because the scope
  // lists keep each instance alive.
  std::vector<std::pair<Instance*, long>> m_PendingInstances;
  // Dictionary that entry lines fill: the one named by the latest dictionary line, and null before
  // any.
  Dictionary* m_CurrentDictionary = nullptr;
  // Created on the first render line and reused afterwards, so all render entries share one
  // dictionary. A render line does not change m_CurrentDictionary.
  Dictionary* m_RenderingOptions = nullptr;
};

// Expects exactly KEY TYPE VALUE after the command, with a one-character type. The type letter
// itself is not checked here, and VALUE is kept as text.
bool Reader::ParseValue(const Tokens& t, std::string& key, standin::Value& value) {
  if (t.Words.size() != 4 || t.Words[2].size() != 1) return false;
  key = t.Words[1];
  value.Type = t.Words[2][0];
  value.Text = t.Words[3];
  return true;
}

// Fills the data every drawing element shares, reading the id from word idWord. An unknown layer
// or material id fails the whole line rather than being ignored.
bool Reader::Element(const Tokens& t, ElementData& element, size_t idWord) {
  if (t.Words.size() <= idWord || !ParseLong(t.Words[idWord], element.Id)) return false;
  element.Visible = !t.Has("hidden");
  element.LayerRef = m_FirstLayer;
  if (const std::string* layer = t.Key("layer")) {
    long id = 0;
    if (!ParseLong(*layer, id) || m_Layers.count(id) == 0) return false;
    element.LayerRef = m_Layers[id];
  }
  if (const std::string* material = t.Key("material")) {
    long id = 0;
    if (!ParseLong(*material, id) || m_Materials.count(id) == 0) return false;
    element.MaterialRef = m_Materials[id];
  }
  return true;
}

// Always creates a transform, which starts as identity. A transform= key must give exactly 16
// numbers, copied in list order, or the line fails.
bool Reader::ParseTransform(const Tokens& t, SkpRef<Transform>& transform) {
  transform = SkpRef<Transform>::Adopt(new Transform);
  if (const std::string* text = t.Key("transform")) {
    std::vector<double> values;
    if (!ParseList(*text, ',', values) || values.size() != 16) return false;
    for (size_t i = 0; i < 16; ++i) transform->Elements[i] = values[i];
  }
  return true;
}

// eye and target are mandatory, while a, b, c and flag keep the Camera defaults when absent. The
// new camera is assigned before parsing, so on failure the target holds a partly filled camera,
// but the read fails anyway.
bool Reader::ParseCamera(const Tokens& t, SkpRef<Camera>& camera) {
  camera = SkpRef<Camera>::Adopt(new Camera);
  if (!ParsePoint(t.Key("eye"), camera->Eye) || !ParsePoint(t.Key("target"), camera->Target)) return false;
  if (const std::string* a = t.Key("a"); a && !ParseNumber(*a, camera->ValueA)) return false;
  if (const std::string* b = t.Key("b"); b && !ParseNumber(*b, camera->ValueB)) return false;
  if (const std::string* c = t.Key("c"); c && !ParseNumber(*c, camera->ValueC)) return false;
  if (const std::string* flag = t.Key("flag"); flag && !ParseLong(*flag, camera->Flag)) return false;
  return true;
}

// Handles one line. Any malformed line or unknown command returns false, which makes Read give up
// on the whole file.
bool Reader::Line(const std::string& line) {
  Tokens t = Split(line);
  if (t.Words.empty()) return true;
  const std::string& command = t.Words[0];
  // Only a first word starting with '#' marks a comment. A '#' later on a line is an ordinary
  // word.
  if (command[0] == '#') return true;
  // Taken before the command is handled, so a group line adds the group to the enclosing scope and
  // only then pushes its own lists.
  EntityLists& scope = *m_Scopes.back();

  if (command == "render" || command == "entry") {
    auto* entry = new KeyValue;
    // owned keeps the creation reference, so an early return destroys the entry. As adds the
    // separate reference that the list keeps.
    SkpRef<KeyValue> owned = SkpRef<KeyValue>::Adopt(entry);
    if (!ParseValue(t, entry->Key, entry->Val)) return false;
    Dictionary* target = m_CurrentDictionary;
    if (command == "render") {
      if (m_RenderingOptions == nullptr) {
        auto* created = new Dictionary;
        created->Name = "RenderingOptions";
        m_Model->DictionaryList->Items.push_back(SkpRef<Dictionary>::Adopt(created));
        m_RenderingOptions = created;
      }
      target = m_RenderingOptions;
    }
    // An entry line before any dictionary line has nowhere to go and fails.
    if (target == nullptr) return false;
    target->Entries.push_back(As<ISkpDictionaryEntry>(entry));
    return true;
  }
  if (command == "dictionary") {
    if (t.Words.size() != 2) return false;
    auto* created = new Dictionary;
    created->Name = NameOf(t.Words[1]);
    m_Model->DictionaryList->Items.push_back(SkpRef<Dictionary>::Adopt(created));
    m_CurrentDictionary = created;
    return true;
  }
  if (command == "shadow") {
    auto* entry = new KeyValue;
    SkpRef<KeyValue> owned = SkpRef<KeyValue>::Adopt(entry);
    if (!ParseValue(t, entry->Key, entry->Val)) return false;
    m_Model->Shadow->Items.push_back(As<ISkpKeyValueItem>(entry));
    return true;
  }
  if (command == "layer") {
    if (t.Words.size() < 3) return false;
    auto* layer = new Layer;
    SkpRef<Layer> owned = SkpRef<Layer>::Adopt(layer);
    if (!ParseLong(t.Words[1], layer->Id)) return false;
    layer->Name = NameOf(t.Words[2]);
    layer->Visible = !t.Has("hidden");
    m_Layers[layer->Id] = owned;
    // Only the first layer becomes the default; later layers never replace it.
    if (!m_FirstLayer) m_FirstLayer = owned;
    m_Model->Layers.push_back(As<ISkpLayer>(layer));
    return true;
  }
  if (command == "material") {
    if (t.Words.size() < 3) return false;
    auto* material = new Material;
    SkpRef<Material> owned = SkpRef<Material>::Adopt(material);
    if (!ParseLong(t.Words[1], material->Id)) return false;
    material->Name = NameOf(t.Words[2]);
    material->UsesColour = t.Has("usecolour");
    material->Textured = t.Has("textured");
    // Read through ParseLong, so hex such as 0xFF00 works. A negative value is converted to
    // unsigned long.
    if (const std::string* colour = t.Key("colour")) {
      long value = 0;
      if (!ParseLong(*colour, value)) return false;
      material->Colour = static_cast<unsigned long>(value);
    }
    if (const std::string* scalar = t.Key("scalar")) {
      if (!ParseNumber(*scalar, material->Scalar)) return false;
      material->HasScalar = true;
    }
    // Width, height and writefails only count when texture= is given. The textured word is set
    // separately and does not require a texture.
    if (const std::string* file = t.Key("texture")) {
      auto* texture = new Texture;
      material->TextureRef = SkpRef<Texture>::Adopt(texture);
      texture->FileName = *file;
      texture->WriteFails = t.Has("writefails");
      if (const std::string* w = t.Key("width"); w && !ParseNumber(*w, texture->Width)) return false;
      if (const std::string* h = t.Key("height"); h && !ParseNumber(*h, texture->Height)) return false;
    }
    m_Materials[material->Id] = owned;
    m_Model->Materials.push_back(As<ISkpMaterial>(material));
    return true;
  }
  // A second camera line replaces the first.
  if (command == "camera") return ParseCamera(t, m_Model->CurrentCamera);
  if (command == "pages") {
    m_Model->HasPages = true;
    return true;
  }
  if (command == "page") {
    if (t.Words.size() < 2) return false;
    auto* page = new Page;
    SkpRef<Page> owned = SkpRef<Page>::Adopt(page);
    page->Name = NameOf(t.Words[1]);
    // With nocamera the page keeps no camera, and its GetCamera hands out null.
    if (!t.Has("nocamera") && !ParseCamera(t, page->CameraRef)) return false;
    // A page line implies the pages collection, so a separate pages line is needed only for an
    // empty collection.
    m_Model->HasPages = true;
    m_Model->Pages.push_back(As<ISkpPage>(page));
    return true;
  }
  if (command == "bbox") {
    // Both corners are required. The box object is installed even when parsing fails.
    m_Model->Box = SkpRef<BoundingBox>::Adopt(new BoundingBox);
    return ParsePoint(t.Key("min"), m_Model->Box->Min) && ParsePoint(t.Key("max"), m_Model->Box->Max);
  }
  if (command == "fail") {
    if (t.Words.size() != 2) return false;
    if (t.Words[1] == "writer")
      m_Model->Fail.TextureWriter = true;
    else if (t.Words[1] == "faces")
      m_Model->Fail.Faces = true;
    else
      return false;
    return true;
  }
  if (command == "definition") {
    if (t.Words.size() < 3) return false;
    long id = 0;
    if (!ParseLong(t.Words[1], id)) return false;
    // operator[] inserts an empty reference for a new id, so the test below tells a first use from
    // a reopening.
    SkpRef<Definition>& definition = m_Definitions[id];
    if (!definition) {
      definition = SkpRef<Definition>::Adopt(new Definition);
      m_Model->Definitions.push_back(definition);
    }
    definition->Id = id;
    definition->Name = NameOf(t.Words[2]);
    // Points to the model's switches, so a fail line anywhere in the file, even a later one,
    // affects this definition's faces.
    definition->Lists.Fail = &m_Model->Fail;
    m_Scopes.push_back(&definition->Lists);
    return true;
  }
  if (command == "end") {
    // The model scope is never popped, so a stray end fails rather than emptying the stack.
    if (m_Scopes.size() < 2) return false;
    m_Scopes.pop_back();
    return true;
  }
  if (command == "group") {
    auto* group = new Group;
    SkpRef<Group> owned = SkpRef<Group>::Adopt(group);
    if (!Element(t, group->Element, 1) || !ParseTransform(t, group->TransformRef)) return false;
    if (const std::string* name = t.Key("name")) group->Name = NameOf(*name);
    group->HasEntities = !t.Has("noentities");
    group->Lists.Fail = &m_Model->Fail;
    scope.Groups.push_back(As<ISkpGroup>(group));
    // Until the matching end, later element lines go into this group.
    m_Scopes.push_back(&group->Lists);
    return true;
  }
  if (command == "instance") {
    auto* instance = new Instance;
    SkpRef<Instance> owned = SkpRef<Instance>::Adopt(instance);
    long definition = 0;
    const std::string* def = t.Key("def");
    if (!Element(t, instance->Element, 1) || !ParseTransform(t, instance->TransformRef) || def == nullptr ||
        !ParseLong(*def, definition))
      return false;
    // def= is checked only for syntax here. Read fails later if no definition with that id exists.
    m_PendingInstances.push_back({instance, definition});
    scope.Instances.push_back(As<ISkpInstance>(instance));
    return true;
  }
  if (command == "face") {
    auto* face = new Face;
    SkpRef<Face> owned = SkpRef<Face>::Adopt(face);
    if (!Element(t, face->Element, 1)) return false;
    face->NoChains = t.Has("nochains");
    // Front and back materials must already be declared. side[0] picks the member: 'f' for front,
    // anything else for back.
    for (const char* side : {"front", "back"}) {
      if (const std::string* material = t.Key(side)) {
        long id = 0;
        if (!ParseLong(*material, id) || m_Materials.count(id) == 0) return false;
        (side[0] == 'f' ? face->Front : face->Back) = m_Materials[id];
      }
    }
    const std::string* points = t.Key("points");
    if (points == nullptr) return false;
    // Points are separated by ';' and each is X,Y,Z. The loop stops once start reaches the end, so
    // a trailing ';' is accepted and "0,0,0;1,0,0;" gives two points. An empty "points=" gives an
    // empty outline, while an empty piece in the middle fails.
    std::string text = *points;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(';', start);
      if (end == std::string::npos) end = text.size();
      std::string one = text.substr(start, end - start);
      SkpPoint3d point{};
      if (!ParsePoint(&one, point)) return false;
      face->Outline.push_back(point);
      start = end + 1;
    }
    scope.Faces.push_back(As<ISkpFace>(face));
    return true;
  }
  if (command == "edge") {
    auto* edge = new Edge;
    SkpRef<Edge> owned = SkpRef<Edge>::Adopt(edge);
    if (!Element(t, edge->Element, 1) || !ParsePoint(t.Key("from"), edge->Start) || !ParsePoint(t.Key("to"), edge->End))
      return false;
    // faceuse attaches a new, empty face that is listed nowhere else, so the edge reports one face
    // using it.
    if (t.Has("faceuse")) edge->UsedBy.push_back(SkpRef<ISkpFace>::Adopt(new Face));
    scope.Edges.push_back(As<ISkpEdge>(edge));
    return true;
  }
  if (command == "point") {
    auto* point = new PointEntity;
    SkpRef<PointEntity> owned = SkpRef<PointEntity>::Adopt(point);
    if (!Element(t, point->Element, 1) || !ParsePoint(t.Key("at"), point->Position)) return false;
    scope.Points.push_back(As<ISkpPointEntity>(point));
    return true;
  }
  return false;
}

Model* Reader::Read(std::istream& in) {
  std::string line;
  // Only the leading '{' of the first line is checked; the rest of that line is ignored.
  if (!std::getline(in, line) || line.empty() || line[0] != '{') return nullptr;
  m_Model = SkpRef<Model>::Adopt(new Model);
  m_Model->DictionaryList = SkpRef<Dictionaries>::Adopt(new Dictionaries);
  m_Model->Shadow = SkpRef<ShadowInfo>::Adopt(new ShadowInfo);
  m_Model->Lists.Fail = &m_Model->Fail;
  m_Scopes.push_back(&m_Model->Lists);
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so a CRLF file leaves '\r' at each line end. Removing it
    // keeps the last value of a line parsable.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!Line(line)) return nullptr;
  }
  // A group or definition without its end leaves extra scopes, and the read fails.
  if (m_Scopes.size() != 1) return nullptr;
  for (auto& [instance, id] : m_PendingInstances) {
    auto found = m_Definitions.find(id);
    if (found == m_Definitions.end()) return nullptr;
    instance->DefinitionRef = found->second;
  }
  // This extra reference outlives the Reader, whose m_Model releases its own reference when the
  // reader is destroyed. The caller owns the returned reference.
  Model* model = m_Model.Get();
  model->AddRef();
  return model;
}

}  // namespace

Model* ReadFixture(const std::string& path) {
  // Binary mode leaves line endings untouched; Read strips the carriage returns itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  Reader reader;
  Model* model = reader.Read(in);
  // A model that could not be read may hold definitions that contain
  // themselves; the reader's references go with it.
  return model;
}

}  // namespace standin
