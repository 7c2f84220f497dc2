// The option records of the readers and writers. Every option is absent until set; each reader
// of an option decides what absence means. Pointers held by options are borrowed.
#pragma once
#include <cstdint>

#include "ZvOptional.h"

class ZvLowLevelAsciiInput;
class ZvLowLevelAsciiOutput;
class ZvRuvoSimpleReceptacleFaceSorter;

struct ZvImportOptions {
  // Read the text from this already-open source instead of opening the named file.
  ZvOptional<ZvLowLevelAsciiInput*> OpenInput;
  // Replace the 3D tolerance of the import by this value.
  ZvOptional<double> Override3DTolerance;
  // Multiply the 3D tolerance by this value.
  ZvOptional<double> Scale3DTolerance;
  // Untrimmed surfaces become one-face B-reps (absent: true).
  ZvOptional<bool> AllSurfacesBeBreps;
  // Pass solids on as separate faces (absent: solids stay solids).
  ZvOptional<bool> ExplodeSolids;
  // Trimmed surfaces go through the face sorter (absent: false).
  ZvOptional<bool> SortTrimmedSurfaces;
  // B-reps go through the face sorter as well (absent: false).
  ZvOptional<bool> SortBreps;
  // The sorter used when sorting is on (absent: the receptacle makes its own).
  ZvOptional<ZvRuvoSimpleReceptacleFaceSorter*> FaceSorter;
  // Absent: true.
  ZvOptional<bool> MakeComponentsOfFailedTrim;
  // Absent: true.
  ZvOptional<bool> MakeFacesOfFailedBrep;
  // Single curves are preserved only when this is present and false.
  ZvOptional<bool> PreserveSingleCurves;
};

struct ZvExportOptions {
  // Write the text to this already-open sink instead of the named file.
  ZvOptional<ZvLowLevelAsciiOutput*> OpenOutput;
  ZvOptional<bool> ModelSpaceLoopsOnly;
  ZvOptional<bool> ParameterSpaceLoopsOnly;
  // The version number written (absent: 500).
  ZvOptional<int32_t> FileVersion;
  // The tolerance written (absent: the header's global tolerance, else one from the B-reps).
  ZvOptional<double> Tolerance;
  // Lines and circles are written as analytic curves (absent: false).
  ZvOptional<bool> AnalyticCurves;
  // Surfaces of known shape are written as analytic surfaces (absent: false).
  ZvOptional<bool> AnalyticSurfaces;
};
