// Window-message and WM_COPYDATA protocol between Pondrel_x32 and its
// launcher. Shared by the helper, the test launcher and the tests, so that
// both ends agree on every number and every byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pondrel {

// The helper runs only when its command line (after the program name) is
// exactly this text, compared without regard to case.
inline constexpr char kLaunchToken[] = "qZ7rPondrelTk4Wx9";
// sizeof counts the terminating null byte, so a size of 18 means the token has exactly 17
// characters; changing the text without keeping that length fails this check at build time.
static_assert(sizeof(kLaunchToken) == 18, "the launch token has 17 characters");

// Both ends use this same text for the helper's window class name and the title below, so a change
// here must reach the helper and the launcher together.
inline constexpr char kWindowClassName[] = "PONDREL_X32";
inline constexpr char kWindowTitle[] = "Pondrel_x32";

// Equal to the Windows WM_USER value, so every message below is in the application's private
// range. Each trailing number is kWmUser plus the offset, for example 1024 + 11 = 1035 for
// SKPMSG_STATUS.
inline constexpr unsigned kWmUser = 1024;

// SkpHelperMessage
enum SkpHelperMessage : unsigned {
  SKPMSG_STATUS = kWmUser + 11,         // 1035
  SKPMSG_COUNTS = kWmUser + 12,         // 1036
  SKPMSG_ITEM_INDEX = kWmUser + 13,     // 1037
  SKPMSG_DONE = kWmUser + 14,           // 1038
  SKPMSG_START = kWmUser + 20,          // 1044
  SKPMSG_TOTAL = kWmUser + 21,          // 1045
  SKPMSG_ERROR = kWmUser + 24,          // 1048
  SKPMSG_CANCEL = kWmUser + 25,         // 1049
  SKPMSG_FILE_READY = kWmUser + 28,     // 1052
  SKPMSG_FILE_ACCEPTED = kWmUser + 29,  // 1053
};

// Timer that checks the launcher window every two seconds.
inline constexpr unsigned SKP_LIVENESS_TIMER = 1035;
// The timer identifier above reuses 1035, the value of SKPMSG_STATUS. Timer identifiers and
// message numbers are separate in Windows, so the two do not clash. The period is in milliseconds,
// so 2000 gives the two-second check.
inline constexpr unsigned kLivenessPeriodMs = 2000;

// Status codes carried in wParam of SKPMSG_STATUS.
enum SkpStatusCode : int32_t {
  // The values are not contiguous, so a receiver must compare against these exact numbers rather
  // than ranges.
  SKPSTATUS_MODEL_OPENED = 0,
  SKPSTATUS_LOADING = 21,
  SKPSTATUS_TEXTURE_FILE = 22,
  SKPSTATUS_STEP_DONE = 23,
  SKPSTATUS_TRANSFER = 80,
};

// Error codes carried in wParam of SKPMSG_ERROR.
enum SkpErrorCode : int32_t {
  SKPERR_STOPPED = 1,           // cancelled, or the launcher window disappeared
  SKPERR_NO_SDK = 2,            // no SDK application object
  SKPERR_VERSION = 3,           // the model file's version number is above 7
  SKPERR_NO_THREAD = 4,         // the worker thread could not be started
  SKPERR_OUT_OF_MEMORY = 5,     // a face group could not be allocated
  SKPERR_MODEL_NOT_OPENED = 6,  // the model could not be opened
  SKPERR_SDK_FAILURE = 7,       // an SDK operation that must succeed failed
  SKPERR_TOO_DEEP = 8,          // groups and instances nest too deep (or contain themselves)
};

// SkpCopyDataKind
enum SkpCopyDataKind : uint32_t {
  // Each value names one record layout below: the structure commented "Record N" is the one
  // carried with kind N, so kinds and structures must change together.
  SKPCD_REQUEST = 1,
  SKPCD_RENDERING_OPTIONS = 2,
  SKPCD_TEXTURE_FILE = 3,
  SKPCD_MATERIAL = 4,
  SKPCD_LAYER = 5,
  SKPCD_VIEW = 6,
  SKPCD_SHADOW_INFO = 7,
  SKPCD_NODE = 8,
  SKPCD_FACE_GROUP = 9,
  SKPCD_FACE_GROUP_INDICES = 10,
  SKPCD_FACE_VALUE = 11,
  SKPCD_FACE_POINTS = 12,  // 12 positions, 13 normals, 14 front uv, 15 back uv
  SKPCD_FACE_NORMALS = 13,
  SKPCD_FACE_FRONT_UV = 14,
  SKPCD_FACE_BACK_UV = 15,
  SKPCD_FACE = 16,
  SKPCD_POINT = 17,
  SKPCD_EDGE_SET = 18,
  SKPCD_EDGE_SEGMENT = 19,
  SKPCD_EDGE_SET_INDICES = 20,
};

