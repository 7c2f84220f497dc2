// The SketchUp reader's COM-style interfaces, as this program uses them.
//
// Each interface is described only by the operations the helper calls and
// their position in the table of operations (0 to 2 are the standard query,
// add-reference and release). Positions the helper never calls are kept as
// placeholders so that later operations land in the right slot. The same
// description is used by our stand-in SketchUpReader.dll.
#pragma once

#include <oaidl.h>
#include <oleauto.h>
#include <unknwn.h>
#include <windows.h>

// Every operation returns an HRESULT with the standard COM calling convention. Within each
// interface, table positions follow declaration order after IUnknown's three.
#define SKP_OP virtual HRESULT STDMETHODCALLTYPE
// A non-pure placeholder. It fills one table position with a body returning E_NOTIMPL, so
// implementations need not override it. n only keeps the names unique within an interface.
#define SKP_SLOT(n) \
  virtual HRESULT STDMETHODCALLTYPE Unused##n() { return E_NOTIMPL; }

namespace pondrel::sdk {

// Three plain doubles, passed by pointer through every operation that returns a point.
struct SkpPoint3d {
  double x, y, z;
};

// Interface identifiers the helper asks for through the query operation.
inline constexpr GUID IID_SkpApplication = {
    0x06E0C968, 0x19B6, 0x4973, {0x98, 0xCF, 0xE0, 0x56, 0xE6, 0xD1, 0x57, 0xAA}};
inline constexpr GUID IID_SkpTextureWriter = {
    0xB1808685, 0xCEF0, 0x42E2, {0xAA, 0x0F, 0x8F, 0x95, 0x70, 0xC6, 0xF0, 0x9D}};
inline constexpr GUID IID_SkpModelOpener = {
    0xD9B338BF, 0x6B14, 0x4813, {0xAB, 0x17, 0xDA, 0x7E, 0x7C, 0x64, 0xCA, 0xB5}};
inline constexpr GUID IID_SkpModel = {0xE6E72823, 0xA815, 0x4760, {0x91, 0xA1, 0x76, 0xCE, 0xD4, 0xF4, 0xAA, 0x60}};
inline constexpr GUID IID_SkpEntities = {0x16BB046B, 0x9742, 0x4670, {0x81, 0xC0, 0x77, 0xC0, 0x80, 0x4E, 0x29, 0x31}};
inline constexpr GUID IID_SkpEntity = {0x84AA31DA, 0x5074, 0x42B5, {0x95, 0x0A, 0xF4, 0x6E, 0x33, 0xEF, 0x5B, 0xB8}};
inline constexpr GUID IID_SkpDrawingElement = {
    0x85195406, 0x7341, 0x443C, {0xAF, 0xCD, 0x39, 0x5E, 0xF3, 0x09, 0x54, 0xF6}};
inline constexpr GUID IID_SkpTextureFile = {
    0xFE2473EA, 0x2BF1, 0x460B, {0xBC, 0x15, 0x3F, 0x95, 0x60, 0xF7, 0x8B, 0xA0}};

// Forward declarations, so that operations can name interfaces declared further down.
struct ISkpTextureWriter;
struct ISkpModel;
struct ISkpBoundingBox;
struct ISkpMaterials;
struct ISkpMaterial;
struct ISkpTexture;
struct ISkpLayers;
struct ISkpLayer;
struct ISkpAttributeDictionaries;
struct ISkpAttributeDictionary;
struct ISkpDictionaryEntries;
struct ISkpDictionaryEntry;
struct ISkpCamera;
struct ISkpPages;
struct ISkpPage;
struct ISkpShadowInfo;
struct ISkpKeyValueList;
struct ISkpKeyValueItem;
struct ISkpEdges;
struct ISkpEdge;
struct ISkpFaces;
struct ISkpFace;
struct ISkpGroups;
struct ISkpGroup;
struct ISkpInstances;
struct ISkpInstance;
struct ISkpDefinition;
struct ISkpTransform;
struct ISkpPointEntities;
struct ISkpPointEntity;
struct ISkpEdgeChains;
struct ISkpEdgeChain;
struct ISkpSegments;
struct ISkpSegment;
struct ISkpLoops;
struct ISkpLoop;
struct ISkpVertex;
struct ISkpMesh;
struct ISkpVector;
struct ISkpUvMapper;

// A collection: count at 3, item at 4.
template <class Item>
struct ISkpList : IUnknown {
  SKP_OP GetCount(long* count) = 0;             // 3
  SKP_OP GetItem(long index, Item** item) = 0;  // 4
};

// A collection: count at 3, item at 5.
template <class Item>
struct ISkpList35 : IUnknown {
  SKP_OP GetCount(long* count) = 0;  // 3
  SKP_SLOT(4);
  // Only the dictionary entries and the shadow key-value list use this layout.
  SKP_OP GetItem(long index, Item** item) = 0;  // 5
};

struct ISkpApplication : IUnknown {
  SKP_SLOT(3);
  SKP_SLOT(4);
  SKP_SLOT(5);
  SKP_SLOT(6);
  SKP_SLOT(7);
  SKP_SLOT(8);
  // Typed as IUnknown, the same type that ISkpFace's GetMesh and GetUvMapper take as their writer
  // argument.
  SKP_OP GetTextureWriter(IUnknown** writer) = 0;  // 9
};

struct ISkpModelOpener : IUnknown {
  // The only operation called on the opener. The path is passed as a BSTR.
  SKP_OP OpenModel(BSTR path, ISkpModel** model) = 0;  // 3
};

// Declares no operations of its own and gives the writer a distinct type.
struct ISkpTextureWriter : IUnknown {};

// Positions 3, 5, 9 and 12 to 14 are placeholders, so the getters land at 4, 6 to 8, 10, 11 and
// 15.
struct ISkpModel : IUnknown {
  SKP_SLOT(3);
  SKP_OP GetBoundingBox(ISkpBoundingBox** box) = 0;  // 4
  SKP_SLOT(5);
  SKP_OP GetMaterials(ISkpMaterials** materials) = 0;                  // 6
  SKP_OP GetLayers(ISkpLayers** layers) = 0;                           // 7
  SKP_OP GetAttributeDictionaries(ISkpAttributeDictionaries** d) = 0;  // 8
  SKP_SLOT(9);
  SKP_OP GetCamera(ISkpCamera** camera) = 0;  // 10
  SKP_OP GetPages(ISkpPages** pages) = 0;     // 11
  SKP_SLOT(12);
  SKP_SLOT(13);
  SKP_SLOT(14);
  SKP_OP GetShadowInfo(ISkpShadowInfo** info) = 0;  // 15
};

struct ISkpBoundingBox : IUnknown {
  SKP_SLOT(3);
  // Max comes before Min in the table.
  SKP_OP GetMax(SkpPoint3d* corner) = 0;  // 4
  SKP_OP GetMin(SkpPoint3d* corner) = 0;  // 5
};

struct ISkpAttributeDictionaries : IUnknown {
  SKP_OP GetItem(VARIANT index, ISkpAttributeDictionary** dictionary) = 0;  // 3
  SKP_OP GetCount(long* count) = 0;                                         // 4
};

struct ISkpAttributeDictionary : IUnknown {
  SKP_OP GetEntries(ISkpDictionaryEntries** entries) = 0;  // 3
  SKP_OP GetName(BSTR* name) = 0;                          // 4
};

struct ISkpDictionaryEntries : ISkpList35<ISkpDictionaryEntry> {};

struct ISkpDictionaryEntry : IUnknown {
  SKP_OP GetKey(BSTR* key) = 0;         // 3
  SKP_OP GetValue(VARIANT* value) = 0;  // 4
};

struct ISkpShadowInfo : IUnknown {
  SKP_OP GetKeyValues(ISkpKeyValueList** list) = 0;  // 3
};

struct ISkpKeyValueList : ISkpList35<ISkpKeyValueItem> {};

struct ISkpKeyValueItem : IUnknown {
  SKP_OP GetName(BSTR* name) = 0;       // 3
  SKP_OP GetValue(VARIANT* value) = 0;  // 4
};

struct ISkpPages : ISkpList<ISkpPage> {};

struct ISkpPage : IUnknown {
  SKP_OP GetName(BSTR* name) = 0;             // 3
  SKP_OP GetCamera(ISkpCamera** camera) = 0;  // 4
};

// The getters are not in alphabetical order: B sits at 14, C at 15 and A at 16. The flag sits at
// 20, after three placeholders.
struct ISkpCamera : IUnknown {
  SKP_OP GetEye(SkpPoint3d* eye) = 0;  // 3
  SKP_SLOT(4);
  SKP_SLOT(5);
  SKP_SLOT(6);
  SKP_OP GetTarget(SkpPoint3d* target) = 0;  // 7
  SKP_SLOT(8);
  SKP_SLOT(9);
  SKP_SLOT(10);
  SKP_SLOT(11);
  SKP_SLOT(12);
  SKP_SLOT(13);
  SKP_OP GetValueB(double* value) = 0;  // 14
  SKP_OP GetValueC(double* value) = 0;  // 15
  SKP_OP GetValueA(double* value) = 0;  // 16
  SKP_SLOT(17);
  SKP_SLOT(18);
  SKP_SLOT(19);
  SKP_OP GetFlag(long* flag) = 0;  // 20
};

struct ISkpLayers : ISkpList<ISkpLayer> {};

struct ISkpLayer : IUnknown {
  SKP_OP GetName(BSTR* name) = 0;                // 3
  SKP_OP GetVisible(VARIANT_BOOL* visible) = 0;  // 4
};

struct ISkpMaterials : ISkpList<ISkpMaterial> {};

struct ISkpMaterial : IUnknown {
  SKP_OP GetName(BSTR* name) = 0;                  // 3
  // The colour is an unsigned long. The scalar has its own presence flag at 9.
  SKP_OP GetUsesColour(VARIANT_BOOL* uses) = 0;    // 4
  SKP_OP GetTextured(VARIANT_BOOL* textured) = 0;  // 5
  SKP_OP GetColour(unsigned long* colour) = 0;     // 6
  SKP_OP GetTexture(ISkpTexture** texture) = 0;    // 7
  SKP_OP GetScalar(double* value) = 0;             // 8
  SKP_OP GetHasScalar(VARIANT_BOOL* has) = 0;      // 9
};

struct ISkpTexture : IUnknown {
  SKP_SLOT(3);
  SKP_OP GetFileName(BSTR* name) = 0;  // 4
  SKP_SLOT(5);
  SKP_OP GetWidth(double* width) = 0;    // 6
  SKP_OP GetHeight(double* height) = 0;  // 7
  // Takes the destination path as a BSTR; success or failure is reported only through the HRESULT.
  SKP_OP WriteToFile(BSTR path) = 0;     // 8
};

struct ISkpEntity : IUnknown {
  SKP_SLOT(3);
  SKP_OP GetEntityId(long* id) = 0;  // 4
};

struct ISkpDrawingElement : IUnknown {
  SKP_OP GetVisible(VARIANT_BOOL* visible) = 0;  // 3
  SKP_SLOT(4);
  SKP_OP GetHasMaterial(VARIANT_BOOL* has) = 0;     // 5
  SKP_OP GetMaterial(ISkpMaterial** material) = 0;  // 6
  SKP_OP GetLayer(ISkpLayer** layer) = 0;           // 7
};

// Each getter returns a new collection. Positions 4, 6 to 10, 12 and 14 are placeholders.
struct ISkpEntities : IUnknown {
  SKP_OP GetEdges(ISkpEdges** edges) = 0;  // 3
  SKP_SLOT(4);
  SKP_OP GetFaces(ISkpFaces** faces) = 0;  // 5
  SKP_SLOT(6);
  SKP_SLOT(7);
  SKP_SLOT(8);
  SKP_SLOT(9);
  SKP_SLOT(10);
  SKP_OP GetGroups(ISkpGroups** groups) = 0;  // 11
  SKP_SLOT(12);
  SKP_OP GetPointEntities(ISkpPointEntities** points) = 0;  // 13
  SKP_SLOT(14);
  SKP_OP GetInstances(ISkpInstances** instances) = 0;  // 15
};

struct ISkpGroups : ISkpList<ISkpGroup> {};
struct ISkpInstances : ISkpList<ISkpInstance> {};

struct ISkpGroup : IUnknown {
  SKP_OP GetName(BSTR* name) = 0;  // 3
  SKP_SLOT(4);
  SKP_OP GetTransform(ISkpTransform** transform) = 0;  // 5
};

struct ISkpInstance : IUnknown {
  SKP_OP GetDefinition(ISkpDefinition** definition) = 0;  // 3
  SKP_OP GetTransform(ISkpTransform** transform) = 0;     // 4
};

struct ISkpDefinition : IUnknown {
  SKP_OP GetName(BSTR* name) = 0;  // 3
};

struct ISkpTransform : IUnknown {
  // Copies exactly 16 doubles into the caller's array, which must hold at least that many.
  SKP_OP GetElements(double elements[16]) = 0;  // 3
};

struct ISkpFaces : ISkpList<ISkpFace> {};

struct ISkpFace : IUnknown {
  SKP_SLOT(3);
  SKP_OP GetEdgeChains(ISkpEdgeChains** chains) = 0;  // 4
  SKP_SLOT(5);
  SKP_OP GetLoops(ISkpLoops** loops) = 0;  // 6
  SKP_SLOT(7);
  SKP_SLOT(8);
  SKP_SLOT(9);
  SKP_SLOT(10);
  // writer is typed IUnknown, matching what ISkpApplication::GetTextureWriter returns.
  SKP_OP GetMesh(long flags, IUnknown* writer, ISkpMesh** mesh) = 0;  // 11
  SKP_OP GetBackMaterial(ISkpMaterial** material) = 0;                // 12
  SKP_OP GetFrontMaterial(ISkpMaterial** material) = 0;               // 13
  SKP_SLOT(14);
  SKP_OP GetUvMapper(VARIANT_BOOL front, VARIANT_BOOL back, IUnknown* writer,
                     ISkpUvMapper** mapper) = 0;  // 15
  SKP_SLOT(16);
  // Takes the mapper obtained from GetUvMapper at 15.
  SKP_OP GetMappedMesh(long flags, ISkpUvMapper* mapper, ISkpMesh** mesh) = 0;  // 17
};

struct ISkpEdgeChains : ISkpList<ISkpEdgeChain> {};

struct ISkpEdgeChain : IUnknown {
  SKP_SLOT(3);
  SKP_OP GetSegments(ISkpSegments** segments) = 0;  // 4
};

struct ISkpSegments : ISkpList<ISkpSegment> {};

// Start and end sit at 12 and 13, unlike ISkpEdge, where they sit at 8 and 9.
struct ISkpSegment : IUnknown {
  SKP_SLOT(3);
  SKP_SLOT(4);
  SKP_SLOT(5);
  SKP_SLOT(6);
  SKP_SLOT(7);
  SKP_SLOT(8);
  SKP_SLOT(9);
  SKP_SLOT(10);
  SKP_SLOT(11);
  SKP_OP GetStart(SkpPoint3d* point) = 0;  // 12
  SKP_OP GetEnd(SkpPoint3d* point) = 0;    // 13
};

struct ISkpLoops : ISkpList<ISkpLoop> {};

// Same layout as ISkpList35, with the count and item operations named for vertices.
struct ISkpLoop : IUnknown {
  SKP_OP GetVertexCount(long* count) = 0;  // 3
  SKP_SLOT(4);
  SKP_OP GetVertex(long index, ISkpVertex** vertex) = 0;  // 5
};

struct ISkpVertex : IUnknown {
  SKP_SLOT(3);
  SKP_OP GetX(double* x) = 0;  // 4
  SKP_OP GetY(double* y) = 0;  // 5
  SKP_OP GetZ(double* z) = 0;  // 6
};

struct ISkpMesh : IUnknown {
  SKP_OP GetPolygonCount(long* count) = 0;  // 3
  SKP_SLOT(4);
  SKP_SLOT(5);
  // A point is addressed by its polygon and its corner within that polygon. GetPointIndex at 12
  // takes the same pair.
  SKP_OP GetPoint(long polygon, long corner, SkpPoint3d* point) = 0;  // 6
  SKP_SLOT(7);
  SKP_SLOT(8);
  SKP_SLOT(9);
  SKP_SLOT(10);
  SKP_SLOT(11);
  SKP_OP GetPointIndex(long polygon, long corner, long* index) = 0;  // 12
  SKP_SLOT(13);
  SKP_SLOT(14);
  SKP_SLOT(15);
  SKP_OP GetNormal(long index, ISkpVector** normal) = 0;  // 16
};

struct ISkpVector : IUnknown {
  SKP_OP Get(double* x, double* y, double* z) = 0;  // 3
};

struct ISkpUvMapper : IUnknown {
  // Both operations take a 3D point and write three outputs, for the front and the back side
  // respectively.
  SKP_OP GetFrontUvq(double x, double y, double z, double* u, double* v, double* q) = 0;  // 3
  SKP_OP GetBackUvq(double x, double y, double z, double* u, double* v, double* q) = 0;   // 4
};

struct ISkpEdges : ISkpList<ISkpEdge> {};

struct ISkpEdge : IUnknown {
  SKP_SLOT(3);
  SKP_SLOT(4);
  SKP_SLOT(5);
  SKP_SLOT(6);
  SKP_SLOT(7);
  SKP_OP GetStart(SkpPoint3d* point) = 0;  // 8
  SKP_OP GetEnd(SkpPoint3d* point) = 0;    // 9
  SKP_SLOT(10);
  SKP_SLOT(11);
  // Returns the faces that use this edge, as a collection.
  SKP_OP GetFaces(ISkpFaces** faces) = 0;  // 12
};

struct ISkpPointEntities : ISkpList<ISkpPointEntity> {};

struct ISkpPointEntity : IUnknown {
  SKP_OP GetPosition(SkpPoint3d* position) = 0;  // 3
};

// Export of SketchUpReader.dll: fills *application with a new reference.
using GetSketchUpSkpApplicationFn = HRESULT(STDMETHODCALLTYPE*)(void** application);
// The library and export names used to obtain the application; the export has the signature of
// GetSketchUpSkpApplicationFn.
inline constexpr char kSdkLibraryName[] = "SketchUpReader.dll";
inline constexpr char kSdkEntryName[] = "GetSketchUpSkpApplication";

}  // namespace pondrel::sdk

#undef SKP_SLOT
#undef SKP_OP
