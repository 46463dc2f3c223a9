// The seven parameters as hosts and users see them, and the saved state: bytes, round trip, refusal of damage.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "TestInstance.h"

using namespace spanwright;
using testing_support::SetParam;

namespace {

// Records the order of the change hooks.
class RecordingPlug : public Spanwright2 {
 public:
  // Each instance built here starts from the same default InstanceInfo as the plain instances in
  // the other tests, so the two kinds differ only in the recording.
  RecordingPlug() : Spanwright2(iplug::InstanceInfo{}) {}
  // The hook is recorded before it is forwarded, so the base class still does its work and the
  // list keeps the order in which the hooks were called.
  void OnParamChange(int idx) override {
    calls.emplace_back("change", idx);
    Spanwright2::OnParamChange(idx);
  }
  // The source is kept in its own list so the round-trip test can check that every editor-side
  // call after a restore reports kPresetRecall.
  void OnParamChangeUI(int idx, iplug::EParamSource source) override {
    calls.emplace_back("ui", idx);
    sources.push_back(source);
    Spanwright2::OnParamChangeUI(idx, source);
  }
  // Each entry pairs the hook's tag ("change" or "ui") with the parameter index; the tests compare
  // the whole vector against an expected sequence.
  std::vector<std::pair<std::string, int>> calls;
  std::vector<iplug::EParamSource> sources;
};

// Returns the value's text with its label, for example "90 Hz" for the frequency at its default.
std::string Display(const iplug::IParam& p) {
  std::string s;
  p.GetDisplayWithLabel(s);
  return s;
}

}  // namespace

TEST(Parameters, NamesRangesAndKinds) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  struct Row {
    int idx;
    const char* name;
    double def, min, max;
    bool stepped;
    const char* label;
  };
  const Row rows[] = {
      {kWidth, "Width", 100, 0, 200, false, "%"},
      {kCorrelationLimiter, "Correlation Limiter", 0, 0, 1, true, ""},
      {kBypass, "Bypass", 0, 0, 1, true, ""},
      {kSpeed, "Speed", 0.5, 0, 1, false, ""},
      {kFrequency, "Frequency", 90, 30, 300, false, "Hz"},
      {kBassMono, "BassMono", 0, 0, 1, true, ""},
      {kGainTrim, "GainTrim", 0, -5, 5, false, "dB"},
  };
  // The count is checked first so that the table below covers every parameter and no more.
  ASSERT_EQ(plug.NParams(), 7);
  for (const Row& r : rows) {
    const iplug::IParam* p = plug.GetParam(r.idx);
    EXPECT_STREQ(p->GetName(), r.name);
    EXPECT_EQ(p->GetDefault(), r.def) << r.name;
    // A fresh instance holds each default as its value.
    EXPECT_EQ(p->Value(), r.def) << r.name;
    EXPECT_EQ(p->GetMin(), r.min) << r.name;
    EXPECT_EQ(p->GetMax(), r.max) << r.name;
    EXPECT_EQ(p->GetStepped(), r.stepped) << r.name;
    EXPECT_STREQ(p->GetLabel(), r.label) << r.name;
    EXPECT_STREQ(p->GetGroup(), "") << r.name;
    EXPECT_EQ(p->Unit(), 21) << r.name;
    // The three list parameters span 0 to 1 and report one step; the continuous ones report none.
    EXPECT_EQ(p->GetStepCount(), r.stepped ? 1 : 0) << r.name;
  }
}

