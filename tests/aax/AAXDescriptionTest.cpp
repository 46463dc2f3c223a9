// The component set-up record, the stem formats, the component description it leads to at a recording host,
// the effect-name walk and the embedded resource table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AAXDescribe.h"
#include "AAX_Exception.h"
#include "AAX_HostCollection.h"
#include "AAX_Library.h"
#include "AAX_Resources.h"
#include "IPlugPaths.h"
#include "AAX_SIPlugComponentSetup.h"
#include "IPlugProcessor.h"
#include "RecordingHost.h"

using aaxtest::RecordingHost;

namespace {

// The value the fresh record holds in each of its four ID fields; the properties test expects it
// back as the value of property 13 when nothing set that ID.
constexpr uint32_t kNone = 0x6e6f6e65;           // "none"
// Compared as 32 bits throughout; widened with its sign it becomes 0xFFFFFFFFFF9C0000, the value
// expected when there is no configuration at all.
constexpr uint32_t kStemNone = 0xFF9C0000u;      // index -100, no channels

// One parsed channel I/O text.
struct Configs {
  // ParseChannelIOStr fills `list` with one IOConfig per configuration in the text, sets the four
  // maxima, and returns how many it parsed. For example, "2-2" gives count 1, maxIn 2, maxOut 2
  // and one bus each way.
  explicit Configs(const char* text) {
    count = iplug::IPlugProcessor::ParseChannelIOStr(text, list, maxIn, maxOut, maxInBuses, maxOutBuses);
  }
  // Empty(true) deletes the parsed configurations, so any reference taken through operator[] dies
  // with this object; the aux-stem test relies on that to show the setup record keeps names of its
  // own.
  ~Configs() { list.Empty(true); }
  // Returns the i-th parsed configuration; `i` must be below `count`.
  const iplug::IOConfig& operator[](int i) const { return *list.Get(i); }
  WDL_PtrList<iplug::IOConfig> list;
  int count = 0, maxIn = 0, maxOut = 0, maxInBuses = 0, maxOutBuses = 0;
};

// Describes one component at a recording host, with the host's services held for the call.
struct Describer {
  // Members are built in declaration order, so the host and its table exist before the collection
  // and the scoped services take them, and `desc` is created from a collection that already
  // exists.
  RecordingHost host;
  AAX_CHostCollection collection{&host.table};
  AAX::ScopedHostServices services{&host.table};
  AAX_IEffectDescriptor* desc = collection.CreateEffectDescriptor();

