// The functions whose algorithms (approximation, projection, fitting, extension and clean-up)
// are not built in this library yet: each answers with type 13 and changes nothing.
#include "NurbsInternal.h"

using namespace gx;

namespace {

// NotBuilt: opens a routine under the caller's label, so the kCalledRoutine error is reported
// under that label. The failure status comes from Fail.
short NotBuilt(const char* label) {
  Routine r(label);
  return Fail(kCalledRoutine);
}

}  // namespace

extern "C" {

// No parameter is named, so the callback is never called and the output curve and stacks are never
// touched.
short N_apppca(int (*)(double, point*), double, double, const double*, int32_t, short, short, void*,
               double, double, double, curve*, stacks*) {
  return NotBuilt("N_APPPCA");
}

short N_appocs(const curve*, const point*, double, short, short, short, double, curve*, stacks*) {
  return NotBuilt("N_APPOCS");
}

short N_apposs(const surface*, double, short, short, short, double, double, surface*, stacks*) {
  return NotBuilt("N_APPOSS");
}

// None of the output pointers, including the four short flags, is written.
short N_surtyp(const surface*, double, point*, point*, point*, double*, point*, double*, double*,
               double*, double*, point*, point*, short*, short*, short*, short*, stacks*) {
  return NotBuilt("N_SURTYP");
}

short N_surbod(const surface*, double, double*, double*, double*) { return NotBuilt("N_SURBOD"); }

// The output array pointer and both counts stay as the caller left them.
short N_toosdc(const surface*, surface***, int32_t*, int32_t*, stacks*) {
  return NotBuilt("N_TOOSDC");
}

short N_ascsws(const curve*, const curve*, const point*, const void*, const void*, short, double,
               short, short, double, surface*, stacks*) {
  return NotBuilt("N_ASCSWS");
}

short N_gprsin(const surface*, const point*, double, double, double, double, double*, double*,
               point*) {
  return NotBuilt("N_GPRSIN");
}

// The gcprec record is neither read nor updated.
short N_gprgcp(const curve*, const point*, double, double, double, gcprec*, double*, point*, short*,
               stacks*) {
  return NotBuilt("N_GPRGCP");
}

short N_gprpal(const curve*, double, double, double, short, double*, double*, stacks*) {
  return NotBuilt("N_GPRPAL");
}

// The cfunction output is not written, so callers must not read it after this status.
short N_fitgfi(const double*, int32_t, short, short, cfunction*, stacks*) {
  return NotBuilt("N_FITGFI");
}

short N_gprcrp(const curve*, const cfunction*, curve*, stacks*, stacks*) {
  return NotBuilt("N_GPRCRP");
}

// The output array of values is left unwritten.
short N_kntbas(const knotrec*, int32_t, short, double, short, double*) {
  return NotBuilt("N_KNTBAS");
}

short N_kntand(const knotrec*, short, double*) { return NotBuilt("N_KNTAND"); }

short N_fitcae(const point*, int32_t, short, short, short, double, short, curve*, stacks*) {
  return NotBuilt("N_FITCAE");
}

// The surface passed in is not modified despite being non-const.
short N_surxsd(surface*, double, short, short, short, stacks*) { return NotBuilt("N_SURXSD"); }

// The curve passed in is not modified.
short N_toocra(curve*, double, stacks*) { return NotBuilt("N_TOOCRA"); }

short N_toordp(surface*, double, short, stacks*) { return NotBuilt("N_TOORDP"); }

}  // extern "C"