TEST(Parameters, DisplayTextsAtDefaultsAndAtOne) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  EXPECT_EQ(Display(*plug.GetParam(kWidth)), "100 %");
  EXPECT_EQ(Display(*plug.GetParam(kSpeed)), "0.50");
  EXPECT_EQ(Display(*plug.GetParam(kFrequency)), "90 Hz");
  EXPECT_EQ(Display(*plug.GetParam(kGainTrim)), "0.0 dB");
  EXPECT_EQ(Display(*plug.GetParam(kCorrelationLimiter)), "Off");
  // Bypass's entry 0 reads "On" and entry 1 "Bypassed", so 0 means the effect is running.
  EXPECT_EQ(Display(*plug.GetParam(kBypass)), "On");
  EXPECT_EQ(Display(*plug.GetParam(kBassMono)), "Off");
  plug.GetParam(kCorrelationLimiter)->Set(1);
  plug.GetParam(kBypass)->Set(1);
  plug.GetParam(kBassMono)->Set(1);
  EXPECT_EQ(Display(*plug.GetParam(kCorrelationLimiter)), "WidthLimit");
  EXPECT_EQ(Display(*plug.GetParam(kBypass)), "Bypassed");
  EXPECT_EQ(Display(*plug.GetParam(kBassMono)), "BassMono");
  plug.GetParam(kGainTrim)->Set(-0.04);
  // -0.04 shown with one decimal would be "-0.0"; the text drops the sign of a value that rounds
  // to zero.
  EXPECT_EQ(Display(*plug.GetParam(kGainTrim)), "0.0 dB") << "a value that rounds to zero has no minus sign";
  plug.GetParam(kGainTrim)->Set(-2.25);
  // -2.25 shown with one decimal could round to -2.2 or -2.3; rounding away from zero gives -2.3.
  EXPECT_EQ(Display(*plug.GetParam(kGainTrim)), "-2.3 dB") << "a half goes away from zero";
  plug.GetParam(kSpeed)->Set(0.333);
  EXPECT_EQ(Display(*plug.GetParam(kSpeed)), "0.33");
}

TEST(Parameters, FrequencyIsExponentialOverItsRange) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  const iplug::IParam* f = plug.GetParam(kFrequency);
  EXPECT_DOUBLE_EQ(f->FromNormalized(0.0), 30.0);
  EXPECT_DOUBLE_EQ(f->FromNormalized(1.0), 300.0);
  // The map is 30 * 10^x because 300 / 30 = 10, so x = 0.5 gives 30 * sqrt(10), about 94.87 Hz,
  // unrounded.
  EXPECT_NEAR(f->FromNormalized(0.5), 30.0 * std::sqrt(10.0), 1e-9) << "continuous values are not snapped";
  EXPECT_NEAR(f->GetDefault(true), std::log10(3.0), 1e-12);  // 90 Hz sits at x = log10(90/30) ~ 0.477
  // ToNormalized must undo FromNormalized to within 1e-12, or host automation would drift on every
  // round trip.
  EXPECT_NEAR(f->ToNormalized(f->FromNormalized(0.3)), 0.3, 1e-12);
  const iplug::IParam* w = plug.GetParam(kWidth);
  // Width maps linearly: 0.25 * 200 = 50.
  EXPECT_DOUBLE_EQ(w->FromNormalized(0.25), 50.0);
  // 0.3333 * 200 = 66.66 exactly, with no rounding to the step.
  EXPECT_DOUBLE_EQ(w->FromNormalized(0.3333), 66.66) << "Width keeps its exact value; its step only sets decimals";
}