// Fixed lengths of every name and path field in the records; 260 equals the Windows MAX_PATH
// limit.
inline constexpr size_t kNameSize = 128;
inline constexpr size_t kPathSize = 260;

// Record 1: the request. ModelPath may be sent shorter than 260 bytes.
struct SkpRequestRecord {
  // Every flag is a 32-bit integer. The Reserved fields only hold their places, so each later
  // field stays at the offset the checks below demand.
  int32_t SkipHidden;
  int32_t Reserved1;
  int32_t KeepOwnLayer;
  int32_t ReadViews;
  int32_t Reserved2;
  // Five int32 fields before it take 5 × 4 = 20 bytes, so the folder starts at 20 and ends at 280,
  // where TwoSided begins.
  char TextureFolder[kPathSize];
  int32_t TwoSided;
  int32_t Reserved3;
  int32_t InheritParentLayer;
  int32_t Reserved4;
  int32_t ReadEdges;
  int32_t TextureCoordinates;
  int32_t ReadMaterials;
  int32_t TextureFiles;
  int32_t ReadPoints;
  int32_t MeshPerMaterialPair;
  // MeshPerMaterialPair ends at 316 + 4 = 320, already a multiple of eight, so this double needs
  // no padding in front of it.
  double Reserved5;
  // Kept last so that a shorter path can be sent by cutting the record short; the receiver relies
  // on kRequestFixedSize to know where the path begins.
  char ModelPath[kPathSize];
};
// 328 = 320 for Reserved5 + 8 bytes of that double; the ModelPath offset check below ties this
// constant to the structure.
inline constexpr size_t kRequestFixedSize = 328;  // everything before ModelPath
// The smallest acceptable request is the fixed part plus at least one path byte: 328 + 1 = 329.
inline constexpr size_t kRequestMinSize = kRequestFixedSize + 1;

// Record 2
struct SkpRenderingOptionsRecord {
  int32_t EdgeDisplayMode;
  // Explicit pad bytes follow each byte flag so that the next int32 starts on a four-byte
  // boundary: DrawSilhouettes at 4, SilhouetteWidth at 8.
  uint8_t DrawSilhouettes;
  uint8_t Pad1[3];
  int32_t SilhouetteWidth;
  int32_t EdgeColorMode;
  int32_t RenderMode;
  // Texture at 20 plus three pad bytes puts ForegroundColor at 24; the three colours end at 36,
  // the record's size.
  uint8_t Texture;
  uint8_t Pad2[3];
  uint32_t ForegroundColor;
  uint32_t FaceFrontColor;
  uint32_t FaceBackColor;
};

// Record 3
struct SkpTextureFileRecord {
  char Path[kPathSize];
};

// Record 4
struct SkpMaterialRecord {
  // ListId at 0 and Used at 1; the two pad bytes move MaterialIndex to 4, and Name follows at 8.
  uint8_t ListId;
  uint8_t Used;
  uint8_t Pad1[2];
  int32_t MaterialIndex;
  char Name[kNameSize];
  char TextureFile[kPathSize];
  uint32_t Colour;
  uint32_t SdkColour;
  // SdkColour at 400 ends at 404; these four bytes move ScalarValue to 408, the next multiple of
  // eight, as the double requires.
  uint8_t Pad2[4];
  double ScalarValue;
  double TextureWidth;
  double TextureHeight;
  uint8_t SharedSides;
  uint8_t UsedOnFront;
  uint8_t UsedOnBack;
  uint8_t UsedOnEdges;
  // The four flag bytes occupy 432 to 435; Pad3 rounds the size up to 440, a multiple of eight.
  uint8_t Pad3[4];
};

// Record 5
struct SkpLayerRecord {
  char Name[kNameSize];
  int32_t LayerIndex;
  uint8_t Used;
  uint8_t Visible;
  uint8_t Pad[2];
};