  // Clearing first drops the record of the effect descriptor's creation and any earlier
  // description, so `calls` starts with DescribeComponent's own NewComponentDescriptor, as the
  // MIDI-node test expects. Assertions are not cleared, so each test uses a fresh Describer.
  AAX_Result Describe(const AAX_SIPlugComponentSetup& setup) {
    host.calls.clear();
    host.properties.clear();
    return iplug::AAX_CIPlugParameters::DescribeComponent(desc, setup);
  }
  // Keeps the order in which the host holds the properties; the expected lists in the properties
  // test are not sorted, so that order is part of what is checked.
  std::vector<uint32_t> PropertyIDs() const {
    std::vector<uint32_t> ids;
    for (const auto& p : host.properties) ids.push_back(p.first);
    return ids;
  }
};

TEST(ComponentSetup, FreshRecordHoldsTheDefaults) {
  const AAX_SIPlugComponentSetup setup;
  EXPECT_FALSE(setup.mGlobalMIDINodeUsed);
  EXPECT_STREQ(setup.mGlobalMIDINodeName, "GlobalMIDI");
  EXPECT_EQ(setup.mGlobalMIDINodeMask, 0xffffu);
  EXPECT_FALSE(setup.mInputMIDINodeUsed);
  EXPECT_STREQ(setup.mInputMIDINodeName, "InputMIDI");
  EXPECT_EQ(setup.mInputMIDINodeMask, 0xffffu);
  EXPECT_EQ(setup.mNumAdditionalInputMIDINodes, 0);
  EXPECT_FALSE(setup.mOutputMIDINodeUsed);
  EXPECT_STREQ(setup.mOutputMIDINodeName, "OutputMIDI");
  EXPECT_EQ(setup.mOutputMIDINodeMask, 0xffffu);
  EXPECT_FALSE(setup.mTransportNodeUsed);
  EXPECT_EQ(setup.mNumMeters, 0);
  EXPECT_EQ(setup.mMeterIDs, nullptr);
  EXPECT_EQ(setup.mNumAuxOutputStems, 0);
  // Every one of the 32 aux slots starts with no name and format 1, the same format the main stems
  // start with.
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(setup.mAuxOutputStemNames[i], nullptr) << i;
    EXPECT_EQ(setup.mAuxOutputStemFormats[i], 1) << i;
  }
  // Confirms the array has exactly 32 slots, so the loop above covers all of them and the overflow
  // test below meets a limit of 32.
  EXPECT_EQ(sizeof setup.mAuxOutputStemFormats / sizeof setup.mAuxOutputStemFormats[0], 32u);
  EXPECT_EQ(static_cast<uint32_t>(setup.mHybridInputStemFormat), kStemNone);
  EXPECT_EQ(static_cast<uint32_t>(setup.mHybridOutputStemFormat), kStemNone);
  EXPECT_EQ(setup.mInputStemFormat, 1);
  EXPECT_EQ(setup.mOutputStemFormat, 1);
  EXPECT_FALSE(setup.mHostGeneratedGUI);
  EXPECT_TRUE(setup.mCanBypass);
  EXPECT_FALSE(setup.mSideChainInput);
  EXPECT_EQ(setup.mManufacturerID, kNone);
  EXPECT_EQ(setup.mProductID, kNone);
  EXPECT_EQ(setup.mNativePluginID, kNone);
  EXPECT_EQ(setup.mAudioSuitePluginID, kNone);
  EXPECT_TRUE(setup.mMultiMonoSupported);
  EXPECT_EQ(setup.mLatency, 0);
}

// A single configuration with one two-channel bus each way gives both main stems format 0x10002
// and no aux stems. The transport node is switched on; the input and output MIDI nodes stay unused
// but get a name and mask 1, while the global node keeps its defaults.
TEST(ComponentSetup, StereoConfigurationFillsTheRecord) {
  const Configs configs("2-2");
  ASSERT_EQ(configs.count, 1);
  EXPECT_EQ(configs.maxIn, 2);
  EXPECT_EQ(configs.maxOut, 2);
  EXPECT_EQ(configs.maxInBuses, 1);
  EXPECT_EQ(configs.maxOutBuses, 1);
  AAX_SIPlugComponentSetup setup;
  // The two IDs passed here come back as the native and AudioSuite plug-in IDs; 0 selects the
  // first configuration.
  ConfigureComponentSetup(0, configs[0], 0x49454631, 0x49454131, setup);
  EXPECT_EQ(setup.mInputStemFormat, 0x10002);
  EXPECT_EQ(setup.mOutputStemFormat, 0x10002);
  EXPECT_EQ(setup.mNumAuxOutputStems, 0);
  EXPECT_TRUE(setup.mTransportNodeUsed);
  EXPECT_FALSE(setup.mInputMIDINodeUsed);
  EXPECT_FALSE(setup.mOutputMIDINodeUsed);
  EXPECT_FALSE(setup.mGlobalMIDINodeUsed);
  EXPECT_STREQ(setup.mInputMIDINodeName, "Spanwright2 Midi");
  EXPECT_STREQ(setup.mOutputMIDINodeName, "Spanwright2 Midi");
  EXPECT_EQ(setup.mInputMIDINodeMask, 1u);
  EXPECT_EQ(setup.mOutputMIDINodeMask, 1u);
  EXPECT_STREQ(setup.mGlobalMIDINodeName, "GlobalMIDI");
  EXPECT_EQ(setup.mGlobalMIDINodeMask, 0xffffu);
  EXPECT_EQ(setup.mManufacturerID, 0x4f6d6272u);  // "Ombr"
  EXPECT_EQ(setup.mProductID, 0x61757774u);       // "auwt"
  EXPECT_EQ(setup.mNativePluginID, 0x49454631u);
  EXPECT_EQ(setup.mAudioSuitePluginID, 0x49454131u);
  EXPECT_TRUE(setup.mCanBypass);
  EXPECT_TRUE(setup.mMultiMonoSupported);
  EXPECT_FALSE(setup.mSideChainInput);
  EXPECT_FALSE(setup.mHostGeneratedGUI);
  EXPECT_EQ(setup.mLatency, 0);
  EXPECT_EQ(static_cast<uint32_t>(setup.mHybridInputStemFormat), kStemNone);
  EXPECT_EQ(static_cast<uint32_t>(setup.mHybridOutputStemFormat), kStemNone);
}

