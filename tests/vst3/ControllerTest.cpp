// The controller side as a host sees it: the parameter list, value conversion and text, the root unit with
// its program list, and the saved state with its refusals. Main thread only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "PluginFixture.h"

using namespace testhost;

namespace {

// These are the VST3 ParameterInfo flag bits, written out so that each row of the table below can
// be compared with a whole flag word at once.
constexpr int32_t kCanAutomate = 1, kIsList = 8, kIsProgramChange = 1 << 15, kIsBypass = 1 << 16;

// All 128 units are zeroed first, so the string ends in a zero even when the text runs to 127
// characters or more. Each byte becomes one char16, which gives the right text only for ASCII
// input such as "150".
void ToString128(const char* text, String128 out) {
  std::memset(out, 0, sizeof(String128));
  for (int i = 0; text[i] && i < 127; ++i) out[i] = static_cast<char16>(text[i]);
}

// Adds nothing to InstanceTest. The tests use the plug and factory set up there.
class ControllerTest : public InstanceTest {
 protected:
};

// One row of what getParameterInfo must report at an index. defaultNormalized is checked against
// both the info and the instance's current value.
struct ExpectedParam {
  uint32_t id;
  const char* title;
  const char* units;
  int32_t stepCount;
  double defaultNormalized;
  int32_t flags;
};

TEST_F(ControllerTest, ParameterListHoldsTheSevenThenHostBypassThenPreset) {
  // Frequency's default follows from its plain range of 30 x 10^x. For 90 Hz, x = log10(90 / 30) =
  // log10(3), about 0.477. Width's 0.5 is 100 of its 200.
  const ExpectedParam expected[] = {
      {0, "Width", "%", 0, 0.5, kCanAutomate},
      {1, "Correlation Limiter", "", 1, 0.0, kCanAutomate | kIsList},
      {2, "Bypass", "", 1, 0.0, kCanAutomate | kIsList},
      {3, "Speed", "", 0, 0.5, kCanAutomate},
      {4, "Frequency", "Hz", 0, std::log10(90.0 / 30.0), kCanAutomate},
      {5, "BassMono", "", 1, 0.0, kCanAutomate | kIsList},
      {6, "GainTrim", "dB", 0, 0.5, kCanAutomate},
      {kHostBypassId, "Bypass", "", 1, 0.0, kCanAutomate | kIsBypass},
      {kPresetId, "Preset", "", 0, 0.0, kCanAutomate | kIsList | kIsProgramChange},
  };
  ASSERT_EQ(9, plug->controller->getParameterCount());
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(expected[i].title);
    ParameterInfo info;
    // Filling with 0xAB means any field the plug-in leaves unwritten reads as garbage. Zeroed
    // memory would let unitId 0 or stepCount 0 pass by accident.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(kResultOk, plug->controller->getParameterInfo(i, info));
    EXPECT_EQ(expected[i].id, info.id);
    EXPECT_EQ(expected[i].title, Text(info.title));
    EXPECT_FALSE(Text(info.shortTitle).empty());
    EXPECT_EQ(expected[i].units, Text(info.units));
    EXPECT_EQ(expected[i].stepCount, info.stepCount);
    EXPECT_NEAR(expected[i].defaultNormalized, info.defaultNormalizedValue, 1e-12);
    EXPECT_EQ(0, info.unitId);
    EXPECT_EQ(expected[i].flags, info.flags);
    // A fresh instance has to sit at each default, read by id rather than by index.
    EXPECT_NEAR(expected[i].defaultNormalized, plug->controller->getParamNormalized(info.id), 1e-12);
  }
  ParameterInfo info;
  // Index 9 is one past the last parameter. Both it and a negative index must be refused.
  EXPECT_NE(kResultOk, plug->controller->getParameterInfo(9, info));
  EXPECT_NE(kResultOk, plug->controller->getParameterInfo(-1, info));
}