// Record 6
struct SkpViewRecord {
  // A 128-byte name puts Eye at 128. Eye and Target take 3 × 8 = 24 bytes each, so Target starts
  // at 152 and CameraValueA at 176.
  char Name[kNameSize];
  double Eye[3];
  double Target[3];
  double CameraValueA;
  int32_t CameraFlag;
  // CameraFlag at 184 ends at 188; these bytes move CameraValueB to 192, and CameraValueC at 200
  // makes the size 208.
  uint8_t Pad[4];
  double CameraValueB;
  double CameraValueC;
};

// Record 7
struct SkpShadowInfoRecord {
  uint8_t DisplayShadows;
  uint8_t DaylightSavings;
  // Two pad bytes after the two flags put Latitude at 4; the floats and ints that follow are four
  // bytes each, up to TZOffset at 36.
  uint8_t Pad1[2];
  float Latitude;
  float Longitude;
  float NorthAngle;
  int32_t Year;
  int32_t Month;
  int32_t Day;
  int32_t Hour;
  int32_t Minute;
  float TZOffset;
  // TZOffset ends at 40, already a multiple of eight, so the three doubles need no padding and end
  // at 64.
  double BoxCorner[3];
  float BoxDiagonal;
  // BoxDiagonal at 64 ends at 68; four pad bytes round the size to 72.
  uint8_t Pad2[4];
};

// Record 8
struct SkpNodeRecord {
  // Sixteen doubles fill 16 × 8 = 128 bytes, so DefinitionIndex starts at 128, NodeId at 132 and
  // ParentId at 136.
  double Transform[16];
  int32_t DefinitionIndex;
  int32_t NodeId;
  int32_t ParentId;
  // ParentId ends at 140; the pad rounds the size to 144, a multiple of eight.
  uint8_t Pad[4];
};

// Record 9
struct SkpFaceGroupRecord {
  char Name[kNameSize];
  int32_t LayerIndex;
  uint8_t Visible;
  uint8_t TwoSided;
  uint8_t MeshPerMaterialPair;
  uint8_t Pad;
};

// Record 10
struct SkpFaceGroupIndicesRecord {
  int32_t Count;
  int32_t FrontMaterial[2];
  int32_t BackMaterial[2];
};

// Record 11
struct SkpFaceValueRecord {
  int32_t MeshIndex;
};

// Records 12 to 15
struct SkpFacePointsRecord {
  int32_t Count;
  // The pad puts Point at 8. Two rows of three doubles take 48 bytes, so the size is 56; kinds 12
  // to 15 all share this layout.
  uint8_t Pad[4];
  double Point[2][3];
};

// Record 16
struct SkpFaceRecord {
  // Each [2][3] array takes 24 bytes, so they start at 4, 28, 52, 76 and 100, and the three
  // two-entry arrays at 124, 132 and 140, for 148 bytes. The record holds no doubles, so it needs
  // no padding.
  int32_t Count;
  int32_t Position[2][3];
  int32_t FrontUv[2][3];
  int32_t Normal[2][3];
  int32_t EdgeFlag[2][3];
  int32_t BackUv[2][3];
  int32_t FrontMaterial[2];
  int32_t BackMaterial[2];
  int32_t MaterialSlot[2];
};

// Record 17
struct SkpPointRecord {
  // Eight bytes that carry nothing put X at 8, so the three coordinates end at 32.
  uint8_t Unused[8];
  double X;
  double Y;
  double Z;
};

// Record 18
struct SkpEdgeSetRecord {
  char Name[kNameSize];
  int32_t LayerIndex;
  uint8_t Visible;
  uint8_t Pad[3];
};

// Record 19
struct SkpEdgeSegmentRecord {
  // The pad puts Start at 8; Start and End take 24 bytes each, so End begins at 32 and the size is
  // 56.
  int32_t ColourSlot;
  uint8_t Pad[4];
  double Start[3];
  double End[3];
};

// Record 20
struct SkpEdgeSetIndicesRecord {
  int32_t Count;
  // ColourIndex follows Count at 4 and the record is 12 bytes.
  int32_t ColourIndex[2];
};

// The layouts are fixed by the protocol; both the 32-bit and the 64-bit
// build must produce exactly these offsets (the 32-bit MinGW ABI aligns
// doubles inside structures to 8 bytes, as the protocol expects).
#define PONDREL_LAYOUT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "::" #field)

