// The radius laws of blend surfaces: the blend radius as a function of the spine parameter,
// given over the interval from the start to the end parameter (Evaluate does not clamp to it).
// The calibrated flag is carried through copies and records and used by nothing here.
//
// Records: the tag line ("ZvGexaBlendRadiusConstant", "ZvGexaBlendRadiusTwoRadii",
// "ZvGexaBlendRadiusNurbs"), the base line "calibrated|uncalibrated start end", then the radius,
// the two radii or the law curve's object record.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaCurve.h"
#include "ZvGexaNurbs.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"

enum ZvGexaBlendRadiusType : int32_t {
  kZvGexaBlendRadiusConstant = 0,
  kZvGexaBlendRadiusNurbs = 1,
  kZvGexaBlendRadiusTwoRadii = 2,
};

class ZvGexaBlendRadiusBase : public ZvNewDelete {
 public:
  ZvGexaBlendRadiusBase(bool calibrated, double start, double end)
      : m_calibrated(calibrated), m_start(start), m_end(end) {}
  virtual ~ZvGexaBlendRadiusBase();
  // Radius laws are copied only through MakeCopy.
  ZvGexaBlendRadiusBase(const ZvGexaBlendRadiusBase&) = delete;
  ZvGexaBlendRadiusBase& operator=(const ZvGexaBlendRadiusBase&) = delete;

  bool IsCalibrated() const { return m_calibrated; }
  double GetStartParameter() const { return m_start; }
  double GetEndParameter() const { return m_end; }

  virtual ZvGexaBlendRadiusType GetType() const = 0;
  virtual ZvResultCode GetTypeString(ZvStdString& text) const = 0;
  // A new law of the same class and values replaces the content of `copy`.
  virtual ZvResultCode MakeCopy(ZvStdAutoPtr<ZvGexaBlendRadiusBase>& copy) const = 0;
  // Scales the radii by the matrix's scale factor (nothing when it is exactly 1); the start and
  // end parameters stay.
  virtual ZvResultCode Transform(const rmatrix* matrix);
  virtual ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const = 0;
  // The fields after the tag line.
  virtual ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) = 0;
  // The radius at spine parameter t.
  virtual ZvResultCode Evaluate(double t, double& radius) const = 0;

  // The base line, and reading it back: any word but "calibrated" reads as uncalibrated.
  ZvResultCode BaseSerialize(ZvLowLevelAsciiOutput& output) const;
  ZvResultCode BaseUnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack);

 protected:
  // Scales the law by s (not 1).
  virtual ZvResultCode Scale(double s) = 0;

 private:
  bool m_calibrated;
  double m_start;
  double m_end;
};

class ZvGexaBlendRadiusConstant : public ZvGexaBlendRadiusBase {
 public:
  ZvGexaBlendRadiusConstant(bool calibrated, double start, double end, double radius)
      : ZvGexaBlendRadiusBase(calibrated, start, end), m_radius(radius) {}

  double GetRadius() const { return m_radius; }

  ZvGexaBlendRadiusType GetType() const override { return kZvGexaBlendRadiusConstant; }
  // "constant radius".
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvStdAutoPtr<ZvGexaBlendRadiusBase>& copy) const override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvResultCode Evaluate(double t, double& radius) const override;

 protected:
  ZvResultCode Scale(double s) override;

 private:
  double m_radius;
};

// Linear from the first radius at the start parameter to the second at the end parameter, and
// beyond them; over an empty interval (start = end) the first radius everywhere.
class ZvGexaBlendRadiusTwoRadii : public ZvGexaBlendRadiusBase {
 public:
  ZvGexaBlendRadiusTwoRadii(bool calibrated, double start, double end, double firstRadius,
                            double secondRadius)
      : ZvGexaBlendRadiusBase(calibrated, start, end),
        m_first(firstRadius),
        m_second(secondRadius) {}

  double GetFirstRadius() const { return m_first; }
  double GetSecondRadius() const { return m_second; }

  ZvGexaBlendRadiusType GetType() const override { return kZvGexaBlendRadiusTwoRadii; }
  // "two radii".
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvStdAutoPtr<ZvGexaBlendRadiusBase>& copy) const override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvResultCode Evaluate(double t, double& radius) const override;

 protected:
  ZvResultCode Scale(double s) override;

 private:
  double m_first;
  double m_second;
};

// The radius is the x coordinate of the law curve at the spine parameter.
class ZvGexaBlendRadiusNurbs : public ZvGexaBlendRadiusBase {
 public:
  // Takes the law curve out of the holder.
  ZvGexaBlendRadiusNurbs(bool calibrated, double start, double end,
                         ZvStdAutoPtr<ZvGexaCurve>& law);
  ~ZvGexaBlendRadiusNurbs() override;

  const ZvGexaCurve* GetCurve() const { return m_law; }

  ZvGexaBlendRadiusType GetType() const override { return kZvGexaBlendRadiusNurbs; }
  // "nurbs radius with curve type " and the law curve's type string (1001 without a curve).
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvStdAutoPtr<ZvGexaBlendRadiusBase>& copy) const override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  // 1001 without a law curve.
  ZvResultCode Evaluate(double t, double& radius) const override;

 protected:
  // The law curve scaled about the origin.
  ZvResultCode Scale(double s) override;

 private:
  ZvGexaCurve* m_law;
};

// Writes the law's record, or the null record for a null law.
ZvResultCode Serialize(const ZvGexaBlendRadiusBase* radius, ZvLowLevelAsciiOutput& output);
// Reads one law record into the holder (emptied by the null record); as the support reader.
ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaBlendRadiusBase>& holder);