// Width is 200 x, Frequency 30 x 10^x, GainTrim -5 + 10 x, and Speed is x itself. Lists with one
// step have equal plain and normalized values. For example, Frequency at 0.5 is 30 x sqrt(10),
// about 94.868.
TEST_F(ControllerTest, NormalizedAndPlainFollowEachParametersShape) {
  struct Case {
    uint32_t id;
    double normalized, plain;
  } cases[] = {
      {0, 0.0, 0.0},   {0, 0.75, 150.0},       {0, 1.0, 200.0},  {4, 0.0, 30.0},  {4, 0.5, 30.0 * std::sqrt(10.0)},
      {4, 1.0, 300.0}, {6, 0.0, -5.0},         {6, 1.0, 5.0},    {3, 0.25, 0.25}, {1, 1.0, 1.0},
      {5, 0.0, 0.0},   {kHostBypassId, 1.0, 1.0}, {kPresetId, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " at " << c.normalized);
    EXPECT_NEAR(c.plain, plug->controller->normalizedParamToPlain(c.id, c.normalized), 1e-9);
    // The reverse mapping is checked from the same row, so each shape has to invert cleanly.
    EXPECT_NEAR(c.normalized, plug->controller->plainParamToNormalized(c.id, c.plain), 1e-9);
  }
  // The same value as in the table, spelled out as a decimal so a failure can be read at a glance.
  EXPECT_NEAR(94.868, plug->controller->normalizedParamToPlain(4, 0.5), 1e-3);
}