// Output channel count mapped to the expected 32-bit stem format. Counts with no format here (9,
// 11, 13, 0, negative, 64) give kStemNone.
TEST(ComponentSetup, StemFormatByChannelCount) {
  const struct {
    int channels;
    uint32_t format;
  } table[] = {
      {1, 0x1},      {2, 0x10002},  {3, 0x20003},  {4, 0x40004},  {5, 0x50005},    {6, 0x60006},
      {7, 0xB0007},  {8, 0xC0008},  {9, kStemNone}, {10, 0xD000A}, {11, kStemNone}, {12, 0x1A000C},
      {13, kStemNone}, {0, kStemNone}, {-1, kStemNone}, {64, kStemNone},
  };
  // Each row builds a configuration with a single output bus of that many channels and asks for
  // the format of output bus 0.
  for (const auto& row : table) {
    iplug::IOConfig config;
    config.mBusInfo[iplug::kOutput].push_back({iplug::kOutput, row.channels, ""});
    // The result is 64 bits wide. The expectation widens the row's format through int32_t, so
    // kStemNone, whose top bit is set, is expected as 0xFFFFFFFFFF9C0000, while positive formats
    // are unchanged.
    const unsigned long long wide = iplug::GetAPIBusTypeForChannelIOConfig(0, iplug::kOutput, 0, &config, nullptr);
    // The 32-bit format widened with its sign.
    EXPECT_EQ(wide, static_cast<unsigned long long>(static_cast<long long>(static_cast<int32_t>(row.format))))
        << row.channels;
  }
  // A bus that is not there has no channels.
  iplug::IOConfig empty;
  // Input bus 0 is absent from an empty configuration, so its format is kStemNone once cut back to
  // 32 bits.
  EXPECT_EQ(static_cast<uint32_t>(iplug::GetAPIBusTypeForChannelIOConfig(0, iplug::kInput, 0, &empty, nullptr)),
            kStemNone);
  // With no configuration at all the full 64-bit sign-widened value is checked.
  EXPECT_EQ(iplug::GetAPIBusTypeForChannelIOConfig(0, iplug::kInput, 0, nullptr, nullptr), 0xFFFFFFFFFF9C0000ull);
}

// "2-2.6.1" has one input bus and output buses of 2, 6 and 1 channels. Output buses after the
// first become aux stems in order, with formats from the channel-count table (6 gives 0x60006, 1
// gives 0x1) and names counted from 1.
TEST(ComponentSetup, ExtraOutputBusesBecomeNamedAuxStems) {
  Describer d;
  AAX_SIPlugComponentSetup setup;
  {
    const Configs configs("2-2.6.1");
    ConfigureComponentSetup(0, configs[0], 0x49454631, 0x49454131, setup);
  }  // the configuration is gone; the record's names must still be readable
  EXPECT_EQ(setup.mNumAuxOutputStems, 2);
  EXPECT_EQ(setup.mAuxOutputStemFormats[0], 0x60006);
  EXPECT_EQ(setup.mAuxOutputStemFormats[1], 0x1);
  EXPECT_STREQ(setup.mAuxOutputStemNames[0], "Output 2");
  EXPECT_STREQ(setup.mAuxOutputStemNames[1], "Output 3");
  // The slot after the last used stem stays unnamed.
  EXPECT_EQ(setup.mAuxOutputStemNames[2], nullptr);
  ASSERT_EQ(d.Describe(setup), 0);
  EXPECT_EQ(d.host.Count("AddAuxOutputStem"), 2);
  const int first = d.host.IndexOf("AddAuxOutputStem 0x60006 Output 2");
  ASSERT_GE(first, 0);
  // Stems are added one after another, in slot order.
  EXPECT_EQ(d.host.calls[first + 1], "AddAuxOutputStem 0x1 Output 3");
  EXPECT_EQ(d.host.calls[first - 1], "AddPrivateData 24 4 0");  // after the meter field
}