// Each check fails the build, naming the type and field, when an offset moves. Fields that are not
// listed lie between checked neighbours, so their positions follow from those offsets and their
// sizes.
PONDREL_LAYOUT(SkpRequestRecord, SkipHidden, 0);
PONDREL_LAYOUT(SkpRequestRecord, KeepOwnLayer, 8);
PONDREL_LAYOUT(SkpRequestRecord, ReadViews, 12);
PONDREL_LAYOUT(SkpRequestRecord, TextureFolder, 20);
PONDREL_LAYOUT(SkpRequestRecord, TwoSided, 280);
PONDREL_LAYOUT(SkpRequestRecord, InheritParentLayer, 288);
PONDREL_LAYOUT(SkpRequestRecord, ReadEdges, 296);
PONDREL_LAYOUT(SkpRequestRecord, TextureCoordinates, 300);
PONDREL_LAYOUT(SkpRequestRecord, ReadMaterials, 304);
PONDREL_LAYOUT(SkpRequestRecord, TextureFiles, 308);
PONDREL_LAYOUT(SkpRequestRecord, ReadPoints, 312);
PONDREL_LAYOUT(SkpRequestRecord, MeshPerMaterialPair, 316);
PONDREL_LAYOUT(SkpRequestRecord, Reserved5, 320);
PONDREL_LAYOUT(SkpRequestRecord, ModelPath, kRequestFixedSize);
static_assert(sizeof(SkpRequestRecord) == 592);  // 588 bytes of fields, padded to 8

PONDREL_LAYOUT(SkpRenderingOptionsRecord, DrawSilhouettes, 4);
PONDREL_LAYOUT(SkpRenderingOptionsRecord, SilhouetteWidth, 8);
PONDREL_LAYOUT(SkpRenderingOptionsRecord, EdgeColorMode, 12);
PONDREL_LAYOUT(SkpRenderingOptionsRecord, RenderMode, 16);
PONDREL_LAYOUT(SkpRenderingOptionsRecord, Texture, 20);
PONDREL_LAYOUT(SkpRenderingOptionsRecord, ForegroundColor, 24);
PONDREL_LAYOUT(SkpRenderingOptionsRecord, FaceFrontColor, 28);
PONDREL_LAYOUT(SkpRenderingOptionsRecord, FaceBackColor, 32);
static_assert(sizeof(SkpRenderingOptionsRecord) == 36);

static_assert(sizeof(SkpTextureFileRecord) == 260);

PONDREL_LAYOUT(SkpMaterialRecord, Used, 1);
PONDREL_LAYOUT(SkpMaterialRecord, MaterialIndex, 4);
PONDREL_LAYOUT(SkpMaterialRecord, Name, 8);
PONDREL_LAYOUT(SkpMaterialRecord, TextureFile, 136);
PONDREL_LAYOUT(SkpMaterialRecord, Colour, 396);
PONDREL_LAYOUT(SkpMaterialRecord, SdkColour, 400);
PONDREL_LAYOUT(SkpMaterialRecord, ScalarValue, 408);
PONDREL_LAYOUT(SkpMaterialRecord, TextureWidth, 416);
PONDREL_LAYOUT(SkpMaterialRecord, TextureHeight, 424);
PONDREL_LAYOUT(SkpMaterialRecord, SharedSides, 432);
PONDREL_LAYOUT(SkpMaterialRecord, UsedOnFront, 433);
PONDREL_LAYOUT(SkpMaterialRecord, UsedOnBack, 434);
PONDREL_LAYOUT(SkpMaterialRecord, UsedOnEdges, 435);
static_assert(sizeof(SkpMaterialRecord) == 440);

PONDREL_LAYOUT(SkpLayerRecord, LayerIndex, 128);
PONDREL_LAYOUT(SkpLayerRecord, Used, 132);
PONDREL_LAYOUT(SkpLayerRecord, Visible, 133);
static_assert(sizeof(SkpLayerRecord) == 136);

PONDREL_LAYOUT(SkpViewRecord, Eye, 128);
PONDREL_LAYOUT(SkpViewRecord, Target, 152);
PONDREL_LAYOUT(SkpViewRecord, CameraValueA, 176);
PONDREL_LAYOUT(SkpViewRecord, CameraFlag, 184);
PONDREL_LAYOUT(SkpViewRecord, CameraValueB, 192);
PONDREL_LAYOUT(SkpViewRecord, CameraValueC, 200);
static_assert(sizeof(SkpViewRecord) == 208);

