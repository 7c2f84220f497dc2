// Material and layer lists, texture file names and the texture hand-shake.
#include <cstdio>

#include "SkpSceneReader.h"

namespace pondrel {

using namespace sdk;

namespace {

SkpMaterialRecord NewMaterial(int32_t index, const char* name) {
  SkpMaterialRecord record{};
  record.MaterialIndex = index;
  SkpCopyField(record.Name, sizeof record.Name, name);
  record.Colour = 0xDCFFFF;
  record.ScalarValue = 1.0;
  record.TextureWidth = 1.0;
  record.TextureHeight = 1.0;
  return record;
}

}  // namespace

// Backslashes become slashes first, so one rfind finds the last separator of either kind. For
// example, "C:\tex\wood.tga" becomes "C:/tex/wood.tga", gives "wood.tga", and ends as "wood.png".
// An empty text or one ending in a separator names a folder, so it yields an empty name.
std::string SkpTextureFileName(const std::string& reported) {
  std::string text = reported;
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  // An empty result tells SkpJoinTexturePath to refuse the path, so such a material gets no
  // texture file.
  if (text.empty() || text.back() == '/') return {};
  std::string name;
  size_t slash = text.rfind('/');
  if (slash != std::string::npos)
    name = text.substr(slash + 1);
  else if (text.size() >= 2 && text[1] == ':')
    name = text.substr(2);
  else
    name = text;
  // Characters that cannot stand in a file name: '?' and the others, of
  // which ':' would even write into a stream of another file.
  for (char& c : name) {
    if (c == '?' || c == '*' || c == ':' || c == '<' || c == '>' || c == '|' || c == '"' ||
        static_cast<unsigned char>(c) < 32)
      c = '_';
  }
  // Only the part after the last dot counts as the extension, compared without regard to case.
  // "a.b.TIF" becomes "a.b.png", while a name with no dot is kept as it is.
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    std::string extension = name.substr(dot + 1);
    if (SkpEqualNoCase(extension, "tga") || SkpEqualNoCase(extension, "psd") || SkpEqualNoCase(extension, "tif") ||
        SkpEqualNoCase(extension, "tiff"))
      name = name.substr(0, dot + 1) + "png";
  }
  return name;
}

bool SkpJoinTexturePath(const std::string& folder, const std::string& name, std::string& path) {
  // Without a name the path would be the folder itself (or a file named
  // like the folder's prefix): no texture file is written then.
  if (name.empty() || folder.size() + name.size() > kPathSize - 1) return false;
  // No separator is put in between, so the folder text must carry its own trailing one. The size
  // check above keeps one byte of kPathSize free.
  path = folder + name;
  return true;
}