// Frequency at log10(3) must show "90". GainTrim at 0.75 is -5 + 7.5 = "2.5".
TEST_F(ControllerTest, ValuesShowAndParseThroughTheParameterText) {
  struct Case {
    uint32_t id;
    double normalized;
    const char* text;
  } cases[] = {
      {0, 0.5, "100"},        {3, 0.5, "0.50"},     {4, std::log10(3.0), "90"}, {6, 0.5, "0.0"},
      {6, 0.75, "2.5"},       {1, 0.0, "Off"},      {1, 1.0, "WidthLimit"},     {2, 0.0, "On"},
      {2, 1.0, "Bypassed"},   {5, 1.0, "BassMono"}, {kPresetId, 0.0, "Default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    String128 s;
    ASSERT_EQ(kResultOk, plug->controller->getParamStringByValue(c.id, c.normalized, s));
    EXPECT_EQ(c.text, Text(s));
    double back = -1.0;
    // Parsing the shown text must return the original position within 1e-9.
    ASSERT_EQ(kResultOk, plug->controller->getParamValueByString(c.id, s, back));
    EXPECT_NEAR(c.normalized, back, 1e-9);
  }
  String128 s;
  ToString128("150", s);
  double v = 0.0;
  // Text that was never shown also parses: "150" is 150 / 200 = 0.75.
  ASSERT_EQ(kResultOk, plug->controller->getParamValueByString(0, s, v));
  EXPECT_NEAR(0.75, v, 1e-12);
  ToString128("wide", s);
  // Text that is not a number is refused rather than read as zero.
  EXPECT_NE(kResultOk, plug->controller->getParamValueByString(0, s, v));
}

TEST_F(ControllerTest, RootUnitCarriesTheFactoryPresetList) {
  void* obj = nullptr;
  // IUnitInfo is asked of the component. queryInterface adds a reference, which the release at the
  // end gives back.
  ASSERT_EQ(kResultOk, plug->component->queryInterface(Iids::IUnitInfo.id(), &obj));
  auto* units = static_cast<IUnitInfo*>(obj);
  ASSERT_EQ(1, units->getUnitCount());
  UnitInfo unit;
  ASSERT_EQ(kResultOk, units->getUnitInfo(0, unit));
  EXPECT_EQ(0, unit.id);
  // A parent of -1 marks the root unit.
  EXPECT_EQ(-1, unit.parentUnitId);
  ASSERT_EQ(1, units->getProgramListCount());
  ProgramListInfo list;
  ASSERT_EQ(kResultOk, units->getProgramListInfo(0, list));
  EXPECT_EQ(unit.programListId, list.id);
  EXPECT_EQ("Factory Presets", Text(list.name));
  EXPECT_EQ(1, list.programCount);
  String128 name;
  ASSERT_EQ(kResultOk, units->getProgramName(list.id, 0, name));
  EXPECT_EQ("Default", Text(name));
  // The list holds one program, so index 1 is out of range.
  EXPECT_NE(kResultOk, units->getProgramName(list.id, 1, name));
  units->release();
}

TEST_F(ControllerTest, FreshStateIsTheSevenDefaultsThenTheHostBypassFlag) {
  const std::array<double, 7> defaults = {100.0, 0.0, 0.0, 0.5, 90.0, 0.0, 0.0};
  // The state is 60 bytes: the seven plain values as 8-byte doubles (56 bytes), then 4 bytes of
  // host bypass flag.
  EXPECT_EQ(StateBytes(defaults, 0), plug->State());
}

TEST_F(ControllerTest, StateRoundTripsThroughBothSides) {
  const std::array<double, 7> values = {150.0, 1.0, 0.0, 0.25, 200.0, 1.0, -2.5};
  MemoryStream in(StateBytes(values, 1));
  ASSERT_EQ(kResultOk, plug->component->setState(&in));
  EXPECT_EQ(StateBytes(values, 1), plug->State());
  // After the restore, Width 150 is normalized 150 / 200 = 0.75, and a flag of 1 sets the host
  // bypass parameter to 1.
  EXPECT_NEAR(0.75, plug->controller->getParamNormalized(0), 1e-12);
  EXPECT_EQ(1.0, plug->controller->getParamNormalized(kHostBypassId));

  // A second instance takes the same bytes through the controller side, as hosts sync a controller.
  Instance other(factory, kClassId);
  MemoryStream again(StateBytes(values, 1));
  // This instance receives the bytes only through setComponentState, yet must report the same
  // state.
  ASSERT_EQ(kResultOk, other.controller->setComponentState(&again));
  EXPECT_EQ(StateBytes(values, 1), other.State());
}

TEST_F(ControllerTest, StateIsReadFromTheStreamsCurrentPosition) {
  const std::array<double, 7> values = {20.0, 0.0, 1.0, 1.0, 30.0, 0.0, 5.0};
  std::vector<uint8_t> bytes = {'h', 'o', 's', 't'};
  const std::vector<uint8_t> state = StateBytes(values, 0);
  bytes.insert(bytes.end(), state.begin(), state.end());
  bytes.push_back('!');
  MemoryStream in(bytes);
  // Reading starts after the 4-byte "host" prefix. It must stop at 4 + 60 = 64, leaving the
  // trailing '!' unread.
  in.pos = 4;
  ASSERT_EQ(kResultOk, plug->component->setState(&in));
  EXPECT_EQ(64, in.pos) << "exactly the plug-in's 60 bytes are consumed";
  EXPECT_EQ(state, plug->State());

  MemoryStream out;
  out.bytes = {'x', 'y'};
  out.pos = 2;
  // Writing starts at position 2 after "xy": 2 + 60 = 62 bytes in all, with the prefix left
  // intact.
  ASSERT_EQ(kResultOk, plug->component->getState(&out));
  ASSERT_EQ(62u, out.bytes.size());
  EXPECT_EQ(state, std::vector<uint8_t>(out.bytes.begin() + 2, out.bytes.end()));
}

TEST_F(ControllerTest, ValuesOutOfRangeAreSnappedAndClampedOnRestore) {
  const std::array<double, 7> stored = {250.0, 0.6, -1.0, 0.123, 10.0, 7.0, -2.54};
  MemoryStream in(StateBytes(stored, 0));
  ASSERT_EQ(kResultOk, plug->component->setState(&in));
  // Lists snap to their items; continuous values keep their precision inside the range.
  const std::array<double, 7> expected = {200.0, 1.0, 0.0, 0.123, 30.0, 1.0, -2.54};
  const std::vector<uint8_t> got = plug->State();
  for (int i = 0; i < 7; ++i) {
    double v;
    // Parameter i is read back as the double at offset 8 i of the state.
    std::memcpy(&v, got.data() + 8 * i, 8);
    EXPECT_NEAR(expected[i], v, 1e-9) << "parameter " << i;
  }
}

TEST_F(ControllerTest, ShortOrDamagedStateIsRefusedAndChangesNothing) {
  const std::array<double, 7> values = {150.0, 1.0, 0.0, 0.25, 200.0, 1.0, -2.5};
  MemoryStream setup(StateBytes(values, 1));
  ASSERT_EQ(kResultOk, plug->component->setState(&setup));
  const std::vector<uint8_t> before = plug->State();

  const std::array<double, 7> other = {0.0, 0.0, 1.0, 1.0, 30.0, 0.0, 5.0};
  std::vector<uint8_t> shortState = StateBytes(other, 0);
  // 59 bytes is one short of a whole state, and 56 bytes holds the parameters without the bypass
  // flag. The NaN Speed and infinite Frequency are refused even though the length is right.
  shortState.resize(59);
  std::vector<uint8_t> paramsOnly = StateBytes(other, 0);
  paramsOnly.resize(56);
  const std::array<double, 7> nanValues = {0.0, 0.0, 1.0, std::nan(""), 30.0, 0.0, 5.0};
  const std::array<double, 7> infValues = {0.0, 0.0, 1.0, 1.0, INFINITY, 0.0, 5.0};
  const std::vector<std::vector<uint8_t>> refused = {{}, shortState, paramsOnly, StateBytes(nanValues, 0),
                                                     StateBytes(infValues, 0)};
  for (size_t k = 0; k < refused.size(); ++k) {
    SCOPED_TRACE(k);
    MemoryStream a(refused[k]);
    EXPECT_NE(kResultOk, plug->component->setState(&a));
    MemoryStream b(refused[k]);
    EXPECT_NE(kResultOk, plug->controller->setComponentState(&b));
    // Each refusal, on either side, has to leave the earlier state untouched.
    EXPECT_EQ(before, plug->State());
  }
  EXPECT_NE(kResultOk, plug->component->setState(nullptr));
}

TEST_F(ControllerTest, HostEditsReachTheControllerAndProgramChangeRecallsTheDefault) {
  RecordingHandler handler;
  ASSERT_EQ(kResultOk, plug->controller->setComponentHandler(&handler));
  // A count of 2 shows that the controller took one reference of its own.
  EXPECT_EQ(2u, handler.refs.load()) << "the handler is kept with a reference";

  ASSERT_EQ(kResultOk, plug->controller->setParamNormalized(0, 0.25));
  EXPECT_NEAR(0.25, plug->controller->getParamNormalized(0), 1e-12);
  ASSERT_EQ(kResultOk, plug->controller->setParamNormalized(kHostBypassId, 1.0));
  EXPECT_EQ(1.0, plug->controller->getParamNormalized(kHostBypassId));

  // Program 0 is "Default", so Width returns to 0.5, which is 100.
  ASSERT_EQ(kResultOk, plug->controller->setParamNormalized(kPresetId, 0.0));
  EXPECT_NEAR(0.5, plug->controller->getParamNormalized(0), 1e-12);
  // Nothing is sent back to the host from inside its own program change.
  EXPECT_TRUE(handler.restarts.empty());
  EXPECT_TRUE(handler.edits.empty());

  ASSERT_EQ(kResultOk, plug->controller->setComponentHandler(nullptr));
  // Clearing the handler has to release that reference, bringing the count back to 1.
  EXPECT_EQ(1u, handler.refs.load());
}

}  // namespace
