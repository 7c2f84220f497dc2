// Objects of our stand-in SketchUp reader: a model held in memory, read
// from a small fixture file (see FixtureReader.cpp), served through the
// interfaces of SkpSdk.h.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "SkpRef.h"
#include "SkpSdk.h"

namespace standin {

using namespace pondrel::sdk;
using pondrel::SkpRef;

// A new counted reference to c seen through interface I.
template <class I, class C>
SkpRef<I> As(C* c) {
  // A null c gives an empty reference. The AddRef before Adopt makes the result a reference of its
  // own, independent of whoever already holds c.
  if (c == nullptr) return {};
  c->AddRef();
  return SkpRef<I>::Adopt(static_cast<I*>(c));
}

// Gives *out one reference of its own. An empty ref yields null with S_OK, so for callers a
// missing object is not an error. Called as HandOut(As<I>(x.Get()), out), the reference count goes
// up once for the temporary and once here, then down when the temporary goes away, leaving the
// caller a net single reference.
template <class I>
HRESULT HandOut(const SkpRef<I>& ref, I** out) {
  if (out == nullptr) return E_POINTER;
  *out = ref.Get();
  if (*out != nullptr) (*out)->AddRef();
  return S_OK;
}

// Used by every getter that returns text.
BSTR MakeBstr(const std::string& text);

// Supplies IUnknown for a class whose first interface is FirstBase. Each class must define a
// private Offer(iid) that returns the matching interface pointer or null. IUnknown always yields
// the FirstBase pointer, so identity stays the same whichever interface it is asked from. The
// count starts at 1, the creator's reference, and the object deletes itself when the count drops
// to 0. The macro ends with public:, so members written after it are public.
#define STANDIN_UNKNOWN(FirstBase)                                                      \
 public:                                                                                \
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_Refs); }   \
  ULONG STDMETHODCALLTYPE Release() override {                                          \
    LONG refs = InterlockedDecrement(&m_Refs);                                          \
    if (refs == 0) delete this;                                                         \
    return static_cast<ULONG>(refs);                                                    \
  }                                                                                     \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {           \
    if (out == nullptr) return E_POINTER;                                               \
    *out = IsEqualGUID(iid, IID_IUnknown) ? static_cast<FirstBase*>(this) : Offer(iid); \
    if (*out == nullptr) return E_NOINTERFACE;                                          \
    AddRef();                                                                           \
    return S_OK;                                                                        \
  }                                                                                     \
                                                                                        \
 private:                                                                               \
  LONG m_Refs = 1;                                                                      \
                                                                                        \
 public:

// A collection object over a list of references.
template <class Iface, class Item>
class List final : public Iface {
  // Implements either collection layout, since it overrides GetCount and GetItem by name. The
  // items are copied at creation, so later changes to the source vector are not seen.
  STANDIN_UNKNOWN(Iface)
  explicit List(std::vector<SkpRef<Item>> items) : m_Items(std::move(items)) {}
  HRESULT STDMETHODCALLTYPE GetCount(long* count) override {
    *count = static_cast<long>(m_Items.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetItem(long index, Item** item) override {
    // Indices outside 0 to size-1 give E_INVALIDARG. An entry holding null is handed out as null.
    if (index < 0 || static_cast<size_t>(index) >= m_Items.size()) return E_INVALIDARG;
    return HandOut(m_Items[static_cast<size_t>(index)], item);
  }

 private:
  // Answers only IUnknown.
  void* Offer(REFIID) { return nullptr; }
  std::vector<SkpRef<Item>> m_Items;
};

// Builds a fresh List on each call. Its initial count of 1 is the caller's reference, so no AddRef
// is needed.
template <class Iface, class Item>
HRESULT HandOutList(const std::vector<SkpRef<Item>>& items, Iface** out) {
  if (out == nullptr) return E_POINTER;
  *out = new List<Iface, Item>(items);
  return S_OK;
}

// What every object with an entity identifier of its own carries.
#define STANDIN_ENTITY                                       \
  long Id = 0;                                               \
  HRESULT STDMETHODCALLTYPE GetEntityId(long* id) override { \
    *id = Id;                                                \
    return S_OK;                                             \
  }                                                          \
  void* OfferEntity(REFIID iid) { return IsEqualGUID(iid, IID_SkpEntity) ? static_cast<ISkpEntity*>(this) : nullptr; }

// Answers QueryInterface only for IUnknown and IID_SkpEntity.
class Layer final : public ISkpLayer, public ISkpEntity {
  STANDIN_UNKNOWN(ISkpLayer)
  STANDIN_ENTITY
  std::string Name;
  bool Visible = true;
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
    *name = MakeBstr(Name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetVisible(VARIANT_BOOL* visible) override {
    *visible = Visible ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

 private:
  void* Offer(REFIID iid) { return OfferEntity(iid); }
};

// Width and Height default to 1.0 when the fixture gives none. WriteFails comes from the fixture's
// writefails word.
class Texture final : public ISkpTexture {
  STANDIN_UNKNOWN(ISkpTexture)
  std::string FileName;
  double Width = 1.0, Height = 1.0;
  bool WriteFails = false;
  HRESULT STDMETHODCALLTYPE GetFileName(BSTR* name) override {
    *name = MakeBstr(FileName);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetWidth(double* width) override {
    *width = Width;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetHeight(double* height) override {
    *height = Height;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE WriteToFile(BSTR path) override;

 private:
  void* Offer(REFIID iid) {
    if (IsEqualGUID(iid, IID_SkpTextureFile)) return static_cast<ISkpTexture*>(this);
    return nullptr;
  }
};

class Material final : public ISkpMaterial, public ISkpEntity {
  STANDIN_UNKNOWN(ISkpMaterial)
  STANDIN_ENTITY
  std::string Name;
  bool UsesColour = false;
  bool Textured = false;
  unsigned long Colour = 0;
  bool HasScalar = false;
  double Scalar = 0.0;
  SkpRef<Texture> TextureRef;
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
    *name = MakeBstr(Name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetUsesColour(VARIANT_BOOL* uses) override {
    *uses = UsesColour ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTextured(VARIANT_BOOL* textured) override {
    *textured = Textured ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetColour(unsigned long* colour) override {
    *colour = Colour;
    return S_OK;
  }
  // With no texture, this hands out null with S_OK.
  HRESULT STDMETHODCALLTYPE GetTexture(ISkpTexture** texture) override {
    return HandOut(As<ISkpTexture>(TextureRef.Get()), texture);
  }
  HRESULT STDMETHODCALLTYPE GetScalar(double* value) override {
    *value = Scalar;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetHasScalar(VARIANT_BOOL* has) override {
    *has = HasScalar ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

 private:
  void* Offer(REFIID iid) { return OfferEntity(iid); }
};

class Transform final : public ISkpTransform {
  STANDIN_UNKNOWN(ISkpTransform)
  std::array<double, 16> Elements{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  HRESULT STDMETHODCALLTYPE GetElements(double elements[16]) override {
    for (int i = 0; i < 16; ++i) elements[i] = Elements[static_cast<size_t>(i)];
    return S_OK;
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

// What every drawing element carries.
struct ElementData {
  long Id = 0;
  bool Visible = true;
  SkpRef<Material> MaterialRef;
  // Empty when no layer was declared before the element; GetLayer then hands out null.
  SkpRef<Layer> LayerRef;
};

// Gives a drawing element its id, visibility, material and layer operations. A single definition
// of GetEntityId and of GetVisible overrides the matching operation in every base that declares
// it. GetMaterial fails with E_FAIL when no material is set, unlike the other getters here, which
// hand out null.
#define STANDIN_ELEMENT                                                                         \
  ElementData Element;                                                                          \
  HRESULT STDMETHODCALLTYPE GetEntityId(long* id) override {                                    \
    *id = Element.Id;                                                                           \
    return S_OK;                                                                                \
  }                                                                                             \
  HRESULT STDMETHODCALLTYPE GetVisible(VARIANT_BOOL* visible) override {                        \
    *visible = Element.Visible ? VARIANT_TRUE : VARIANT_FALSE;                                  \
    return S_OK;                                                                                \
  }                                                                                             \
  HRESULT STDMETHODCALLTYPE GetHasMaterial(VARIANT_BOOL* has) override {                        \
    *has = Element.MaterialRef ? VARIANT_TRUE : VARIANT_FALSE;                                  \
    return S_OK;                                                                                \
  }                                                                                             \
  HRESULT STDMETHODCALLTYPE GetMaterial(ISkpMaterial** material) override {                     \
    if (!Element.MaterialRef) return E_FAIL;                                                    \
    return HandOut(As<ISkpMaterial>(Element.MaterialRef.Get()), material);                      \
  }                                                                                             \
  HRESULT STDMETHODCALLTYPE GetLayer(ISkpLayer** layer) override {                              \
    return HandOut(As<ISkpLayer>(Element.LayerRef.Get()), layer);                               \
  }                                                                                             \
  void* OfferElement(REFIID iid) {                                                              \
    if (IsEqualGUID(iid, IID_SkpEntity)) return static_cast<ISkpEntity*>(this);                 \
    if (IsEqualGUID(iid, IID_SkpDrawingElement)) return static_cast<ISkpDrawingElement*>(this); \
    return nullptr;                                                                             \
  }

class Face;
class Edge;
class PointEntity;
class Group;
class Instance;

// Switches of the fixture that make single operations fail.
struct Failures {
  // Set by fail lines and shared through pointers in EntityLists, so every list sees a change,
  // even one made after it was built.
  bool TextureWriter = false;
  bool Faces = false;
};

// The entity lists of the model, a group or a component definition.
struct EntityLists {
  std::vector<SkpRef<ISkpGroup>> Groups;
  std::vector<SkpRef<ISkpInstance>> Instances;
  std::vector<SkpRef<ISkpFace>> Faces;
  std::vector<SkpRef<ISkpEdge>> Edges;
  std::vector<SkpRef<ISkpPointEntity>> Points;
  // Null means no switches apply. The reader points it at the model's Failures for the model, each
  // group and each definition.
  const Failures* Fail = nullptr;
};

// Each getter builds a new collection from the current lists. GetFaces alone consults the failure
// switch, returning E_FAIL before building anything.
#define STANDIN_ENTITIES                                                                                    \
  EntityLists Lists;                                                                                        \
  HRESULT STDMETHODCALLTYPE GetEdges(ISkpEdges** out) override { return HandOutList(Lists.Edges, out); }    \
  HRESULT STDMETHODCALLTYPE GetFaces(ISkpFaces** out) override {                                            \
    if (Lists.Fail != nullptr && Lists.Fail->Faces) return E_FAIL;                                          \
    return HandOutList(Lists.Faces, out);                                                                   \
  }                                                                                                         \
  HRESULT STDMETHODCALLTYPE GetGroups(ISkpGroups** out) override { return HandOutList(Lists.Groups, out); } \
  HRESULT STDMETHODCALLTYPE GetPointEntities(ISkpPointEntities** out) override {                            \
    return HandOutList(Lists.Points, out);                                                                  \
  }                                                                                                         \
  HRESULT STDMETHODCALLTYPE GetInstances(ISkpInstances** out) override { return HandOutList(Lists.Instances, out); }

class Face final : public ISkpFace, public ISkpEntity, public ISkpDrawingElement {
  STANDIN_UNKNOWN(ISkpFace)
  STANDIN_ELEMENT
  std::vector<SkpPoint3d> Outline;
  // Either side may be empty; its getter then hands out null with S_OK.
  SkpRef<Material> Front, Back;
  bool NoChains = false;
  HRESULT STDMETHODCALLTYPE GetEdgeChains(ISkpEdgeChains** chains) override;
  HRESULT STDMETHODCALLTYPE GetLoops(ISkpLoops** loops) override;
  HRESULT STDMETHODCALLTYPE GetMesh(long flags, IUnknown* writer, ISkpMesh** mesh) override;
  HRESULT STDMETHODCALLTYPE GetBackMaterial(ISkpMaterial** material) override {
    return HandOut(As<ISkpMaterial>(Back.Get()), material);
  }
  HRESULT STDMETHODCALLTYPE GetFrontMaterial(ISkpMaterial** material) override {
    return HandOut(As<ISkpMaterial>(Front.Get()), material);
  }
  HRESULT STDMETHODCALLTYPE GetUvMapper(VARIANT_BOOL front, VARIANT_BOOL back, IUnknown* writer,
                                        ISkpUvMapper** mapper) override;
  HRESULT STDMETHODCALLTYPE GetMappedMesh(long flags, ISkpUvMapper* mapper, ISkpMesh** mesh) override;

 private:
  void* Offer(REFIID iid) { return OfferElement(iid); }
};

class Edge final : public ISkpEdge, public ISkpEntity, public ISkpDrawingElement {
  STANDIN_UNKNOWN(ISkpEdge)
  STANDIN_ELEMENT
  SkpPoint3d Start{}, End{};
  // The faces reported by GetFaces, copied into a fresh collection on each call.
  std::vector<SkpRef<ISkpFace>> UsedBy;
  HRESULT STDMETHODCALLTYPE GetStart(SkpPoint3d* point) override {
    *point = Start;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEnd(SkpPoint3d* point) override {
    *point = End;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFaces(ISkpFaces** faces) override { return HandOutList(UsedBy, faces); }

 private:
  void* Offer(REFIID iid) { return OfferElement(iid); }
};

class PointEntity final : public ISkpPointEntity, public ISkpEntity, public ISkpDrawingElement {
  STANDIN_UNKNOWN(ISkpPointEntity)
  STANDIN_ELEMENT
  SkpPoint3d Position{};
  HRESULT STDMETHODCALLTYPE GetPosition(SkpPoint3d* position) override {
    *position = Position;
    return S_OK;
  }

 private:
  void* Offer(REFIID iid) { return OfferElement(iid); }
};

// A group is both a drawing element and an entity container. Its lists are reached only through
// QueryInterface for IID_SkpEntities.
class Group final : public ISkpGroup, public ISkpEntity, public ISkpDrawingElement, public ISkpEntities {
  STANDIN_UNKNOWN(ISkpGroup)
  STANDIN_ELEMENT
  STANDIN_ENTITIES
  std::string Name;
  SkpRef<Transform> TransformRef;
  bool HasEntities = true;
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
    *name = MakeBstr(Name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTransform(ISkpTransform** transform) override {
    return HandOut(As<ISkpTransform>(TransformRef.Get()), transform);
  }

 private:
  // With HasEntities false, the group refuses IID_SkpEntities but still answers the element
  // identifiers. Its lists are kept either way.
  void* Offer(REFIID iid) {
    if (HasEntities && IsEqualGUID(iid, IID_SkpEntities)) return static_cast<ISkpEntities*>(this);
    return OfferElement(iid);
  }
};

// Carries an entity id through STANDIN_ENTITY, but no layer, material or visibility.
class Definition final : public ISkpDefinition, public ISkpEntity, public ISkpEntities {
  STANDIN_UNKNOWN(ISkpDefinition)
  STANDIN_ENTITIES
  STANDIN_ENTITY
  std::string Name;
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
    *name = MakeBstr(Name);
    return S_OK;
  }
  // Breaks reference cycles of definitions that contain themselves.
  void Clear() { Lists = EntityLists(); }

 private:
  // Always answers IID_SkpEntities, unlike a group, which can refuse it.
  void* Offer(REFIID iid) {
    if (IsEqualGUID(iid, IID_SkpEntities)) return static_cast<ISkpEntities*>(this);
    return OfferEntity(iid);
  }
};

class Instance final : public ISkpInstance, public ISkpEntity, public ISkpDrawingElement {
  STANDIN_UNKNOWN(ISkpInstance)
  STANDIN_ELEMENT
  SkpRef<Definition> DefinitionRef;
  SkpRef<Transform> TransformRef;
  HRESULT STDMETHODCALLTYPE GetDefinition(ISkpDefinition** definition) override {
    return HandOut(As<ISkpDefinition>(DefinitionRef.Get()), definition);
  }
  HRESULT STDMETHODCALLTYPE GetTransform(ISkpTransform** transform) override {
    return HandOut(As<ISkpTransform>(TransformRef.Get()), transform);
  }

 private:
  void* Offer(REFIID iid) { return OfferElement(iid); }
};

class Camera final : public ISkpCamera {
  STANDIN_UNKNOWN(ISkpCamera)
  SkpPoint3d Eye{}, Target{};
  // Defaults kept when a camera or page line omits a, b, c or flag.
  double ValueA = 30.0, ValueB = 0.0, ValueC = 0.0;
  long Flag = 0;
  HRESULT STDMETHODCALLTYPE GetEye(SkpPoint3d* eye) override {
    *eye = Eye;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTarget(SkpPoint3d* target) override {
    *target = Target;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueB(double* value) override {
    *value = ValueB;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueC(double* value) override {
    *value = ValueC;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueA(double* value) override {
    *value = ValueA;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFlag(long* flag) override {
    *flag = Flag;
    return S_OK;
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

class Page final : public ISkpPage {
  STANDIN_UNKNOWN(ISkpPage)
  std::string Name;
  // Empty for a page declared with nocamera; GetCamera then hands out null.
  SkpRef<Camera> CameraRef;
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
    *name = MakeBstr(Name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCamera(ISkpCamera** camera) override {
    return HandOut(As<ISkpCamera>(CameraRef.Get()), camera);
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

// A typed value of a dictionary or of the shadow settings.
struct Value {
  char Type = 'i';  // i: 4-byte integer, u: unsigned, b: boolean, d: double, s: text
  std::string Text;
  // Converts Text into out according to Type.
  void ToVariant(VARIANT* out) const;
};

// One object serves as both a dictionary entry and a shadow item. GetKey and GetName return the
// same Key, and a single GetValue overrides the operation of both interfaces. QueryInterface for
// IUnknown yields the ISkpDictionaryEntry pointer.
class KeyValue final : public ISkpDictionaryEntry, public ISkpKeyValueItem {
  STANDIN_UNKNOWN(ISkpDictionaryEntry)
  std::string Key;
  Value Val;
  HRESULT STDMETHODCALLTYPE GetKey(BSTR* key) override {
    *key = MakeBstr(Key);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
    *name = MakeBstr(Key);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValue(VARIANT* value) override {
    Val.ToVariant(value);
    return S_OK;
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

class Dictionary final : public ISkpAttributeDictionary {
  STANDIN_UNKNOWN(ISkpAttributeDictionary)
  std::string Name;
  std::vector<SkpRef<ISkpDictionaryEntry>> Entries;
  HRESULT STDMETHODCALLTYPE GetEntries(ISkpDictionaryEntries** entries) override {
    return HandOutList(Entries, entries);
  }
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
    *name = MakeBstr(Name);
    return S_OK;
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

class Dictionaries final : public ISkpAttributeDictionaries {
  STANDIN_UNKNOWN(ISkpAttributeDictionaries)
  std::vector<SkpRef<Dictionary>> Items;
  // Only an in-range VT_I4 index is accepted; any other VARIANT type, such as a string, gives
  // E_INVALIDARG.
  HRESULT STDMETHODCALLTYPE GetItem(VARIANT index, ISkpAttributeDictionary** dictionary) override {
    if (index.vt != VT_I4 || index.lVal < 0 || static_cast<size_t>(index.lVal) >= Items.size()) return E_INVALIDARG;
    return HandOut(As<ISkpAttributeDictionary>(Items[static_cast<size_t>(index.lVal)].Get()), dictionary);
  }
  HRESULT STDMETHODCALLTYPE GetCount(long* count) override {
    *count = static_cast<long>(Items.size());
    return S_OK;
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

class ShadowInfo final : public ISkpShadowInfo {
  STANDIN_UNKNOWN(ISkpShadowInfo)
  std::vector<SkpRef<ISkpKeyValueItem>> Items;
  HRESULT STDMETHODCALLTYPE GetKeyValues(ISkpKeyValueList** list) override { return HandOutList(Items, list); }

 private:
  void* Offer(REFIID) { return nullptr; }
};

class BoundingBox final : public ISkpBoundingBox {
  STANDIN_UNKNOWN(ISkpBoundingBox)
  SkpPoint3d Min{}, Max{};
  HRESULT STDMETHODCALLTYPE GetMax(SkpPoint3d* corner) override {
    *corner = Max;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMin(SkpPoint3d* corner) override {
    *corner = Min;
    return S_OK;
  }

 private:
  void* Offer(REFIID) { return nullptr; }
};

// The model is also its own top-level entity container, reached by querying for IID_SkpEntities.
// The fixture reader fills Box, CurrentCamera and the lists. References it left unset are handed
// out as null with S_OK.
class Model final : public ISkpModel, public ISkpEntities {
  STANDIN_UNKNOWN(ISkpModel)
  STANDIN_ENTITIES
  ~Model();
  Failures Fail;
  SkpRef<BoundingBox> Box;
  std::vector<SkpRef<ISkpMaterial>> Materials;
  std::vector<SkpRef<ISkpLayer>> Layers;
  SkpRef<Dictionaries> DictionaryList;
  SkpRef<Camera> CurrentCamera;
  std::vector<SkpRef<ISkpPage>> Pages;
  // Tells a model with no pages collection from one whose collection is empty.
  bool HasPages = false;
  SkpRef<ShadowInfo> Shadow;
  // Keeps every definition alive, even one that no instance refers to.
  std::vector<SkpRef<Definition>> Definitions;

  HRESULT STDMETHODCALLTYPE GetBoundingBox(ISkpBoundingBox** box) override {
    return HandOut(As<ISkpBoundingBox>(Box.Get()), box);
  }
  HRESULT STDMETHODCALLTYPE GetMaterials(ISkpMaterials** materials) override {
    return HandOutList(Materials, materials);
  }
  HRESULT STDMETHODCALLTYPE GetLayers(ISkpLayers** layers) override { return HandOutList(Layers, layers); }
  HRESULT STDMETHODCALLTYPE GetAttributeDictionaries(ISkpAttributeDictionaries** d) override {
    return HandOut(As<ISkpAttributeDictionaries>(DictionaryList.Get()), d);
  }
  HRESULT STDMETHODCALLTYPE GetCamera(ISkpCamera** camera) override {
    return HandOut(As<ISkpCamera>(CurrentCamera.Get()), camera);
  }
  // Without pages, *pages is set to null and S_OK is returned, so a caller must test the pointer
  // rather than the result.
  HRESULT STDMETHODCALLTYPE GetPages(ISkpPages** pages) override {
    if (!HasPages) {
      *pages = nullptr;
      return S_OK;
    }
    return HandOutList(Pages, pages);
  }
  HRESULT STDMETHODCALLTYPE GetShadowInfo(ISkpShadowInfo** info) override {
    return HandOut(As<ISkpShadowInfo>(Shadow.Get()), info);
  }

 private:
  // Answers its own identifier and IID_SkpEntities; any other request gives E_NOINTERFACE.
  void* Offer(REFIID iid) {
    if (IsEqualGUID(iid, IID_SkpModel)) return static_cast<ISkpModel*>(this);
    if (IsEqualGUID(iid, IID_SkpEntities)) return static_cast<ISkpEntities*>(this);
    return nullptr;
  }
};

// Reads a fixture file; null when it cannot be read or is malformed.
Model* ReadFixture(const std::string& path);

}  // namespace standin