void SkpSceneReader::ReadMaterialLists() {
  // The back and front face entries go in first, ahead of the model's materials, and take their
  // colours from the rendering options. So ReadRenderingOptions must already have run.
  SkpMaterialRecord back = NewMaterial(-2, "_B_");
  back.Colour = RenderingOptions.FaceBackColor;
  FaceMaterials.push_back(back);
  SkpMaterialRecord front = NewMaterial(-1, "_F_");
  front.Colour = RenderingOptions.FaceFrontColor;
  FaceMaterials.push_back(front);

  if (Settings.ReadMaterials) {
    SkpRef<ISkpMaterials> materials;
    Model->GetMaterials(materials.Out());
    long count = 0;
    if (materials) materials->GetCount(&count);
    for (long i = 0; i < count; ++i) {
      SkpRef<ISkpMaterial> material;
      materials->GetItem(i, material.Out());
      if (!material) continue;
      // Model materials are keyed by entity id, and the negative indices -1 to -6 are used only
      // for the built-in entries. Colour keeps NewMaterial's default unless the material uses its
      // colour, while SdkColour always takes the colour the SDK reports.
      SkpMaterialRecord record = NewMaterial(SkpEntityId(material.Get()), "");
      BSTR name = nullptr;
      material->GetName(&name);
      SkpCopyField(record.Name, sizeof record.Name, SkpTakeString(name));
      unsigned long colour = 0;
      material->GetColour(&colour);
      record.SdkColour = static_cast<uint32_t>(colour);
      VARIANT_BOOL usesColour = VARIANT_FALSE;
      material->GetUsesColour(&usesColour);
      if (usesColour != VARIANT_FALSE) record.Colour = static_cast<uint32_t>(colour);
      VARIANT_BOOL hasScalar = VARIANT_FALSE;
      material->GetHasScalar(&hasScalar);
      if (hasScalar != VARIANT_FALSE) {
        double scalar = 0.0;
        material->GetScalar(&scalar);
        record.ScalarValue = scalar;
        record.SharedSides = 1;
      }
      SkpRef<ISkpTexture> texture;
      material->GetTexture(texture.Out());
      if (texture) {
        // The texture's width and height are read even when no texture file is wanted. Only the
        // file name depends on Settings.TextureFiles.
        if (Settings.TextureFiles) {
          BSTR reported = nullptr;
          texture->GetFileName(&reported);
          std::string path;
          // A path that does not fit its field, or a texture without a file
          // name, gets no texture file.
          if (SkpJoinTexturePath(Settings.TextureFolder, SkpTextureFileName(SkpTakeString(reported)), path))
            SkpCopyField(record.TextureFile, sizeof record.TextureFile, path);
        }
        texture->GetWidth(&record.TextureWidth);
        texture->GetHeight(&record.TextureHeight);
      }
      FaceMaterials.push_back(record);
    }
  }

  // Edge colours go in a separate list. The three axis entries are added only when EdgeColorMode
  // is 2.
  SkpMaterialRecord line = NewMaterial(-3, "_L_");
  line.SdkColour = RenderingOptions.ForegroundColor;
  EdgeColours.push_back(line);
  if (RenderingOptions.EdgeColorMode == 2) {
    SkpMaterialRecord x = NewMaterial(-4, "_X_");
    x.SdkColour = 0x0000FF;
    EdgeColours.push_back(x);
    SkpMaterialRecord y = NewMaterial(-5, "_Y_");
    y.SdkColour = 0x00FF00;
    EdgeColours.push_back(y);
    SkpMaterialRecord z = NewMaterial(-6, "_Z_");
    z.SdkColour = 0xFF0000;
    EdgeColours.push_back(z);
  }
}

void SkpSceneReader::ReadLayerList() {
  SkpRef<ISkpLayers> layers;
  Model->GetLayers(layers.Out());
  long count = 0;
  if (layers) layers->GetCount(&count);
  for (long i = 0; i < count; ++i) {
    SkpRef<ISkpLayer> layer;
    layers->GetItem(i, layer.Out());
    if (!layer) continue;
    SkpLayerRecord record{};
    BSTR name = nullptr;
    layer->GetName(&name);
    SkpCopyField(record.Name, sizeof record.Name, SkpTakeString(name));
    record.LayerIndex = SkpEntityId(layer.Get());
    VARIANT_BOOL visible = VARIANT_FALSE;
    layer->GetVisible(&visible);
    record.Visible = visible != VARIANT_FALSE ? 1 : 0;
    Layers.push_back(record);
  }
}

// This is a linear search that returns the first match. The pointer points into FaceMaterials and
// stays valid only until that vector next grows.
SkpMaterialRecord* SkpSceneReader::FindMaterial(int32_t index) {
  for (SkpMaterialRecord& record : FaceMaterials) {
    if (record.MaterialIndex == index) return &record;
  }
  return nullptr;
}

void SkpSceneReader::MarkUsedOnFront(int32_t index) {
  if (SkpMaterialRecord* record = FindMaterial(index)) record->Used = record->UsedOnFront = 1;
}

void SkpSceneReader::MarkUsedOnBack(int32_t index) {
  if (SkpMaterialRecord* record = FindMaterial(index)) record->Used = record->UsedOnBack = 1;
}

