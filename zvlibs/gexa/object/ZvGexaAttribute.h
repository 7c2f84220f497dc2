// Attributes of Gexa objects: the singly linked chain that carries names, colours, identifiers,
// levels and markers beside an object's geometry, and its seventeen kinds.
//
// An attribute owns its successor: destroying an attribute destroys the rest of the chain
// behind it. Chains are destroyed and copied in loops, never with one recursion per element,
// so a chain of any length is safe. Attributes come from the global heap (not the translator's
// pool); an allocation that fails gives null, which every caller turns into 1002.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvIdentifier.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

// The fixed type codes of the seventeen kinds; merged chains are ordered by them.
enum ZvGexaAttributeType : uint32_t {
  kZvGexaAttrColor = 1,
  kZvGexaAttrName = 2,
  kZvGexaAttrComment = 3,
  kZvGexaAttrTransform = 4,
  kZvGexaAttrLevel = 5,
  kZvGexaAttrDoubles = 6,
  kZvGexaAttrLabel = 7,
  kZvGexaAttrLineWeight = 8,
  kZvGexaAttrLineFont = 9,
  kZvGexaAttrBlanked = 10,
  kZvGexaAttrId = 11,
  kZvGexaAttrPlaneDisplaySize = 12,
  kZvGexaAttrExploded = 13,
  kZvGexaAttrAnnotation = 14,
  kZvGexaAttrFaceNumber = 15,
  kZvGexaAttrInternalSurfaceNumber = 16,
  kZvGexaAttrNorlaIntegers = 17,
};

class ZvGexaAttribute {
 public:
  ZvGexaAttribute() : m_next(nullptr) {}
  // Destroys the chain behind this attribute, element by element.
  virtual ~ZvGexaAttribute();

  // The kind's type code (1 to 17).
  virtual uint32_t GetType() const = 0;
  // A new attribute of the same kind with the same data and no successor: 1000, or the
  // failing code (1002 without memory) with `copy` untouched.
  virtual ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const = 0;

  ZvGexaAttribute* GetNextAttribute() { return m_next; }
  const ZvGexaAttribute* GetNextAttribute() const { return m_next; }
  // Forgets the successor without destroying it; the caller owns it from then on.
  void Unlink() { m_next = nullptr; }

  // Appends `attribute` with any chain it carries at the end of this chain, which takes
  // ownership. A kind already present is reported (2339) once per element of that kind and
  // appended all the same. A null attribute ends the process (unrecoverable assertion).
  void AddAttribute(ZvGexaAttribute* attribute);
  // Unlinks `attribute` from the chain behind this attribute without destroying it; the caller
  // owns it. Nothing changes when it is not in the chain. This attribute itself cannot be
  // removed this way (unrecoverable assertion).
  void RemoveAttribute(ZvGexaAttribute* attribute);
  // A deep copy of the chain from this attribute to its end: 1000 with the copy in `copy`.
  // When a later element fails to copy, its code is returned and `copy` holds the copy of this
  // attribute alone (no successor), which the caller owns.
  ZvResultCode MakeCopyChain(ZvGexaAttribute*& copy) const;

  // Attributes come from the global heap; null when there is no memory.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

 protected:
  // A kind's copy constructor copies its data; the copy never shares the successor.
  ZvGexaAttribute(const ZvGexaAttribute&) : m_next(nullptr) {}
  ZvGexaAttribute& operator=(const ZvGexaAttribute&) = delete;

 private:
  ZvGexaAttribute* m_next;
};

// ---- The kinds -------------------------------------------------------------------------------