TEST(Parameters, ValuesArriveClampedSnappedAndNeverNaN) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  iplug::IParam* width = plug.GetParam(kWidth);
  // 250 lies above the maximum and is clamped to 200.
  width->Set(250);
  EXPECT_EQ(width->Value(), 200);
  width->Set(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(width->Value(), 0);
  // The earlier value, 0 from the clamp above, is kept.
  width->Set(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(width->Value(), 0) << "NaN is refused, the value stays";
  width->SetNormalized(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(width->Value(), 0);
  iplug::IParam* bypass = plug.GetParam(kBypass);
  // A list value is rounded to the nearest entry: 0.7 becomes 1.
  bypass->Set(0.7);
  EXPECT_EQ(bypass->Value(), 1) << "lists hold whole values";
  // Normalised 0.4 on a 0 to 1 list rounds down to 0.
  bypass->SetNormalized(0.4);
  EXPECT_EQ(bypass->Value(), 0);
  // Infinity clamps to the top entry instead of being refused.
  bypass->Set(std::numeric_limits<double>::infinity());
  EXPECT_EQ(bypass->Value(), 1);
}

TEST(Parameters, TextEntryConvertsBackToValues) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  double v = 0;
  EXPECT_TRUE(plug.GetParam(kFrequency)->StringToValue("120", v));
  EXPECT_EQ(v, 120);
  // The " dB" label after the number is accepted.
  EXPECT_TRUE(plug.GetParam(kGainTrim)->StringToValue("-3.5 dB", v));
  EXPECT_EQ(v, -3.5);
  // For a list parameter, an entry's text converts back to its index.
  EXPECT_TRUE(plug.GetParam(kBypass)->StringToValue("Bypassed", v));
  EXPECT_EQ(v, 1);
  // Text that is not a number fails, and v is not checked after a failure.
  EXPECT_FALSE(plug.GetParam(kWidth)->StringToValue("wide", v));
}

TEST(State, DefaultsSerialiseAsFiftySixLittleEndianBytes) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  iplug::IByteChunk chunk;
  ASSERT_TRUE(plug.SerializeState(chunk));
  // 100.0, 0, 0, 0.5, 90.0, 0, 0 as IEEE doubles, least significant byte first.
  const uint8_t expected[56] = {
      0, 0, 0, 0, 0, 0, 0x59, 0x40,  // 100
      0, 0, 0, 0, 0, 0, 0, 0,        // 0
      0, 0, 0, 0, 0, 0, 0, 0,        // 0
      0, 0, 0, 0, 0, 0, 0xE0, 0x3F,  // 0.5
      0, 0, 0, 0, 0, 0x80, 0x56, 0x40,  // 90
      0, 0, 0, 0, 0, 0, 0, 0,        // 0
      0, 0, 0, 0, 0, 0, 0, 0,        // 0
  };
  // Seven parameters of 8 bytes each, in the same order as the table of the first test.
  ASSERT_EQ(chunk.Size(), 56);
  EXPECT_EQ(0, std::memcmp(chunk.GetData(), expected, 56));
}

TEST(State, RoundTripRestoresEveryParameterAndTheProcessing) {
  Spanwright2 source{iplug::InstanceInfo{}};
  SetParam(source, kWidth, 163);
  SetParam(source, kCorrelationLimiter, 1);
  SetParam(source, kSpeed, 0.87);
  SetParam(source, kFrequency, 211.5);
  SetParam(source, kBassMono, 1);
  SetParam(source, kGainTrim, -3.3);
  iplug::IByteChunk chunk;
  source.SerializeState(chunk);

  RecordingPlug target;
  // The return value is the read position after the state, here 0 + 56, meaning every byte was
  // read.
  EXPECT_EQ(target.UnserializeState(chunk, 0), 56);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(target.GetParam(i)->Value(), source.GetParam(i)->Value()) << i;
  // The processing hears of every parameter at once; the editor side at the next timer tick, on the main thread,
  // since a host may restore from any thread.
  const std::vector<std::pair<std::string, int>> changes = {{"change", 0}, {"change", 1}, {"change", 2},
                                                            {"change", 3}, {"change", 4}, {"change", 5},
                                                            {"change", 6}};
  // Right after the restore only the processing hooks have run, one per parameter in index order.
  EXPECT_EQ(target.calls, changes);
  // The first timer tick sends the editor hooks, again in index order.
  target.OnTimer();
  std::vector<std::pair<std::string, int>> expected = changes;
  for (int i = 0; i < 7; ++i) expected.emplace_back("ui", i);
  EXPECT_EQ(target.calls, expected);
  EXPECT_EQ(target.sources, std::vector<iplug::EParamSource>(7, iplug::kPresetRecall));
  // A second tick adds nothing: 7 processing hooks plus 7 editor hooks make 14.
  target.OnTimer();
  EXPECT_EQ(target.calls.size(), 14u) << "once per recall";
  // The core keeps width as a fraction: 163 % becomes 1.63.
  EXPECT_FLOAT_EQ(target.Core().mWidth, 1.63f);
  // A value of 1 for the limiter and bass-mono parameters sets the matching "disabled" flags in
  // the core.
  EXPECT_TRUE(target.Core().mLimiterDisabled);
  EXPECT_TRUE(target.Core().mBassMonoDisabled);
  EXPECT_FLOAT_EQ(target.Core().mGainTrim, -3.3f);
}

