// Parameter ranges, shapes and text conversion. See IPlugParameter.h for threading.
#include "IPlugParameter.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace iplug {

// With min 20 and max 120, x = 0.25 gives 20 + 0.25 * 100 = 45.
double IParam::ShapeLinear::NormalizedToValue(double x, const IParam& param) const {
  return param.GetMin() + x * (param.GetMax() - param.GetMin());
}

double IParam::ShapeLinear::ValueToNormalized(double v, const IParam& param) const {
  const double range = param.GetMax() - param.GetMin();
  return range != 0.0 ? (v - param.GetMin()) / range : 0.0;
}

// InitDouble calls this after setting the range, so the cached ratio and its log match the range
// the conversions then read.
void IParam::ShapeExp::Init(const IParam& param) {
  mRatio = param.GetMax() / param.GetMin();
  mLogRatio = std::log(mRatio);
}

// With min 20 and max 20000 the ratio is 1000, so x = 0.5 gives 20 * sqrt(1000), about 632.
double IParam::ShapeExp::NormalizedToValue(double x, const IParam& param) const {
  return param.GetMin() * std::pow(mRatio, x);
}

double IParam::ShapeExp::ValueToNormalized(double v, const IParam& param) const {
  // The inverse of NormalizedToValue, ln(v / min) / ln(ratio); a ratio of 1 (equal ends) gives 0.
  return mLogRatio != 0.0 ? std::log(v / param.GetMin()) / mLogRatio : 0.0;
}

IParam::IParam() : mShape(new ShapeLinear) {}

// The value with `precision` decimals, rounded to the nearest such text; a value half-way between two texts
// takes the one farther from zero, as stepped values are snapped. Values reach a parameter through normalised
// positions and shapes that leave them an ulp or two beside the number meant (100.5 arrives as
// 100.49999999999999), so a value that close to a half counts as the half. A result of zero carries no sign.
static void FormatHalfAwayFromZero(double value, int precision, char* buf, size_t size) {
  constexpr double kHalfTolerance = 1e-12;  // relative: far above those ulps, far below any shown digit
  constexpr double kLargestExact = 1e15;    // beyond this a double has no fraction left to round
  double scale = 1.0;
  for (int i = 0; i < precision; ++i) scale *= 10.0;
  const double magnitude = std::fabs(value) * scale;
  // Non-finite values and magnitudes of 1e15 or more go to printf as they are, which also keeps
  // whole within unsigned long long and the digits buffer.
  if (!std::isfinite(magnitude) || magnitude >= kLargestExact) {
    std::snprintf(buf, size, "%.*f", precision, value);
    return;
  }
  double whole = std::floor(magnitude);
  // The tolerance grows with the magnitude. For example, 100.49999999999999 at precision 0 has a
  // fraction above 0.5 minus about 1e-10, so whole becomes 101.
  if (magnitude - whole >= 0.5 - kHalfTolerance * (magnitude > 1.0 ? magnitude : 1.0)) whole += 1.0;
  char digits[32];
  // Zero-padded to precision + 1 digits so there is always a whole digit: 5 at precision 2 becomes
  // 005, written 0.05.
  std::snprintf(digits, sizeof digits, "%0*llu", precision + 1, static_cast<unsigned long long>(whole));
  const size_t nDigits = std::strlen(digits);
  const size_t nWhole = nDigits - static_cast<size_t>(precision);
  // Testing whole rather than value drops the sign of results that round to zero: -0.004 at
  // precision 2 becomes 0.00.
  const bool negative = value < 0.0 && whole > 0.0;
  std::snprintf(buf, size, "%s%.*s%s%s", negative ? "-" : "", static_cast<int>(nWhole), digits,
                precision > 0 ? "." : "", digits + nWhole);
}

// Decimals needed to show one step: 1 -> 0, 0.1 -> 1, 0.01 -> 2.
static int PrecisionForStep(double step) {
  int precision = 0;
  double scaled = std::fabs(step);
  // Scales by ten until the step is whole within a relative 1e-9, at most ten times: 0.25 becomes
  // 2.5, then 25, giving 2.
  while (precision < 10 && scaled > 0.0 && std::fabs(scaled - std::round(scaled)) > 1e-9 * (scaled > 1.0 ? scaled : 1.0)) {
    scaled *= 10.0;
    ++precision;
  }
  return precision;
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit,
                        DisplayFunc displayFunc) {
  // InitEnum sets kTypeEnum before calling here, so only an untyped parameter becomes a double.
  if (mType == kTypeNone) mType = kTypeDouble;
  mName = name ? name : "";
  mLabel = label ? label : "";
  mGroup = group ? group : "";
  mMin = minVal < maxVal ? minVal : maxVal;
  mMax = minVal < maxVal ? maxVal : minVal;
  // A zero or negative step becomes 1, which keeps Constrain's division by the step defined.
  mStep = step > 0.0 ? step : 1.0;
  mFlags = flags;
  mUnit = unit;
  mDisplayFunction = std::move(displayFunc);
  mDisplayPrecision = PrecisionForStep(mStep);
  // The shape is cloned and initialised only after min and max are set, because ShapeExp reads
  // them in Init. The default is constrained last.
  mShape.reset(shape.Clone());
  mShape->Init(*this);
  mDefault = Constrain(defaultVal);
  mValue.store(mDefault, std::memory_order_relaxed);
}

