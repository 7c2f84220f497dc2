// The blend side of the zvsat gexa probe's listings.
#include "ZvsatGexaBlend.h"

namespace {

// The support's type words, or "-" when there is no support or GetTypeString does not answer
// ZV_OK.
std::string SupportWords(const ZvGexaBlendSupportBase* support) {
  ZvStdString words;
  return support && support->GetTypeString(words) == ZV_OK ? std::string(words.c_str()) : "-";
}

}  // namespace

void ZvsatDescribeBlend(const ZvGexaBlendSurface& blend, std::string& typeString) {
  ZvGexaBlendClass blendClass = kZvGexaBlendOther;
  const ZvResultCode rc = GetBlendClass(&blend, blendClass);
  // When GetBlendClass refuses, the refusal's code stands where the class number would be, so the
  // listing keeps its " class ..." field either way.
  typeString += " class " + (rc == ZV_OK ? std::to_string(blendClass)
                                         : "refused " + std::to_string(rc));
  typeString += std::string(" variable ") + (blend.IsVariable() ? "1" : "0");
  typeString += " left " + SupportWords(blend.GetLeftSupport());
  typeString += " right " + SupportWords(blend.GetRightSupport());
}