// "2-" has an input bus but no output bus, so only the output stem falls back to kStemNone.
TEST(ComponentSetup, MissingMainBusesHaveNoFormat) {
  const Configs configs("2-");
  AAX_SIPlugComponentSetup setup;
  ConfigureComponentSetup(0, configs[0], 1, 2, setup);
  EXPECT_EQ(setup.mInputStemFormat, 0x10002);
  EXPECT_EQ(static_cast<uint32_t>(setup.mOutputStemFormat), kStemNone);
  EXPECT_LT(setup.mNumAuxOutputStems, 1);
  Describer d;
  ASSERT_EQ(d.Describe(setup), 0);
  EXPECT_EQ(d.host.Count("AddAuxOutputStem"), 0);
  // A record whose main output has no stem is still described without any host assertion.
  EXPECT_TRUE(d.host.assertions.empty());
}

// Asking for 16 additional input MIDI nodes raises one host assertion against
// kMaxAdditionalMIDINodes, and only 15 are added, at fields 8 through 22, each with the default
// name and mask.
TEST(ComponentSetup, TooManyAdditionalMIDINodesAreReportedAndCut) {
  Describer d;
  AAX_SIPlugComponentSetup setup;
  setup.mNumAdditionalInputMIDINodes = 16;
  ASSERT_EQ(d.Describe(setup), 0);
  ASSERT_EQ(d.host.assertions.size(), 1u);
  EXPECT_EQ(d.host.assertions[0].expression, "setupInfo.mNumAdditionalInputMIDINodes <= kMaxAdditionalMIDINodes");
  for (int field = 8; field <= 22; ++field)
    EXPECT_GE(d.host.IndexOf("AddMIDINode " + std::to_string(field) + " 0 InputMIDI 0xffff"), 0) << field;
  // 15 nodes in all, and none at field 23, the one a 16th node would take.
  EXPECT_EQ(d.host.Count("AddMIDINode"), 15);
  EXPECT_EQ(d.host.Count("AddMIDINode 23"), 0);
}

// Thirty-five output buses give 34 aux stems against 32 slots. ConfigureComponentSetup keeps the
// full count of 34, and slot 31, the last, holds the 33rd bus.
TEST(ComponentSetup, TooManyOutputBusesAreReportedAndCutToTheRecord) {
  std::string text = "2-2";
  for (int i = 0; i < 34; ++i) text += ".2";  // 35 output buses: 34 aux stems for 32 slots
  const Configs configs(text.c_str());
  AAX_SIPlugComponentSetup setup;
  ConfigureComponentSetup(0, configs[0], 1, 2, setup);
  EXPECT_EQ(setup.mNumAuxOutputStems, 34);
  EXPECT_STREQ(setup.mAuxOutputStemNames[31], "Output 33");
  Describer d;
  // Describing raises one assertion against kMaxAuxOutputStems and adds only the 32 stems that
  // have slots; the last one added is the two-channel "Output 33".
  ASSERT_EQ(d.Describe(setup), 0);
  ASSERT_EQ(d.host.assertions.size(), 1u);
  EXPECT_EQ(d.host.assertions[0].expression, "setupInfo.mNumAuxOutputStems <= kMaxAuxOutputStems");
  EXPECT_EQ(d.host.Count("AddAuxOutputStem"), 32);
  EXPECT_GE(d.host.IndexOf("AddAuxOutputStem 0x10002 Output 33"), 0);
}