// 1: colour as percentages of full intensity (0 to 100), and the opacity where the source gives
// one: a fraction from 0 (clear) to 1 (opaque), kept as given (not checked). A colour without an
// opacity is opaque.
class ZvGexaColor : public ZvGexaAttribute {
 public:
  ZvGexaColor() : m_red(0), m_green(0), m_blue(0) {}
  ZvGexaColor(double red, double green, double blue) : m_red(red), m_green(green), m_blue(blue) {}
  uint32_t GetType() const override { return kZvGexaAttrColor; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  void SetRed(double red) { m_red = red; }
  void SetGreen(double green) { m_green = green; }
  void SetBlue(double blue) { m_blue = blue; }
  double GetRed() const { return m_red; }
  double GetGreen() const { return m_green; }
  double GetBlue() const { return m_blue; }
  void SetOpacity(double opacity) {
    m_opacity = opacity;
    m_hasOpacity = true;
  }
  bool HasOpacity() const { return m_hasOpacity; }
  // 1 for a colour without an opacity.
  double GetOpacity() const { return m_hasOpacity ? m_opacity : 1.0; }

 private:
  double m_red;
  double m_green;
  double m_blue;
  double m_opacity = 1.0;
  bool m_hasOpacity = false;
};

// 2: name.
class ZvGexaNameProperty : public ZvGexaAttribute {
 public:
  ZvGexaNameProperty() {}
  uint32_t GetType() const override { return kZvGexaAttrName; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  // 1002 for a string in its error state (nothing changes) or when the copy gets no memory.
  ZvResultCode SetName(const ZvStdString& name);
  const ZvStdString& GetName() const { return m_name; }

 private:
  ZvStdString m_name;
};

// 3: comment.
class ZvGexaCommentProperty : public ZvGexaAttribute {
 public:
  ZvGexaCommentProperty() {}
  uint32_t GetType() const override { return kZvGexaAttrComment; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  // 1002 for a string in its error state (nothing changes) or when the copy gets no memory.
  ZvResultCode SetComment(const ZvStdString& comment);
  const ZvStdString& GetComment() const { return m_comment; }

 private:
  ZvStdString m_comment;
};

// 4: placement: a 3 x 3 orientation (row, column) and a position.
class ZvGexaTransformProperty : public ZvGexaAttribute {
 public:
  ZvGexaTransformProperty(const double (*const orientation)[3], const double* const position);
  // From a 4 x 4 matrix: rows and columns 0 to 2, the position from column 3.
  explicit ZvGexaTransformProperty(const rmatrix* matrix);
  uint32_t GetType() const override { return kZvGexaAttrTransform; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  void SetTransform(const double (*const orientation)[3], const double* const position);
  // Requires a 4 x 4 matrix with storage (else the process ends); row 3 is not read.
  void SetTransform(const rmatrix* matrix);
  // Indexes 0 to 2 (others end the process).
  double GetOrientation(unsigned int row, unsigned int column) const;
  double GetPosition(unsigned int index) const;

 private:
  double m_orientation[3][3];
  double m_position[3];
};

// 5: levels (layers).
class ZvGexaLevel : public ZvGexaAttribute {
 public:
  ZvGexaLevel() {}
  uint32_t GetType() const override { return kZvGexaAttrLevel; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  // Each gives 1002 when the list ends in its error state (no memory).
  ZvResultCode SetLevel(unsigned int level);
  ZvResultCode SetLevels(const ZvStdVector<unsigned int>& levels);
  // The 32-bit values are stored unchanged.
  ZvResultCode SetLevels(const ZvStdVector<int32_t>& levels);
  ZvResultCode AddLevel(unsigned int level);
  const ZvStdVector<unsigned int>& GetLevels() const { return m_levels; }

 private:
  ZvStdVector<unsigned int> m_levels;
};

// 6: doubles with a form number (5000 to 9999).
class ZvGexaDoublesProperty : public ZvGexaAttribute {
 public:
  ZvGexaDoublesProperty() : m_form(0) {}
  uint32_t GetType() const override { return kZvGexaAttrDoubles; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  // A form outside 5000 to 9999 gives 1001 and changes nothing; 1002 without memory.
  ZvResultCode SetDoubles(unsigned int form, const ZvStdVector<double>& doubles);
  unsigned int GetForm() const { return m_form; }
  const ZvStdVector<double>& GetDoubles() const { return m_doubles; }

 private:
  unsigned int m_form;
  ZvStdVector<double> m_doubles;
};

// 7: label with a subscript.
class ZvGexaLabel : public ZvGexaAttribute {
 public:
  ZvGexaLabel() : m_subscript(0) {}
  uint32_t GetType() const override { return kZvGexaAttrLabel; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  // The subscript is stored only once the text is stored without error (else 1002).
  ZvResultCode SetLabel(const ZvStdString& label, int32_t subscript);
  const ZvStdString& GetLabel() const { return m_label; }
  int32_t GetSubscript() const { return m_subscript; }

 private:
  ZvStdString m_label;
  int32_t m_subscript;
};

// 8: line weight.
class ZvGexaLineWeight : public ZvGexaAttribute {
 public:
  ZvGexaLineWeight() : m_lineWeight(0) {}
  uint32_t GetType() const override { return kZvGexaAttrLineWeight; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  ZvResultCode SetLineWeight(double lineWeight) {
    m_lineWeight = lineWeight;
    return ZV_OK;
  }
  double GetLineWeight() const { return m_lineWeight; }

 private:
  double m_lineWeight;
};

// 9: line font.
class ZvGexaLineFont : public ZvGexaAttribute {
 public:
  ZvGexaLineFont() : m_lineFont(0) {}
  uint32_t GetType() const override { return kZvGexaAttrLineFont; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  ZvResultCode SetLineFont(int32_t lineFont) {
    m_lineFont = lineFont;
    return ZV_OK;
  }
  int32_t GetLineFont() const { return m_lineFont; }

 private:
  int32_t m_lineFont;
};

// 10: marks the object as blanked.
class ZvGexaBlankedProperty : public ZvGexaAttribute {
 public:
  ZvGexaBlankedProperty() {}
  uint32_t GetType() const override { return kZvGexaAttrBlanked; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;
};

// 11: the identity of the source record; owns its identifier.
class ZvGexaIdProperty : public ZvGexaAttribute {
 public:
  // Takes ownership of `id` (may be null).
  explicit ZvGexaIdProperty(ZvAbstractIdentifier* id = nullptr) : m_id(id) {}
  ~ZvGexaIdProperty() override;
  ZvGexaIdProperty(const ZvGexaIdProperty&) = delete;
  uint32_t GetType() const override { return kZvGexaAttrId; }
  // Copies the identifier; a property without one gives 1001.
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  // Deletes the identifier held so far and takes ownership of `id`.
  void SetId(ZvAbstractIdentifier* id);
  // Records the other property's identifier as the owner in this one's; 1001 when either has
  // no identifier.
  ZvResultCode SetAsOwner(const ZvGexaIdProperty* other);
  const ZvAbstractIdentifier* GetId() const { return m_id; }