PONDREL_LAYOUT(SkpShadowInfoRecord, DaylightSavings, 1);
PONDREL_LAYOUT(SkpShadowInfoRecord, Latitude, 4);
PONDREL_LAYOUT(SkpShadowInfoRecord, Longitude, 8);
PONDREL_LAYOUT(SkpShadowInfoRecord, NorthAngle, 12);
PONDREL_LAYOUT(SkpShadowInfoRecord, Year, 16);
PONDREL_LAYOUT(SkpShadowInfoRecord, Month, 20);
PONDREL_LAYOUT(SkpShadowInfoRecord, Day, 24);
PONDREL_LAYOUT(SkpShadowInfoRecord, Hour, 28);
PONDREL_LAYOUT(SkpShadowInfoRecord, Minute, 32);
PONDREL_LAYOUT(SkpShadowInfoRecord, TZOffset, 36);
PONDREL_LAYOUT(SkpShadowInfoRecord, BoxCorner, 40);
PONDREL_LAYOUT(SkpShadowInfoRecord, BoxDiagonal, 64);
static_assert(sizeof(SkpShadowInfoRecord) == 72);

PONDREL_LAYOUT(SkpNodeRecord, DefinitionIndex, 128);
PONDREL_LAYOUT(SkpNodeRecord, NodeId, 132);
PONDREL_LAYOUT(SkpNodeRecord, ParentId, 136);
static_assert(sizeof(SkpNodeRecord) == 144);

PONDREL_LAYOUT(SkpFaceGroupRecord, LayerIndex, 128);
PONDREL_LAYOUT(SkpFaceGroupRecord, Visible, 132);
PONDREL_LAYOUT(SkpFaceGroupRecord, TwoSided, 133);
PONDREL_LAYOUT(SkpFaceGroupRecord, MeshPerMaterialPair, 134);
static_assert(sizeof(SkpFaceGroupRecord) == 136);

PONDREL_LAYOUT(SkpFaceGroupIndicesRecord, FrontMaterial, 4);
PONDREL_LAYOUT(SkpFaceGroupIndicesRecord, BackMaterial, 12);
static_assert(sizeof(SkpFaceGroupIndicesRecord) == 20);

static_assert(sizeof(SkpFaceValueRecord) == 4);

PONDREL_LAYOUT(SkpFacePointsRecord, Point, 8);
static_assert(sizeof(SkpFacePointsRecord) == 56);

PONDREL_LAYOUT(SkpFaceRecord, Position, 4);
PONDREL_LAYOUT(SkpFaceRecord, FrontUv, 28);
PONDREL_LAYOUT(SkpFaceRecord, Normal, 52);
PONDREL_LAYOUT(SkpFaceRecord, EdgeFlag, 76);
PONDREL_LAYOUT(SkpFaceRecord, BackUv, 100);
PONDREL_LAYOUT(SkpFaceRecord, FrontMaterial, 124);
PONDREL_LAYOUT(SkpFaceRecord, BackMaterial, 132);
PONDREL_LAYOUT(SkpFaceRecord, MaterialSlot, 140);
static_assert(sizeof(SkpFaceRecord) == 148);

PONDREL_LAYOUT(SkpPointRecord, X, 8);
PONDREL_LAYOUT(SkpPointRecord, Y, 16);
PONDREL_LAYOUT(SkpPointRecord, Z, 24);
static_assert(sizeof(SkpPointRecord) == 32);

PONDREL_LAYOUT(SkpEdgeSetRecord, LayerIndex, 128);
PONDREL_LAYOUT(SkpEdgeSetRecord, Visible, 132);
static_assert(sizeof(SkpEdgeSetRecord) == 136);

PONDREL_LAYOUT(SkpEdgeSegmentRecord, Start, 8);
PONDREL_LAYOUT(SkpEdgeSegmentRecord, End, 32);
static_assert(sizeof(SkpEdgeSegmentRecord) == 56);

PONDREL_LAYOUT(SkpEdgeSetIndicesRecord, ColourIndex, 4);
static_assert(sizeof(SkpEdgeSetIndicesRecord) == 12);

#undef PONDREL_LAYOUT

}  // namespace pondrel