// Each case changes one field of a fresh record and expects the property IDs in the order they
// were added, plus a count of host assertions. A transport node inserts 306, an AudioSuite ID
// appends 14, a host editor puts 151 first, and two hybrid formats put 91 and 90 first. A single
// hybrid format adds nothing but one assertion; a side chain puts 116 first, and no multi-mono
// appends 304.
TEST(ComponentSetup, PropertiesFollowTheRecord) {
  struct Case {
    const char* what;
    void (*change)(AAX_SIPlugComponentSetup&);
    std::vector<uint32_t> ids;
    int assertions;
  };
  const Case cases[] = {
      {"defaults", [](AAX_SIPlugComponentSetup&) {}, {56, 51, 52, 60, 300, 11, 12, 13}, 0},
      {"transport", [](AAX_SIPlugComponentSetup& s) { s.mTransportNodeUsed = true; },
       {56, 51, 52, 60, 300, 306, 11, 12, 13}, 0},
      {"audiosuite", [](AAX_SIPlugComponentSetup& s) { s.mAudioSuitePluginID = 0x49454131; },
       {56, 51, 52, 60, 300, 11, 12, 13, 14}, 0},
      {"host editor", [](AAX_SIPlugComponentSetup& s) { s.mHostGeneratedGUI = true; },
       {151, 56, 51, 52, 60, 300, 11, 12, 13}, 0},
      {"hybrid", [](AAX_SIPlugComponentSetup& s) { s.mHybridInputStemFormat = s.mHybridOutputStemFormat = 0x10002; },
       {91, 90, 56, 51, 52, 60, 300, 11, 12, 13}, 0},
      {"half hybrid", [](AAX_SIPlugComponentSetup& s) { s.mHybridOutputStemFormat = 0x10002; },
       {56, 51, 52, 60, 300, 11, 12, 13}, 1},
      {"side chain", [](AAX_SIPlugComponentSetup& s) { s.mSideChainInput = true; },
       {116, 56, 51, 52, 60, 300, 11, 12, 13}, 0},
      {"no multi-mono", [](AAX_SIPlugComponentSetup& s) { s.mMultiMonoSupported = false; },
       {56, 51, 52, 60, 300, 11, 12, 13, 304}, 0},
  };
  // A new Describer for each case keeps assertions and properties from one case out of the next.
  for (const Case& c : cases) {
    Describer d;
    AAX_SIPlugComponentSetup setup;
    c.change(setup);
    ASSERT_EQ(d.Describe(setup), 0) << c.what;
    EXPECT_EQ(d.PropertyIDs(), c.ids) << c.what;
    EXPECT_EQ(static_cast<int>(d.host.assertions.size()), c.assertions) << c.what;
  }
  {
    // Property values are recorded in hex: bypass off gives 60 a value of 0, latency 64 gives 56
    // the value 0x40, and 13 keeps the untouched product ID.
    Describer d;
    AAX_SIPlugComponentSetup setup;
    setup.mCanBypass = false;
    setup.mMultiMonoSupported = false;
    setup.mLatency = 64;
    ASSERT_EQ(d.Describe(setup), 0);
    EXPECT_GE(d.host.IndexOf("AddProperty 60 0x0"), 0);
    EXPECT_GE(d.host.IndexOf("AddProperty 56 0x40"), 0);
    EXPECT_GE(d.host.IndexOf("AddProperty 304 0x0"), 0);
    EXPECT_GE(d.host.IndexOf("AddProperty 13 0x6e6f6e65"), 0);
  }
}