 private:
  ZvAbstractIdentifier* m_id;
};

// 12: display size of a plane.
class ZvGexaPlaneDisplaySize : public ZvGexaAttribute {
 public:
  ZvGexaPlaneDisplaySize() : m_size(0) {}
  uint32_t GetType() const override { return kZvGexaAttrPlaneDisplaySize; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  ZvResultCode SetPlaneDisplaySize(double size) {
    m_size = size;
    return ZV_OK;
  }
  double GetPlaneDisplaySize() const { return m_size; }

 private:
  double m_size;
};

// 13: marks a B-rep built with one shell per face.
class ZvGexaExplodedProperty : public ZvGexaAttribute {
 public:
  ZvGexaExplodedProperty() {}
  uint32_t GetType() const override { return kZvGexaAttrExploded; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;
};

// 14: marks an annotation.
class ZvGexaAnnotationProperty : public ZvGexaAttribute {
 public:
  ZvGexaAnnotationProperty() {}
  uint32_t GetType() const override { return kZvGexaAttrAnnotation; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;
};

// 15: face number.
class ZvGexaFaceNumberProperty : public ZvGexaAttribute {
 public:
  ZvGexaFaceNumberProperty() : m_faceNumber(0) {}
  uint32_t GetType() const override { return kZvGexaAttrFaceNumber; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  ZvResultCode SetFaceNumber(int32_t faceNumber) {
    m_faceNumber = faceNumber;
    return ZV_OK;
  }
  int32_t GetFaceNumber() const { return m_faceNumber; }

 private:
  int32_t m_faceNumber;
};

// 16: internal surface number.
class ZvGexaInternalSurfaceNumberProperty : public ZvGexaAttribute {
 public:
  ZvGexaInternalSurfaceNumberProperty() : m_number(0) {}
  uint32_t GetType() const override { return kZvGexaAttrInternalSurfaceNumber; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  ZvResultCode SetInternalSurfaceNumber(int32_t number) {
    m_number = number;
    return ZV_OK;
  }
  int32_t GetInternalSurfaceNumber() const { return m_number; }

 private:
  int32_t m_number;
};

// 17: the integer properties of the Norla SAT attributes.
class ZvGexaNorlaIntegerProperties : public ZvGexaAttribute {
 public:
  ZvGexaNorlaIntegerProperties()
      : m_materialId(0), m_materialOverriden(0), m_categoryId(0), m_subcategoryId(0),
        m_elementId(0) {}
  uint32_t GetType() const override { return kZvGexaAttrNorlaIntegers; }
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override;

  void SetMaterialId(int value) { m_materialId = value; }
  void SetMaterialOverriden(int value) { m_materialOverriden = value; }
  void SetCategoryId(int value) { m_categoryId = value; }
  void SetSubcategoryId(int value) { m_subcategoryId = value; }
  void SetElementId(int value) { m_elementId = value; }
  int GetMaterialId() const { return m_materialId; }
  int GetMaterialOverriden() const { return m_materialOverriden; }
  int GetCategoryId() const { return m_categoryId; }
  int GetSubcategoryId() const { return m_subcategoryId; }
  int GetElementId() const { return m_elementId; }

 private:
  int32_t m_materialId;
  int32_t m_materialOverriden;
  int32_t m_categoryId;
  int32_t m_subcategoryId;
  int32_t m_elementId;
};

// 1002 (traced) for a list in its error state, else 1000; clears the list's unchecked flag.
template <class T>
ZvResultCode ZvGexaListStatus(const ZvStdVector<T>& list) {
  if (list.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// Test seam: the n-th next attribute allocation fails (1 = the next one); 0 switches it off.
void ZvGexaFailAttributeAllocationAfter(uint32_t n);
