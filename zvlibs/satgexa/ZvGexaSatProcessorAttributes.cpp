// The SAT processor's conversions of attributes and colours.
#include "ZvGexaSatNotBuilt.h"
#include "ZvGexaSatProcessor.h"

ZvResultCode ZvGexaSatProcessor::ProcessAttributes(const ZvSatEntityBase*, ZvGexaAttribute*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessAttribute(const ZvSatEntityAttribBase*, ZvGexaAttribute*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessColor(const ZvSatEntityColor*, ZvGexaAttribute*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessColor(const ZvSatEntitySGColor*, ZvGexaAttribute*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessColor(const ZvSatEntityGSSLColor*, ZvGexaAttribute*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessColor(const ZvSatEntityTwickColor*, ZvGexaAttribute*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessColor(const ZvSatEntityTwickTrueColor*, ZvGexaAttribute*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessColor(const ZvSatEntityRVOColor*, ZvGexaAttribute*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessLayer(const ZvSatEntityGSSLLayer*, ZvGexaAttribute*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessZVComment(const ZvSatEntityZVComment*, ZvGexaAttribute*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessZVFaceNumber(const ZvSatEntityZVFaceNumber*,
                                                     ZvGexaAttribute*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::ProcessDisplayAttribute(const ZvSatEntityDisplayAttrib*,
                                                         ZvGexaAttribute*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode ZvGexaSatProcessor::BuildColorIndexPalette(int, ZvGexaColor*&) {
  ZV_SAT_NOT_BUILT_YET();
}

ZvResultCode UnescapeCommentText(const ZvStdString&, ZvStdString&) { ZV_SAT_NOT_BUILT_YET(); }
