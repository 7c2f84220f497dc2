// SAT transformations: the matrix and transf data read in place, and the "transform" record.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatRecord.h"
#include "ZvSatTopologyProtocol.h"
#include "ZvSatValues.h"

template <class T>
class ZvFactory;

// A 3 by 3 matrix given as three vectors; the same nine reals at every version.
class ZvSatMatrix {
 public:
  ZvSatMatrix() = default;
  ZvSatMatrix(const ZvSatMatrix&) = default;
  ZvSatMatrix& operator=(const ZvSatMatrix&) = default;
  virtual ~ZvSatMatrix() = default;

  virtual ZvSatTypeTag GetType() const { return kZvSatTagMatrix; }
  virtual const char* GetTypeName() const { return "matrix"; }
  virtual ZvResultCode Create(ZvSatMatrix*& out) const;
  virtual ZvResultCode MakeCopy(ZvSatMatrix*& out) const;
  virtual bool CanSafelyCastToType(ZvSatTypeTag tag) const { return tag == kZvSatTagMatrix; }
  virtual ZvResultCode Read(ZvSatAbstractInput& input);
  virtual ZvResultCode Write(ZvSatAbstractOutput& output) const;

  ZvResultCode CopyTo(ZvSatMatrix* target) const;
  // The matrix is never a record of the table: always null.
  static const ZvSatMatrix* Get(const ZvSatFile& file, int index);
  // Matrices are read in place: registers nothing.
  static ZvResultCode BuildObjectFactory(ZvFactory<ZvSatMatrix>& factory);

  ZvSatVector m_rows[3];
};

// A transformation: matrix, translation, scale and the rotate, reflect and shear flags.
class ZvSatTransf {
 public:
  ZvSatTransf() = default;
  ZvSatTransf(const ZvSatTransf&) = default;
  ZvSatTransf& operator=(const ZvSatTransf&) = default;
  virtual ~ZvSatTransf() = default;

  virtual ZvSatTypeTag GetType() const { return kZvSatTagTransf; }
  virtual const char* GetTypeName() const { return "transf"; }
  virtual ZvResultCode Create(ZvSatTransf*& out) const;
  virtual ZvResultCode MakeCopy(ZvSatTransf*& out) const;
  virtual bool CanSafelyCastToType(ZvSatTypeTag tag) const { return tag == kZvSatTagTransf; }
  virtual ZvResultCode Read(ZvSatAbstractInput& input);
  virtual ZvResultCode Write(ZvSatAbstractOutput& output) const;

  ZvResultCode CopyTo(ZvSatTransf* target) const;
  static const ZvSatTransf* Get(const ZvSatFile& file, int index);
  static ZvResultCode BuildObjectFactory(ZvFactory<ZvSatTransf>& factory);

  ZvSatMatrix m_matrix;
  ZvSatVector m_translation;
  double m_scale = 1.0;
  bool m_rotate = false;
  bool m_reflect = false;
  bool m_shear = false;
};

// The "transform" record: the entity root's fields and one transf.
class ZvSatEntityTransform : public ZvSatEntityBase {
  ZV_SAT_TOPOLOGY_ENTITY_DECLARE(ZvSatEntityTransform, ZvSatEntityBase, kZvSatTagEntityTransform,
                                 "transform")
  ZvResultCode Read(ZvSatAbstractInput& input) override;
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;
  ZvResultCode CopyTo(ZvSatEntityTransform* target) const;

  ZvSatTransf m_transf;
};