TEST(State, RestoreSnapsAndClampsWhatItReads) {
  iplug::IByteChunk chunk;
  const double values[7] = {500, 0.6, -2, 3, 10, 0.2, 7};
  for (double v : values) chunk.PutDouble(v);
  Spanwright2 plug{iplug::InstanceInfo{}};
  ASSERT_EQ(plug.UnserializeState(chunk, 0), 56);
  // Each value read is clamped or rounded as Set would: 500 → 200, 0.6 → 1, -2 → 0, speed 3 → 1,
  // 10 Hz → 30, 0.2 → 0, trim 7 → 5.
  const double expected[7] = {200, 1, 0, 1, 30, 0, 5};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(plug.GetParam(i)->Value(), expected[i]) << i;
}

TEST(State, ShortOrDamagedStateIsRefusedWhole) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<double> values;
    // The number of bytes cut from the end of the seven doubles, so a state can be short by less
    // than one value.
    int truncateBytes;
  };
  const Case cases[] = {
      {"empty", {}, 0},
      {"six values", {50, 1, 1, 0.1, 40, 1}, 0},
      {"one byte short", {50, 1, 1, 0.1, 40, 1, 2}, 1},
      {"NaN width", {nan, 1, 1, 0.1, 40, 1, 2}, 0},
      {"infinite trim", {50, 1, 1, 0.1, 40, 1, inf}, 0},
  };
  for (const Case& c : cases) {
    iplug::IByteChunk full, chunk;
    for (double v : c.values) full.PutDouble(v);
    // Copies the written doubles minus the truncated tail, so the chunk under test holds only the
    // damaged bytes.
    chunk.PutBytes(full.GetData(), full.Size() - c.truncateBytes);
    RecordingPlug plug;
    // -1 marks refusal. Because the bad value can be the first (NaN width) or the last (infinite
    // trim), with no hook calls and every default kept, all seven values are checked before any is
    // applied.
    EXPECT_EQ(plug.UnserializeState(chunk, 0), -1) << c.what;
    EXPECT_TRUE(plug.calls.empty()) << c.what;
    const double defaults[7] = {100, 0, 0, 0.5, 90, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(plug.GetParam(i)->Value(), defaults[i]) << c.what << " index " << i;
  }
}

TEST(State, PresetRecallRestoresTheDefaults) {
  RecordingPlug plug;
  SetParam(plug, kWidth, 10);
  SetParam(plug, kBypass, 1);
  // Cleared so that only the hooks of the recall itself are counted.
  plug.calls.clear();
  ASSERT_TRUE(plug.RestorePreset(0));
  EXPECT_EQ(plug.GetParam(kWidth)->Value(), 100);
  EXPECT_EQ(plug.GetParam(kBypass)->Value(), 0);
  // Recall calls the processing hook for each of the seven parameters at once, and the editor
  // hooks follow on the next tick, as with a restored state.
  EXPECT_EQ(plug.calls.size(), 7u);
  plug.OnTimer();
  EXPECT_EQ(plug.calls.size(), 14u);
  // There is only preset 0, so index 1 is refused.
  EXPECT_FALSE(plug.RestorePreset(1));
}