// With all three MIDI nodes, two meters, a side chain and one extra input node, the first six
// calls are fixed. The global, input and output nodes take fields 6, 4 and 5; private data goes to
// field 7; the extra node goes to field 8. The meters, side chain and second private data follow
// one another at fields 24, 26 and 23.
TEST(ComponentSetup, WantedNodesMetersAndSideChainTakeTheirFields) {
  Describer d;
  AAX_SIPlugComponentSetup setup;
  const AAX_CTypeID meters[2] = {0x4d657431, 0x4d657432};
  setup.mGlobalMIDINodeUsed = true;
  setup.mInputMIDINodeUsed = true;
  setup.mOutputMIDINodeUsed = true;
  setup.mNumMeters = 2;
  setup.mMeterIDs = meters;
  setup.mSideChainInput = true;
  setup.mNumAdditionalInputMIDINodes = 1;
  ASSERT_EQ(d.Describe(setup), 0);
  const std::vector<std::string> head(d.host.calls.begin(), d.host.calls.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::string>{"NewComponentDescriptor", "AddMIDINode 6 2 GlobalMIDI 0xffff",
                                            "AddMIDINode 4 0 InputMIDI 0xffff", "AddMIDINode 5 1 OutputMIDI 0xffff",
                                            "AddPrivateData 7 4 0", "AddMIDINode 8 0 InputMIDI 0xffff"}));
  const int meterAt = d.host.IndexOf("AddMeters 24 2 0x4d657431 0x4d657432");
  ASSERT_GE(meterAt, 0);
  EXPECT_EQ(d.host.calls[meterAt + 1], "AddSideChainIn 26");
  EXPECT_EQ(d.host.calls[meterAt + 2], "AddPrivateData 23 8 0");
}

// Any host step that returns an error makes DescribeComponent throw a ResultError carrying that
// code, with its name in the message and one trace line. Steps after the failed one, such as the
// private data at field 24, are never made.
TEST(ComponentSetup, RefusedStepsAreThrown) {
  {
    Describer d;
    d.host.failures["AddClock"] = -20009;
    try {
      d.Describe(AAX_SIPlugComponentSetup());
      FAIL() << "no exception";
    } catch (const AAX::Exception::ResultError& e) {
      EXPECT_EQ(e.Result(), -20009);
      EXPECT_STREQ(e.what(), "AAX_ERROR_UNIMPLEMENTED (-20009)");
    }
    EXPECT_EQ(d.host.traces, std::vector<std::string>{"AAX_CheckedResult - throwing AAX_ERROR_UNIMPLEMENTED (-20009)"});
    EXPECT_EQ(d.host.Count("AddPrivateData 24"), 0);
  }
  {
    // A host that gives no component descriptor, and a null effect descriptor, both end in the
    // same exception.
    Describer d;
    d.host.noComponentDescriptor = true;
    EXPECT_THROW(d.Describe(AAX_SIPlugComponentSetup()), AAX::Exception::ResultError);
  }
  EXPECT_THROW(iplug::AAX_CIPlugParameters::DescribeComponent(nullptr, AAX_SIPlugComponentSetup()),
               AAX::Exception::ResultError);
}

