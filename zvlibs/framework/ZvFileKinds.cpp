// File kinds by name, and the 256-colour palette.
#include "ZvFileKinds.h"

#include <array>
#include <cstring>

namespace {

// One row of the lookup table: an extension with its leading point, in lower case, since it is
// compared with the output of ZvGetExtensionLC.
struct ExtensionKind {
  const char* extension;
  ZvTranslatorCode kind;
};

// ZvDetermineFileType searches these rows front to back and stops at the first equal extension. A
// name such as "A.ZVO" is missed by the case-sensitive ContainsZvo but reaches the ".zvo" row here
// once lowered.
const ExtensionKind kExtensions[] = {
    {".igs", ZvTranslatorIges},          {".iges", ZvTranslatorIges},
    {".vda", ZvTranslatorVdafs},         {".vds", ZvTranslatorVdafs},
    {".vdafs", ZvTranslatorVdafs},       {".stp", ZvTranslatorStep},
    {".ste", ZvTranslatorStep},          {".step", ZvTranslatorStep},
    {".sat", ZvTranslatorSat},           {".qk", ZvTranslatorKernelModel},
    {".qkb", ZvTranslatorKernelModel},   {".qkp", ZvTranslatorKernelSecond},
    {".zof", ZvTranslatorZof},           {".3dm", ZvTranslator3dm},
    {".dlv", ZvTranslatorCatiaV4},       {".model", ZvTranslatorCatiaV4},
    {".exp", ZvTranslatorCatiaV4},       {".session", ZvTranslatorCatiaV4},
    {".catpart", ZvTranslatorCatiaV5},   {".catproduct", ZvTranslatorCatiaV5},
    {".catdrawing", ZvTranslatorCatiaV5}, {".x_t", ZvTranslatorParasolid},
    {".x_b", ZvTranslatorParasolid},     {".xmt_txt", ZvTranslatorParasolid},
    {".xmt_bin", ZvTranslatorParasolid}, {".p_t", ZvTranslatorParasolid},
    {".p_b", ZvTranslatorParasolid},     {".xmp_txt", ZvTranslatorParasolid},
    {".xmp_bin", ZvTranslatorParasolid}, {".sldprt", ZvTranslatorSolidWorks},
    {".sldasm", ZvTranslatorSolidWorks}, {".zvo", ZvTranslatorGexaObjects},
    {".prt", ZvTranslatorPrtAsm},        {".asm", ZvTranslatorPrtAsm},
};

// Compares the four bytes at each offset, so case counts: "part.zvo.igs" matches, "PART.ZVO" does
// not.
bool ContainsZvo(const ZvStdString& name) {
  static const char kNeedle[] = ".zvo";
  const uint32_t length = name.size();
  if (length < 4) return false;
  const char* text = name.begin();
  for (uint32_t k = 0; k + 4 <= length; ++k) {
    if (std::memcmp(text + k, kNeedle, 4) == 0) return true;
  }
  return false;
}

// Expects an extension already lowered by ZvGetExtensionLC, so ".PRT" in a name also counts.
bool IsPrtOrAsm(const ZvStdString& extension) {
  return extension == ".prt" || extension == ".asm";
}

// ---- Palette ---------------------------------------------------------------------------------

// Each level k of 0 to 63 as the percentage k / 63 * 100 written to 15 significant digits.
const double kLevelPercent[64] = {
    0, 1.58730158730159, 3.17460317460317, 4.76190476190476, 6.34920634920635,
    7.93650793650794, 9.52380952380952, 11.1111111111111, 12.6984126984127, 14.2857142857143,
    15.8730158730159, 17.4603174603175, 19.047619047619, 20.6349206349206, 22.2222222222222,
    23.8095238095238, 25.3968253968254, 26.984126984127, 28.5714285714286, 30.1587301587302,
    31.7460317460317, 33.3333333333333, 34.9206349206349, 36.5079365079365, 38.0952380952381,
    39.6825396825397, 41.2698412698413, 42.8571428571429, 44.4444444444444, 46.031746031746,
    47.6190476190476, 49.2063492063492, 50.7936507936508, 52.3809523809524, 53.968253968254,
    55.5555555555556, 57.1428571428571, 58.7301587301587, 60.3174603174603, 61.9047619047619,
    63.4920634920635, 65.0793650793651, 66.6666666666667, 68.2539682539683, 69.8412698412698,
    71.4285714285714, 73.015873015873, 74.6031746031746, 76.1904761904762, 77.7777777777778,
    79.3650793650794, 80.9523809523809, 82.5396825396825, 84.1269841269841, 85.7142857142857,
    87.3015873015873, 88.8888888888889, 90.4761904761905, 92.0634920634921, 93.6507936507936,
    95.2380952380952, 96.8253968253968, 98.4126984126984, 100,
};

// Each channel is a level from 0 to 63 that indexes kLevelPercent.
struct Levels {
  unsigned char r, g, b;
};

// Halves round upwards: the largest integer not above x + 0.5 (x is never negative here).
constexpr int RoundHalfUp(double x) { return static_cast<int>(x + 0.5); }

// One coloured entry: the channel at `v` stays full while the others follow `f`. For hue 5, step
// 0, halfSaturation 0: v = 63, f = 0.25, rising = 16, falling = 47, and sector 1 gives {47, 63,
// 0}. With halfSaturation 1: low = 32, rising = 39, falling = 55.
constexpr Levels HueEntry(int hue, int step, int halfSaturation) {
  constexpr int kTop[5] = {63, 51, 38, 25, 13};
  const int v = kTop[step];
  // The position of the hue within its group of four gives f as 0, 0.25, 0.5 or 0.75.
  const double f = (hue % 4) / 4.0;
  int low = 0, rising = 0, falling = 0;
  if (halfSaturation == 0) {
    rising = RoundHalfUp(v * f);
    falling = RoundHalfUp(v * (1.0 - f));
  } else {
    low = RoundHalfUp(v / 2.0);
    rising = RoundHalfUp(v * (1.0 + f) / 2.0);
    falling = RoundHalfUp(v * (2.0 - f) / 2.0);
  }
  auto u = [](int level) { return static_cast<unsigned char>(level); };
  // Hues 0 to 23 fall into six sectors of four; the default branch serves sector 5.
  switch (hue / 4) {
    case 0: return {u(v), u(rising), u(low)};
    case 1: return {u(falling), u(v), u(low)};
    case 2: return {u(low), u(v), u(rising)};
    case 3: return {u(low), u(falling), u(v)};
    case 4: return {u(rising), u(low), u(v)};
    default: return {u(v), u(low), u(falling)};
  }
}

// The palette is laid out as entries 0 to 9 for fixed colours, 10 to 249 for 24 hues times 5 steps
// times 2 saturations, and 250 to 255 for greys.
constexpr std::array<Levels, 256> MakePalette() {
  std::array<Levels, 256> p{};
  const Levels fixed[10] = {{0, 0, 0},   {63, 0, 0},   {63, 63, 0},  {0, 63, 0},   {0, 63, 63},
                            {0, 0, 63},  {63, 0, 63},  {63, 63, 63}, {21, 21, 21}, {42, 42, 42}};
  for (int k = 0; k < 10; ++k) p[k] = fixed[k];
  for (int hue = 0; hue < 24; ++hue) {
    for (int step = 0; step < 5; ++step) {
      // For example, hue 3, step 2 and s 1 land at 10 + 30 + 4 + 1 = 45.
      for (int s = 0; s < 2; ++s) p[10 + 10 * hue + 2 * step + s] = HueEntry(hue, step, s);
    }
  }
  const unsigned char greys[6] = {18, 27, 36, 45, 54, 63};
  for (int k = 0; k < 6; ++k) p[250 + k] = {greys[k], greys[k], greys[k]};
  return p;
}

// Built once at compile time, so GetIntColor only reads from it.
constexpr std::array<Levels, 256> kPalette = MakePalette();

unsigned Component(unsigned char level) {
  return static_cast<unsigned>(kLevelPercent[level] * 2.55);
}

}  // namespace