void IParam::InitEnum(const char* name, int defaultValue, int nEnums, const char* label, int flags,
                      const char* group, const char* listItems, ...) {
  mType = kTypeEnum;
  // nEnums items take values 0 .. nEnums-1 with step 1, stepped; one item or fewer gives the range
  // 0 .. 0.
  InitDouble(name, defaultValue, 0.0, nEnums > 1 ? nEnums - 1 : 0, 1.0, label, flags | kFlagStepped, group,
             ShapeLinear(), kUnitCustom);
  mDisplayTexts.clear();
  // The first text is listItems and the next nEnums - 1 come from the variable arguments, each
  // given value i, so the caller must pass exactly that many strings.
  if (listItems && nEnums > 0) {
    SetDisplayText(0, listItems);
    va_list args;
    va_start(args, listItems);
    for (int i = 1; i < nEnums; ++i) SetDisplayText(i, va_arg(args, const char*));
    va_end(args);
  }
}

double IParam::Constrain(double value) const {
  if (std::isnan(value)) return Value();
  // Snapping counts steps from zero, not from min: with step 0.5, 1.3 becomes round(2.6) * 0.5 =
  // 1.5, which is then clamped.
  if (GetStepped()) value = std::round(value / mStep) * mStep;
  if (value < mMin) value = mMin;
  if (value > mMax) value = mMax;
  return value;
}

void IParam::Set(double value) {
  if (std::isnan(value)) return;
  mValue.store(Constrain(value), std::memory_order_relaxed);
}

double IParam::ToNormalized(double value) const {
  if (std::isnan(value)) return GetNormalized();
  if (value < mMin) value = mMin;
  if (value > mMax) value = mMax;
  const double x = mShape->ValueToNormalized(value, *this);
  return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

double IParam::FromNormalized(double normalized) const {
  if (std::isnan(normalized)) return Value();
  if (normalized < 0.0) normalized = 0.0;
  if (normalized > 1.0) normalized = 1.0;
  // Linear 0 .. 10, stepped by 1: 0.37 gives 3.7, which Constrain snaps to 4.
  return Constrain(mShape->NormalizedToValue(normalized, *this));
}

int IParam::GetStepCount() const {
  if (!GetStepped()) return 0;
  return static_cast<int>(std::round((mMax - mMin) / mStep));
}

void IParam::SetDisplayText(double value, const char* text) {
  mDisplayTexts.push_back({value, text ? text : ""});
}

const char* IParam::GetDisplayText(double value) const {
  for (const DisplayText& t : mDisplayTexts)
    if (t.mValue == value) return t.mText.c_str();
  return nullptr;
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* pValue) const {
  if (idx < 0 || idx >= NDisplayTexts()) return nullptr;
  if (pValue) *pValue = mDisplayTexts[idx].mValue;
  return mDisplayTexts[idx].mText.c_str();
}

void IParam::GetDisplay(double value, bool normalized, std::string& display, bool withDisplayText) const {
  if (normalized) value = FromNormalized(value);
  // A display function takes precedence over item texts and over the negate and sign flags, which
  // apply only to the numeric form.
  if (mDisplayFunction) {
    mDisplayFunction(value, display);
    return;
  }
  if (withDisplayText) {
    if (const char* text = GetDisplayText(value)) {
      display = text;
      return;
    }
  }
  if (mFlags & kFlagNegateDisplay) value = -value;
  char buf[400];  // room for the widest double written out in full
  FormatHalfAwayFromZero(value, mDisplayPrecision, buf, sizeof buf);
  display = buf;
  if ((mFlags & kFlagSignDisplay) && value > 0.0 && buf[0] != '-') display.insert(0, "+");
}

void IParam::GetDisplayWithLabel(std::string& display, bool withDisplayText) const {
  GetDisplay(display, withDisplayText);
  if (!mLabel.empty()) {
    display += ' ';
    display += mLabel;
  }
}

bool IParam::StringToValue(const char* text, double& value) const {
  if (!text) return false;
  // Item texts are matched first, exactly and with letter case. Otherwise strtod reads the leading
  // number and ignores what follows, so 12 dB reads as 12.
  for (const DisplayText& t : mDisplayTexts)
    if (t.mText == text) {
      value = t.mValue;
      return true;
    }
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || std::isnan(v)) return false;
  value = (mFlags & kFlagNegateDisplay) ? -v : v;
  return true;
}

}  // namespace iplug