// The default list is two lines. AddEffectNames adds each line as both name and package title and
// stops at the first empty line, so a trailing newline adds nothing more, and a leading newline or
// an empty list adds nothing.
TEST(EffectNames, LinesUpToTheFirstEmptyOne) {
  EXPECT_STREQ(spanwright::EffectNameList(), "Spanwright2\nSpanwright2");
  const struct {
    const char* list;
    std::vector<std::string> calls;
  } cases[] = {
      {"A\nB", {"AddName A", "AddPackageTitle A", "AddName B", "AddPackageTitle B"}},
      {"A\n", {"AddName A", "AddPackageTitle A"}},
      {"A\n\nB", {"AddName A", "AddPackageTitle A"}},
      {"\nA", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    AAX_CHostCollection collection(&host.table);
    AAX_IEffectDescriptor* desc = collection.CreateEffectDescriptor();
    host.calls.clear();
    EXPECT_EQ(spanwright::AddEffectNames(c.list, desc, &collection), 0) << c.list;
    EXPECT_EQ(host.calls, c.calls) << c.list;
  }
  RecordingHost host;
  host.failures["AddName"] = -20001;
  host.failures["AddPackageTitle"] = -20004;
  AAX_CHostCollection collection(&host.table);
  // AddName is the first call, and its failure code is the result returned, not the later
  // AddPackageTitle code.
  EXPECT_EQ(spanwright::AddEffectNames("A\nB", collection.CreateEffectDescriptor(), &collection), -20001);
}

// The table has two entries, stored upper-case and in quotes. FindResourceNoCase matches type and
// unquoted name regardless of case, but not a quoted name. FindResource wants the stored quoted
// form exactly. An unknown module handle finds nothing.
TEST(Resources, FoundByNameWithoutRegardToCase) {
  void* module = AAX::ModuleHandle();
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(AAX::kNumModuleResources, 2);
  const AAX::ResourceEntry* image = AAX::FindResourceNoCase(module, "png", "Probe@2x.png");
  ASSERT_NE(image, nullptr);
  EXPECT_STREQ(image->type, "PNG");
  EXPECT_STREQ(image->name, "\"PROBE@2X.PNG\"");
  // The data is compared over its stated size.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image->data), image->size), "probe image\n");
  EXPECT_EQ(AAX::FindResourceNoCase(module, "PNG", "PROBE@2X.PNG"), image);
  EXPECT_EQ(AAX::FindResource(module, "PNG", "\"PROBE@2X.PNG\""), image);
  EXPECT_EQ(AAX::FindResource(module, "PNG", "\"probe@2x.png\""), nullptr);
  EXPECT_EQ(AAX::FindResourceNoCase(module, "TTF", "Probe@2x.png"), nullptr);
  EXPECT_EQ(AAX::FindResourceNoCase(module, "PNG", "Probe.png"), nullptr);
  EXPECT_EQ(AAX::FindResourceNoCase(module, "PNG", "\"PROBE@2X.PNG\""), nullptr);
  EXPECT_EQ(AAX::FindResourceNoCase(reinterpret_cast<void*>(16), "PNG", "Probe@2x.png"), nullptr);

  const AAX::ResourceEntry* font = AAX::FindResourceNoCase(module, "ttf", "probe-font.TTF");
  ASSERT_NE(font, nullptr);
  EXPECT_STREQ(font->name, "\"PROBE-FONT.TTF\"");

  // Enumeration matches the type regardless of case and passes the stored quoted names, here only
  // the font; returning true from the callback continues the walk.
  std::vector<std::string> names;
  EXPECT_TRUE(AAX::EnumerateResourceNames(module, "Ttf", [&](const char* name) {
    names.emplace_back(name);
    return true;
  }));
  EXPECT_EQ(names, std::vector<std::string>{"\"PROBE-FONT.TTF\""});
  // A null module enumerates nothing and reports false.
  EXPECT_FALSE(AAX::EnumerateResourceNames(nullptr, "PNG", [](const char*) { return true; }));
}

// LocateResource, given the module handle, finds the entry regardless of case and reports
// kWinBinary with the stored quoted name. That name then fetches the bytes through
// GetEmbeddedResource. The right name under the wrong type gives kNotFound.
TEST(Resources, TheEditorsLookupFindsTheTableUnderTheModuleHandle) {
  void* module = AAX::ModuleHandle();
  WDL_String located;
  EXPECT_EQ(iplug::LocateResource("probe@2X.png", "png", located, "", module, ""), iplug::kWinBinary);
  EXPECT_STREQ(located.Get(), "\"PROBE@2X.PNG\"");
  const unsigned char* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(iplug::GetEmbeddedResource(module, "PNG", located.Get(), data, size));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "probe image\n");
  EXPECT_EQ(iplug::LocateResource("Probe-Font.ttf", "ttf", located, "", module, ""), iplug::kWinBinary);
  EXPECT_EQ(iplug::LocateResource("Probe@2x.png", "ttf", located, "", module, ""), iplug::kNotFound);
}

}  // namespace
