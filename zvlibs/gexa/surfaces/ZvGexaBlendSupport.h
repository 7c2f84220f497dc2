// The supports of a blend surface: the surface or the curve the blend touches on one side. A
// support owns its surface or curve. A curve support over a straight line stands for the whole
// unbounded line until it has been clipped to a box (BoundInfinite).
//
// Records: "ZvGexaBlendSupportSurface" or "ZvGexaBlendSupportCurve", then the surface or curve
// as a complete object record (the null record when absent). A possibly absent support is
// written as the null record by the free writer and read back as an empty holder.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaCurve.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaSurface.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"

// The kind of a support (GetType). 2 is accepted by the blend classification as a support
// that is neither a surface nor a curve; no class returns it.
enum ZvGexaBlendSupportType : int32_t {
  kZvGexaBlendSupportSurface = 0,
  kZvGexaBlendSupportCurve = 1,
  kZvGexaBlendSupportOther = 2,
};

class ZvGexaBlendSupportBase : public ZvNewDelete {
 public:
  ZvGexaBlendSupportBase() = default;
  virtual ~ZvGexaBlendSupportBase();
  // Supports are copied only through MakeCopy.
  ZvGexaBlendSupportBase(const ZvGexaBlendSupportBase&) = delete;
  ZvGexaBlendSupportBase& operator=(const ZvGexaBlendSupportBase&) = delete;

  virtual ZvGexaBlendSupportType GetType() const = 0;
  // The type string of the surface or curve; 1001 when the support holds none.
  virtual ZvResultCode GetTypeString(ZvStdString& text) const = 0;
  // A new support over a copy of the surface or curve replaces the content of `copy`.
  virtual ZvResultCode MakeCopy(ZvStdAutoPtr<ZvGexaBlendSupportBase>& copy) const = 0;
  virtual ZvResultCode Transform(const rmatrix* matrix) = 0;
  virtual ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const = 0;
  // The fields after the tag line.
  virtual ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) = 0;
  virtual bool IsInfinite() const = 0;
  // Gives an infinite support a finite extent inside the box.
  virtual ZvResultCode BoundInfinite(const minmaxbox* box) = 0;
  // 1001 when the support holds no surface or curve.
  virtual ZvResultCode GetMinMaxBox(minmaxbox& box) const = 0;
  // True when the support holds its surface or curve.
  virtual bool HasGeometry() const = 0;
};

class ZvGexaBlendSupportSurface : public ZvGexaBlendSupportBase {
 public:
  // Takes the surface out of the holder.
  explicit ZvGexaBlendSupportSurface(ZvStdAutoPtr<ZvGexaSurface>& surface);
  ~ZvGexaBlendSupportSurface() override;

  const ZvGexaSurface* GetSurface() const { return m_surface; }

  ZvGexaBlendSupportType GetType() const override { return kZvGexaBlendSupportSurface; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvStdAutoPtr<ZvGexaBlendSupportBase>& copy) const override;
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  // The surface's own answer.
  bool IsInfinite() const override;
  // The surface's box form of BoundInfinite.
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  bool HasGeometry() const override { return m_surface != nullptr; }

 private:
  ZvGexaSurface* m_surface;
};

class ZvGexaBlendSupportCurve : public ZvGexaBlendSupportBase {
 public:
  // Takes the curve out of the holder; infinite when it is a straight line.
  explicit ZvGexaBlendSupportCurve(ZvStdAutoPtr<ZvGexaCurve>& curve);
  ~ZvGexaBlendSupportCurve() override;

  const ZvGexaCurve* GetCurve() const { return m_curve; }

  ZvGexaBlendSupportType GetType() const override { return kZvGexaBlendSupportCurve; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // The copy of a clipped line counts as infinite again.
  ZvResultCode MakeCopy(ZvStdAutoPtr<ZvGexaBlendSupportBase>& copy) const override;
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  bool IsInfinite() const override { return m_infinite; }
  // An infinite line is replaced by its segment inside the box (ZvClipLineToBox) and is
  // finite from then on; a line that misses the box gives 1001 and stays as it was.
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  bool HasGeometry() const override { return m_curve != nullptr; }

 private:
  // Replaces the curve (deleting the old one) and recomputes the infinite flag.
  void SetCurve(ZvGexaCurve* curve);

  ZvGexaCurve* m_curve;
  bool m_infinite;
};

// The segment of the line through the curve's end points that lies inside the box, as a new
// straight from the entry point to the exit point. 1001 when the end points are closer than
// 1e-10 or when the line misses the box (the entry would come after the exit); an axis along
// which the line does not move sets no limit.
ZvResultCode ZvClipLineToBox(const ZvGexaCurve& line, const minmaxbox* box,
                             ZvStdAutoPtr<ZvGexaCurve>& clipped);

// Writes the support's record, or the null record for a null support.
ZvResultCode Serialize(const ZvGexaBlendSupportBase* support, ZvLowLevelAsciiOutput& output);
// Reads one support record into the holder (emptied by the null record). An unknown tag gives
// 1001 with the holder unchanged; when the support's fields fail, the holder keeps the partly
// read support.
ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaBlendSupportBase>& holder);
