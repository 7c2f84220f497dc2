// Debian's libocct-foundation-dev 7.6.3 ships Poly_ArrayOfNodes.hxx and Poly_ArrayOfUVNodes.hxx,
// which include this header, without the header itself; BRep_Builder.hxx and BRep_Tool.hxx reach
// them through Poly_Triangulation.hxx. The topology bridge includes those two and uses no
// triangulation, so it needs only a declaration these headers accept: an array of elements of
// one byte stride, with the members and layout they name (data, stride, size, ownership).
// kernel/CMakeLists.txt adds this folder to the bridge's include path only when OCCT's own
// include folder lacks the header.
#ifndef _NCollection_AliasedArray_HeaderFile
#define _NCollection_AliasedArray_HeaderFile

#include <Standard.hxx>
#include <Standard_DefineAlloc.hxx>
#include <Standard_OutOfMemory.hxx>
#include <Standard_RangeError.hxx>
#include <Standard_TypeDef.hxx>

#include <cstring>

// The byte alignment passed to Standard::AllocateAligned for the storage this class allocates
// itself.
template <int MyAlignSize = 16>
class NCollection_AliasedArray {
 public:
  DEFINE_STANDARD_ALLOC

  explicit NCollection_AliasedArray(Standard_Integer theStride)
      : myData(NULL), myStride(theStride), mySize(0), myDeletable(false) {}
  // Allocates stride × length bytes, aligned, and owns them; a length or stride of zero or less
  // throws Standard_RangeError.
  NCollection_AliasedArray(Standard_Integer theStride, Standard_Integer theLength)
      : myData(NULL), myStride(theStride), mySize(theLength), myDeletable(true) {
    if (theLength <= 0 || theStride <= 0) throw Standard_RangeError("NCollection_AliasedArray");
    myData = static_cast<Standard_Byte*>(Standard::AllocateAligned(SizeBytes(), MyAlignSize));
    if (myData == NULL) throw Standard_OutOfMemory("NCollection_AliasedArray");
  }
  // Copies into its own owned allocation; an empty source gives null data that is not owned.
  NCollection_AliasedArray(const NCollection_AliasedArray& theOther)
      : myData(NULL), myStride(theOther.myStride), mySize(theOther.mySize), myDeletable(false) {
    if (mySize != 0) {
      myData = static_cast<Standard_Byte*>(Standard::AllocateAligned(SizeBytes(), MyAlignSize));
      if (myData == NULL) throw Standard_OutOfMemory("NCollection_AliasedArray");
      myDeletable = true;
      std::memcpy(myData, theOther.myData, SizeBytes());
    }
  }
  // Takes the pointer and the ownership; the source keeps its pointer but will no longer free it.
  NCollection_AliasedArray(NCollection_AliasedArray&& theOther)
      : myData(theOther.myData), myStride(theOther.myStride), mySize(theOther.mySize),
        myDeletable(theOther.myDeletable) {
    theOther.myDeletable = false;
  }
  // Views existing storage that starts at theBegin, with stride sizeof(Type_t), without owning it,
  // so that storage must outlive the array.
  template <typename Type_t>
  NCollection_AliasedArray(const Type_t& theBegin, Standard_Integer theLength)
      : myData((Standard_Byte*)&theBegin), myStride((int)sizeof(Type_t)), mySize(theLength),
        myDeletable(false) {}
  ~NCollection_AliasedArray() {
    if (myDeletable) Standard::FreeAligned(myData);
  }

  Standard_Integer Stride() const { return myStride; }
  Standard_Integer Size() const { return mySize; }
  Standard_Integer Length() const { return mySize; }
  Standard_Boolean IsEmpty() const { return mySize == 0; }
  Standard_Integer Lower() const { return 0; }
  // Indices run from 0 to Size() - 1, so Upper() is -1 when the array is empty.
  Standard_Integer Upper() const { return mySize - 1; }
  // Multiplied as size_t so that large arrays do not overflow int: stride 12 × 200,000,000
  // elements is 2.4e9 bytes.
  Standard_Size SizeBytes() const { return size_t(myStride) * size_t(mySize); }

  // Copies bytes in place only when this array has data and the same stride and size; otherwise
  // nothing is reallocated and this array stays as it is.
  NCollection_AliasedArray& Assign(const NCollection_AliasedArray& theOther) {
    if (&theOther != this && myData != NULL && myStride == theOther.myStride &&
        mySize == theOther.mySize)
      std::memcpy(myData, theOther.myData, SizeBytes());
    return *this;
  }
  // Frees its own buffer when owned, then takes the other's data and ownership; moving into itself
  // does nothing.
  NCollection_AliasedArray& Move(NCollection_AliasedArray& theOther) {
    if (&theOther != this) {
      if (myDeletable) Standard::FreeAligned(myData);
      myData = theOther.myData;
      myStride = theOther.myStride;
      mySize = theOther.mySize;
      myDeletable = theOther.myDeletable;
      theOther.myDeletable = false;
    }
    return *this;
  }
  NCollection_AliasedArray& operator=(const NCollection_AliasedArray& theOther) {
    return Assign(theOther);
  }
  NCollection_AliasedArray& operator=(NCollection_AliasedArray&& theOther) {
    return Move(theOther);
  }

  // The byte offset is stride × index, and the index is not checked against Lower() and Upper().
  const Standard_Byte* value(Standard_Integer theIndex) const {
    return myData + size_t(myStride) * size_t(theIndex);
  }
  Standard_Byte* changeValue(Standard_Integer theIndex) {
    return myData + size_t(myStride) * size_t(theIndex);
  }
  // Reads the element's bytes as Type_t, so the caller picks a type whose size fits the stride.
  template <typename Type_t>
  const Type_t& Value(Standard_Integer theIndex) const {
    return *reinterpret_cast<const Type_t*>(value(theIndex));
  }
  template <typename Type_t>
  Type_t& ChangeValue(Standard_Integer theIndex) {
    return *reinterpret_cast<Type_t*>(changeValue(theIndex));
  }

 protected:
  Standard_Byte* myData;
  Standard_Integer myStride;
  Standard_Integer mySize;
  // Whether the destructor and Move free myData.
  Standard_Boolean myDeletable;
};

#endif