ZvResultCode ZvGetExtensionLC(const ZvStdString& name, ZvStdString& extension) {
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const uint32_t length = name.size();
  uint32_t point = ZvStdString::npos;
  // `k-- > 0` visits length - 1 down to 0 and stops at the last point; for an empty name it runs
  // no step.
  for (uint32_t k = length; k-- > 0;) {
    if (name[k] == '.') {
      point = k;
      break;
    }
  }
  if (point == ZvStdString::npos) ZV_FAIL_WITH(ZV_FAIL);
  // Takes the text from the point to the end: "Dir/Part.STP" gives ".STP", lowered below to
  // ".stp".
  ZvStdString lowered(name.begin() + point, length - point);
  if (lowered.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // The assignment allocates on its own, so it is checked separately.
  extension = lowered;
  if (extension.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvDetermineFileType(const ZvStdString& name, ZvTranslatorCode& kind) {
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Checked before the extension, so "a.zvo.igs" counts as this kind and not as IGES.
  if (ContainsZvo(name)) {
    kind = ZvTranslatorGexaObjects;
    return ZV_OK;
  }
  ZvStdString extension;
  ZV_CHECK(ZvGetExtensionLC(name, extension));
  // Set only after an extension is found, so a name without a point leaves `kind` as the caller
  // had it.
  kind = ZvTranslatorUnknown;
  for (const ExtensionKind& row : kExtensions) {
    if (extension == row.extension) {
      kind = row.kind;
      break;
    }
  }
  return ZV_OK;
}

ZvResultCode ZvDetermineFileTypeMultiple(const ZvStdString& name,
                                         ZvStdVector<ZvTranslatorCode>& kinds) {
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdString extension;
  ZV_CHECK(ZvGetExtensionLC(name, extension));
  // A name without a point returns the failure from ZvGetExtensionLC first, with `kinds`
  // untouched.
  if (!IsPrtOrAsm(extension)) return ZV_OK;
  kinds.push_back(ZvTranslatorPrtAsmFirst);
  if (kinds.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // If this second append fails, the first candidate stays in `kinds`.
  kinds.push_back(ZvTranslatorPrtAsmSecond);
  if (kinds.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

void GetIntColor(int index, unsigned& red, unsigned& green, unsigned& blue) {
  // Wrap into 0..255 for negative indexes as well.
  int entry = index % 256;
  // C++ `%` keeps the sign of the dividend: index -1 gives -1, shifted to 255; index 257 gives 1.
  if (entry < 0) entry += 256;
  const Levels& levels = kPalette[entry];
  red = Component(levels.r);
  green = Component(levels.g);
  blue = Component(levels.b);
}
