// The pending error of the NURBS library read through the translation library: its result code
// and the text of the error table.
#include "NurbsTestSupport.h"
#include "ZvCommon.h"
#include "ZvGexaErrorStatus.h"

using namespace nurbstest;

namespace {

TEST(NurbsError, TypesMapOntoTheErrorTable) {
  E_clrerr();
  EXPECT_EQ(E_errtyp(), -1150);
  EXPECT_STREQ(E_errlab(), "");
  EXPECT_EQ(ConvertGexaErrorToQkStatus(), 1000);
  for (short type = 1; type <= 21; ++type) {
    E_seterr(type, "X");
    EXPECT_EQ(ConvertGexaErrorToQkStatus(), 2150 + type);
    EXPECT_STRNE(ZvLookupErrorMessage(2150 + type), "");
  }
  E_seterr(11, "A_VERY_LONG_ROUTINE_LABEL");
  EXPECT_STREQ(E_errlab(), "A_VERY_LONG_ROU");  // 15 characters are kept
  E_clrerr();
}

TEST(NurbsError, ANumericalFailureReadsAsSuch) {
  point zero = Pt(0, 0, 0);
  EXPECT_NE(G_vecnip(&zero), 0);
  EXPECT_STREQ(ZvLookupErrorMessage(ConvertGexaErrorToQkStatus()),
               "Numerical failure (e.g. zero division)");
  E_clrerr();
}

}  // namespace
