// What a freshly made instance hands the framework and shows a host: identity, configuration, presets.
#include <gtest/gtest.h>

#include "TestInstance.h"

using namespace spanwright;

// The version 0x10005 is the packed form of 1.0.5, which GetPluginVersionStr spells out.
TEST(Configuration, IdentityAndEditorAsTheHostSeesThem) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  EXPECT_STREQ(plug.GetPluginName(), "Spanwright2");
  EXPECT_STREQ(plug.GetProductName(), "Spanwright2");
  EXPECT_STREQ(plug.GetMfrName(), "Ombrelune");
  EXPECT_EQ(static_cast<uint32_t>(plug.GetUniqueID()), 0x61757774u);  // 'auwt'
  EXPECT_EQ(static_cast<uint32_t>(plug.GetMfrID()), 0x4F6D6272u);     // 'Ombr'
  EXPECT_EQ(plug.GetPluginVersion(false), 0x10005);
  std::string version;
  plug.GetPluginVersionStr(version);
  EXPECT_EQ(version, "1.0.5");
  EXPECT_STREQ(plug.GetBundleID(), "com.Ombrelune.vst3.Spanwright2");
  EXPECT_FALSE(plug.DoesStateChunks());
  EXPECT_FALSE(plug.DoesMIDIIn());
  EXPECT_FALSE(plug.DoesMIDIOut());
  EXPECT_FALSE(plug.DoesMPE());
  EXPECT_EQ(plug.GetPlugType(), 0);
  EXPECT_TRUE(plug.HasUI());
  EXPECT_FALSE(plug.GetHostResizeEnabled());
  EXPECT_EQ(plug.GetEditorWidth(), 600);
  EXPECT_EQ(plug.GetEditorHeight(), 290);
  EXPECT_EQ(plug.GetMinWidth(), 300);
  EXPECT_EQ(plug.GetMaxWidth(), 1200);
  EXPECT_EQ(plug.GetMinHeight(), 145);
  EXPECT_EQ(plug.GetMaxHeight(), 580);
  // The latency stays 0 until SetupProcessing sizes the look-ahead.
  EXPECT_EQ(plug.GetLatency(), 0) << "no latency until processing is set up";
}

TEST(Configuration, ChannelLayoutIsOneStereoBusEachWay) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  ASSERT_EQ(plug.NIOConfigs(), 1);
  const iplug::IOConfig* config = plug.GetIOConfig(0);
  EXPECT_EQ(config->NBuses(iplug::kInput), 1);
  EXPECT_EQ(config->NBuses(iplug::kOutput), 1);
  EXPECT_EQ(config->NChansOnBusSAFE(iplug::kInput, 0), 2);
  EXPECT_EQ(config->NChansOnBusSAFE(iplug::kOutput, 0), 2);
}

// Configs are separated by spaces and written as in-out; a dot splits a side into buses whose
// channel counts add up, so "2.2-2" has two input buses with four channels. The maxima are taken
// over all configs, and empty text gives no configs and zero maxima.
TEST(Configuration, ChannelIOTextParsing) {
  struct Case {
    const char* text;
    int configs, maxIn, maxOut, maxInBuses, maxOutBuses;
  };
  const Case cases[] = {
      {"2-2", 1, 2, 2, 1, 1},
      {"1-1 2-2", 2, 2, 2, 1, 1},
      {"2.2-2", 1, 4, 2, 2, 1},
      {"0-2 2-2.2.2", 2, 2, 6, 1, 3},
      {"", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    WDL_PtrList<iplug::IOConfig> list;
    int in = -1, out = -1, inBuses = -1, outBuses = -1;
    EXPECT_EQ(iplug::IPlugProcessor::ParseChannelIOStr(c.text, list, in, out, inBuses, outBuses), c.configs) << c.text;
    EXPECT_EQ(in, c.maxIn) << c.text;
    EXPECT_EQ(out, c.maxOut) << c.text;
    EXPECT_EQ(inBuses, c.maxInBuses) << c.text;
    EXPECT_EQ(outBuses, c.maxOutBuses) << c.text;
    // Empty(true) deletes the IOConfig objects the parser allocated for this case.
    list.Empty(true);
  }
}

TEST(Configuration, OneDefaultPresetHoldingTheDefaults) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  ASSERT_EQ(plug.NPresets(), 1);
  EXPECT_STREQ(plug.GetPresetName(0), "Default");
  const iplug::IPreset* preset = plug.GetPreset(0);
  ASSERT_TRUE(preset->mInitialized);
  // The chunk holds one double per parameter at 8-byte offsets: seven values, 56 bytes.
  ASSERT_EQ(preset->mChunk.Size(), 56);
  const double expected[7] = {100, 0, 0, 0.5, 90, 0, 0};
  for (int i = 0; i < 7; ++i) {
    double v = -1;
    preset->mChunk.GetDouble(v, i * 8);
    EXPECT_EQ(v, expected[i]) << "index " << i;
  }
}

// The width limits come out as 200 and 900 and the height limits as 50 and 400, with the smaller
// value of each pair as the minimum.
TEST(Configuration, EditorLimitsAreOrderedWhicheverWayTheyAreGiven) {
  const iplug::Config config(0, 0, "2-2", "p", "p", "m", 1, 2, 3, 0, false, false, false, false, 0, true, 100, 100,
                             900, 200, 400, 50, false, "");
  iplug::IPlugHeadless plug(iplug::InstanceInfo{}, config);
  EXPECT_EQ(plug.GetMinWidth(), 200);
  EXPECT_EQ(plug.GetMaxWidth(), 900);
  EXPECT_EQ(plug.GetMinHeight(), 50);
  EXPECT_EQ(plug.GetMaxHeight(), 400);
}
