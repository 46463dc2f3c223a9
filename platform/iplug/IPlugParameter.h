// A host-visible parameter: range, step, shape, display texts and the current value.
// The value is a lock-free atomic double: written from the host's threads and the editor, read by any thread.
// Everything else is set once during construction on the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace iplug {

class IParam {
 public:
  enum EParamType { kTypeNone, kTypeBool, kTypeInt, kTypeEnum, kTypeDouble };

  // Units a host may show; kUnitCustom (21) is "no particular unit".
  enum EParamUnit {
    kUnitPercentage, kUnitSeconds, kUnitMilliseconds, kUnitSamples, kUnitDB, kUnitLinearGain, kUnitPan,
    kUnitPhase, kUnitDegrees, kUnitMeters, kUnitRate, kUnitRatio, kUnitFrequency, kUnitOctaves, kUnitCents,
    kUnitAbsCents, kUnitSemitones, kUnitMIDINote, kUnitMIDICtrlNum, kUnitBPM, kUnitBeats, kUnitCustom
  };
  enum EDisplayType { kDisplayLinear, kDisplayLog, kDisplayExp, kDisplaySquared, kDisplaySquareRoot };

  enum EFlags {
    kFlagsNone = 0,
    kFlagCannotAutomate = 0x1,
    kFlagStepped = 0x2,
    kFlagNegateDisplay = 0x4,
    kFlagSignDisplay = 0x8,
    kFlagMeta = 0x10,
  };

  using DisplayFunc = std::function<void(double value, std::string& display)>;

  // Maps a normalised position 0..1 to a plain value and back.
  struct Shape {
    virtual ~Shape() = default;
    virtual Shape* Clone() const = 0;
    virtual void Init(const IParam&) {}
    virtual EDisplayType GetDisplayType() const = 0;
    virtual double NormalizedToValue(double x, const IParam& param) const = 0;
    virtual double ValueToNormalized(double v, const IParam& param) const = 0;
  };

  // min + x * (max - min)
  struct ShapeLinear : Shape {
    Shape* Clone() const override { return new ShapeLinear(*this); }
    EDisplayType GetDisplayType() const override { return kDisplayLinear; }
    double NormalizedToValue(double x, const IParam& param) const override;
    double ValueToNormalized(double v, const IParam& param) const override;
  };

  // min * (max / min)^x, fitted to the range when the parameter is set up (range must be positive).
  struct ShapeExp : Shape {
    Shape* Clone() const override { return new ShapeExp(*this); }
    void Init(const IParam& param) override;
    EDisplayType GetDisplayType() const override { return kDisplayLog; }
    double NormalizedToValue(double x, const IParam& param) const override;
    double ValueToNormalized(double v, const IParam& param) const override;

    double mRatio = 1.0;     // max / min
    double mLogRatio = 0.0;  // ln(max / min)
  };

  IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "", const Shape& shape = ShapeLinear(),
                  EParamUnit unit = kUnitCustom, DisplayFunc displayFunc = nullptr);
  // List parameter of nEnums items, values 0 .. nEnums-1, followed by the item texts in value order.
  void InitEnum(const char* name, int defaultValue, int nEnums, const char* label = "", int flags = 0,
                const char* group = "", const char* listItems = nullptr, ...);

  // Current value. Set() clamps to the range, snaps stepped parameters and ignores NaN.
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  bool Bool() const { return Value() >= 0.5; }
  int Int() const { return static_cast<int>(Value()); }
  void Set(double value);
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }
  void SetToDefault() { Set(mDefault); }
  double GetNormalized() const { return ToNormalized(Value()); }

  double ToNormalized(double value) const;     // clamped to 0..1
  double FromNormalized(double normalized) const;  // clamped, snapped plain value
  double Constrain(double value) const;        // clamp + snap; NaN becomes the current value

  double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  bool GetCanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }
  int GetFlags() const { return mFlags; }
  EParamType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }
  EDisplayType DisplayType() const { return mShape ? mShape->GetDisplayType() : kDisplayLinear; }
  const char* GetName() const { return mName.c_str(); }
  const char* GetLabel() const { return mLabel.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  // Number of steps a host shows for a stepped parameter (0 for continuous ones).
  int GetStepCount() const;

  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  const char* GetDisplayText(double value) const;  // item text for a whole value, or nullptr
  const char* GetDisplayTextAtIdx(int idx, double* pValue = nullptr) const;
  void SetDisplayText(double value, const char* text);

  // Value as text: item text for lists, otherwise the number with as many decimals as the step has.
  void GetDisplay(std::string& display, bool withDisplayText = true) const { GetDisplay(Value(), false, display, withDisplayText); }
  void GetDisplay(double value, bool normalized, std::string& display, bool withDisplayText = true) const;
  // The display text followed by a blank and the label, when there is a label.
  void GetDisplayWithLabel(std::string& display, bool withDisplayText = true) const;
  // Text typed by a user or sent by a host back to a plain value (not yet clamped); false if unreadable.
  bool StringToValue(const char* text, double& value) const;

 private:
  struct DisplayText {
    double mValue;
    std::string mText;
  };

  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  std::atomic<double> mValue{0.0};
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  int mFlags = 0;
  std::string mName, mLabel, mGroup;
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFunction;
  std::vector<DisplayText> mDisplayTexts;

  static_assert(std::atomic<double>::is_always_lock_free, "parameter values must be lock-free");
};

}  // namespace iplug
