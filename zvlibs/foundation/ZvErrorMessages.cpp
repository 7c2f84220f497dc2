// The error-message table: fixed English texts of result codes.
#include <algorithm>
#include <iterator>

#include "ZvCommon.h"

namespace {

// One row of the table, holding a result code and its fixed text; rows are compared by code only.
struct ErrorText {
  ZvResultCode code;
  // Each text is a string literal with static storage, so a returned text never needs freeing.
  const char* text;
};

// In code order; looked up by binary search. Texts are kept exactly as the messages have
// always read.
constexpr ErrorText kErrorTexts[] = {
    {1002, "Out of memory"},
    {1003, "Unknown error"},
    {1004, "Fatal error"},
    {1005, "Assert failure"},
    {1006, "(Ruvo internal error) NULL pointer"},
    {1007, "(Ruvo internal error) Invalid input"},
    {1020, "(Ruvo internal error) Outside of domain"},
    {1021, "(Ruvo internal error) Not within tolerance"},
    {1022, "(Ruvo internal error) Solution not converging"},
    {1023, "Generic Warning"},
    {1024, "Generic Message"},
    {1025, "(Ruvo internal error) Axis inside face"},
    {2001, "Error reading file from disk"},
    {2002, "IGES file in obsolete compressed format"},
    {2003, "File does not appear to be an IGES file"},
    {2004, "Error writing file to disk - Try Removing (ReadOnly) protection in Current Folder"},
    {2010, "File ended in start section"},
    {2011, "File ended in global section"},
    {2012, "File ended in directory section"},
    {2013, "File ended in parameter section"},
    {2020, "Global section garbled"},
    {2021, "Type mismatch in free-formated data"},
    // One literal in two pieces: the text is the same as written in one.
    {2101, "Linear path type not defined by IGES spec" "ification"},
    {2151, "Curve definition error (e.g. n+p+1!=m)"},
    {2152, "Surface definition error"},
    {2153, "Degree limit error (p>MAXDEG)"},
    {2154, "Knot vector error (e.g. u[i]>u[i+1])"},
    {2155, "Weight error (negative or too small)"},
    {2156, "Parameter value error (e.g. u<U[0])"},
    {2157, "Index range error (e.g. i<0)"},
    {2158, "Derivative value error (e.g. C'(u)=0.0)"},
    {2159, "Insufficient storage"},
    {2160, "Math function error (e.g. domain error)"},
    {2161, "Numerical failure (e.g. zero division)"},
    {2162, "Convergence failure"},
    {2163, "Error in called routine"},
    {2164, "Input data is corrupt"},
    {2165, "Memory allocation error"},
    {2166, "System of equations error (e.g. singular)"},
    {2167, "Geometric operation failure"},
    {2168, "Cannot open file"},
    {2169, "Tolerance error"},
    {2170, "Derivative limit error (der > MAXDER)"},
    {2171, "Knot multiplicity error (kml > degree)"},
    {2201, "Failed post-creation face/loop checks"},
    {2202, "Could not make QkFace(s)"},
    {2203, "Loops must be correctly ordered or correctly orientated."},
    {2304, "Two loops have outer loop orientation"},
    {2305, "No outer loops found for face"},
    {2306, "Problem trying to clean up a singularity"},
    {2307, "Parameter space gap greater than model space gap"},
    {2309, "All curves in trimming loop were degenerate"},
    {2310, "Parameter space loop expected but not found"},
    {2311, "Model space loop expected but not found"},
    {2312, "Unable to convert parameter loop to the surface's NURBS parameterization"},
    {2313, "No usable loops found"},
    {2314, "Unstable conic math"},
    {2315, "Directory entry not found for entity"},
    {2316, "Parameter entry not found for entity"},
    {2317, "Unable to create requested NURBS"},
    {2318, "Parameter space loop is not in surface parameter space"},
    {2319, "User signaled an abort"},
    {2320, "Loop is a single point"},
    {2321, "Loop self-intersection forms hourglass"},
    {2322, "Entity requires Advanced Gexa to process"},
    {2323, "Could not project model space curves onto surface"},
    {2324, "Offset surface creation would require excessive memory"},
    {2325, "Entity definition is recursive"},
    {2326, "Cannot create infinite surface"},
    {2327, "Entity requires Basic Gexa to process"},
    {2328, "Entity requires Ostrel or TROVIX++ to process"},
    {2329, "Internal error - entity fails correctness check"},
    {2330, "Unknown entity type"},
    {2331, "Shell is not manifold"},
    {2332, "Shell is not closed"},
    {2333, "Shell is not open"},
    {2334, "Shell is not connected"},
    {2335, "Entity was null"},
    {2336,
     "Parasolid and UG translators must have (correct) path to schema set in ZvImportOptions"},
    {2337, "Cannot read topology on pre-r7 CATIA v5 files"},
    {2338, "Had to flip surface orientation to make a correct face"},
    {2339, "Detected an object with two attributes of the same type"},
    {2341, "Unable to drop one of an intersection curve's chart points"},
    {2342, "Creating a blend surface required negating one of it's offsets"},
    {2343, "Trimming a curve requiring reversing it"},
    {2344, "Unable to determine correct blend orientation"},
    {2345, "SwDocumentMgr.dll does not support SolidWorks 99 or older"},
    {2346, "File version is newer than SwDocumentMgr.dll, not supported"},
    {2348, "SolidWorks DLL has not been registered with Windows"},
    {2350, "3D trimming point significantly off the point it is trimming"},
    {2351, "Attempted to read a file as UG, but it is not"},
    {2352,
     "Data was exported, but there were significant problems doing so, which may lead to missing or incorrect topology"},
    {2353, "We do not know how to process variable blends yet"},
};

// Checked at compile time: each code must be greater than the one before it, so a duplicate code
// fails just as an out-of-order row does.
constexpr bool InStrictCodeOrder() {
  for (size_t i = 1; i < std::size(kErrorTexts); ++i)
    if (kErrorTexts[i - 1].code >= kErrorTexts[i].code) return false;
  // Reached only when every adjacent pair of rows rose strictly, and a table of one row passes.
  return true;
}
// The binary search in ZvLookupErrorMessage is correct only in this order, so a row added in the
// wrong place stops the build instead of making lookups miss.
static_assert(InStrictCodeOrder(), "the error texts must stay in strict code order");

// This is the comparator for lower_bound. It is true while the row's code is below the searched
// code, which places the search at the first row whose code is equal or greater.
bool CodeBefore(const ErrorText& row, ZvResultCode code) { return row.code < code; }

}  // namespace

// Codes absent from the table, such as ZV_OK (1000) and ZV_FAIL (1001), give the empty text rather
// than null, so the result is never null.
const char* ZvLookupErrorMessage(ZvResultCode code) {
  const ErrorText* end = std::end(kErrorTexts);
  // For 2202, the code reported when faces cannot be made from a surface during the SAT write, the
  // search lands on its own row. For 1008 it lands on 1020, the next code up.
  const ErrorText* row = std::lower_bound(std::begin(kErrorTexts), end, code, CodeBefore);
  // The code must match exactly: landing on a row with a larger code, or on the end for any code
  // above 2353, gives the empty text.
  return (row != end && row->code == code) ? row->text : "";
}