// Face materials are searched first, and the edge colour list only when none matches. It returns
// false when the index is in neither list.
bool SkpSceneReader::MarkUsedOnEdges(int32_t index) {
  SkpMaterialRecord* record = FindMaterial(index);
  if (record == nullptr) {
    for (SkpMaterialRecord& edge : EdgeColours) {
      if (edge.MaterialIndex == index) {
        record = &edge;
        break;
      }
    }
  }
  if (record == nullptr) return false;
  record->Used = record->UsedOnEdges = 1;
  return true;
}

// A layer that is not in the list counts as hidden, and LayerName gives an empty string for it.
// MarkLayerUsed ignores it.
bool SkpSceneReader::LayerVisible(int32_t layer) const {
  for (const SkpLayerRecord& record : Layers) {
    if (record.LayerIndex == layer) return record.Visible != 0;
  }
  return false;
}

std::string SkpSceneReader::LayerName(int32_t layer) const {
  for (const SkpLayerRecord& record : Layers) {
    if (record.LayerIndex == layer) return record.Name;
  }
  return {};
}

void SkpSceneReader::MarkLayerUsed(int32_t layer) {
  for (SkpLayerRecord& record : Layers) {
    if (record.LayerIndex == layer) {
      record.Used = 1;
      return;
    }
  }
}

// Paths are compared without regard to case. accepted is set only on a match, with the value
// recorded when that path was first handled.
bool SkpSceneReader::IsNewTextureFile(const std::string& path, int32_t& accepted) const {
  for (const SkpTextureEntry& entry : TextureFilesWritten) {
    if (SkpEqualNoCase(entry.Path, path)) {
      accepted = entry.Accepted;
      return false;
    }
  }
  return true;
}

std::string SkpSceneReader::CurrentTextureFile() const {
  return TextureFilesWritten.empty() ? std::string() : TextureFilesWritten.back().Path;
}

// Each path is written at most once. Later materials that share a path reuse the recorded
// acceptance and do not write again.
void SkpSceneReader::WriteMaterialTexture(ISkpMaterial* material, SkpMaterialRecord* record) {
  if (material == nullptr || record == nullptr || record->TextureFile[0] == '\0') return;
  SkpRef<ISkpTexture> texture;
  material->GetTexture(texture.Out());
  if (!texture) return;
  std::string path = record->TextureFile;
  int32_t accepted = 0;
  if (IsNewTextureFile(path, accepted)) {
    // A true reply from the sink skips this texture before anything is recorded, so a later
    // material with the same path tries again.
    if (ProgressSink != nullptr && ProgressSink->Notify(2, static_cast<int32_t>(TextureFilesWritten.size()) + 1, 0, 0))
      return;
    // The entry is recorded with Accepted 0 before the write. A failed write is therefore never
    // retried and counts as not accepted.
    std::remove(path.c_str());
    TextureFilesWritten.push_back({path, 0});
    SkpRef<ISkpTexture> file = texture.Query<ISkpTexture>(IID_SkpTextureFile);
    // If the texture lacks the file interface, or the path cannot be made into an OLE string,
    // written stays a failure code.
    HRESULT written = E_NOINTERFACE;
    if (file) {
      if (BSTR target = SkpMakeOleString(path)) {
        written = file->WriteToFile(target);
        SysFreeString(target);
      }
    }
    if (SUCCEEDED(written)) {
      // The acknowledgement wait is opened before the sink is told about the file. Its result
      // becomes the entry's Accepted value.
      BeginAcknowledgeWait();
      if (ProgressSink != nullptr) ProgressSink->Notify(6, 0, 0, 0);
      TextureFilesWritten.back().Accepted = EndAcknowledgeWait();
      accepted = TextureFilesWritten.back().Accepted;
    }
    // The closing notification is sent whether or not the write succeeded.
    if (ProgressSink != nullptr) ProgressSink->Notify(3, 0, 0, 0);
  }
  if (accepted != 0) record->SharedSides = 1;
}

}  // namespace pondrel
