// Every entry a host calls on the loaded AAX module returns a result even when memory runs out inside it: no
// exception crosses into the host. The test host replaces the global allocation functions, which the loaded
// module binds to as well, and makes them fail for the duration of one call. One thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "HostPixman.h"
#include "LoadedModule.h"
#include "WatchedAllocation.h"

using aaxtest::kHostPixmanVersion;
using aaxtest::LoadedInstance;
using aaxtest::LoadedModule;
using testsupport::EscapesWithoutMemory;

namespace {

constexpr AAX_CTypeID kStateChunkId = AAX_FourCC('I', 'P', 's', 't');

class AAXOutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(kHostPixmanVersion, 0);
    ASSERT_TRUE(module.Ready());
  }
  LoadedModule module;
};

TEST_F(AAXOutOfMemory, CreationFailsQuietly) {
  auto create = reinterpret_cast<AAX_CreateEffectParametersProc>(module.host.procs.at(0));
  AAX_IEffectParameters* made = reinterpret_cast<AAX_IEffectParameters*>(1);
  EXPECT_FALSE(EscapesWithoutMemory([&] { made = create(); }));
  EXPECT_EQ(made, nullptr) << "the allocation functions must reach into the module";
  auto createGUI = reinterpret_cast<AAX_CreateEffectGUIProc>(module.host.procs.at(1));
  AAX_IEffectGUI* gui = reinterpret_cast<AAX_IEffectGUI*>(1);
  EXPECT_FALSE(EscapesWithoutMemory([&] { gui = createGUI(); }));
  EXPECT_EQ(gui, nullptr);
}

TEST_F(AAXOutOfMemory, InitialisationReportsAnError) {
  LoadedInstance instance(module.host, 48000.0);
  AAX_Result result = 0;
  EXPECT_FALSE(EscapesWithoutMemory([&] { result = instance.params->Initialize(&instance.controller.controller); }));
  EXPECT_NE(result, 0);
}

// Each entry of an initialised instance, called while nothing can be allocated. Entries that need memory report
// an error and change nothing; the rest work as ever.
TEST_F(AAXOutOfMemory, NoEntryOfAnInstanceLetsTheFailureThrough) {
  LoadedInstance instance(module.host, 48000.0);
  ASSERT_EQ(instance.Initialize(), 0);
  AAX_IEffectParameters& params = *instance.params;
  std::vector<uint8_t> saved(56);
  AAX_SPlugInChunk savedChunk{0, 0, 56, saved.data()};
  ASSERT_EQ(params.GetChunk(kStateChunkId, &savedChunk), 0);

  AAX_Result result = 0;
  uint32_t size = 0;
  EXPECT_FALSE(EscapesWithoutMemory([&] { result = params.GetChunkSize(kStateChunkId, &size); }));
  EXPECT_TRUE(result != 0 || size == 56u);

  std::vector<uint8_t> bytes(56, 0xAB);
  AAX_SPlugInChunk chunk{0, 0, 56, bytes.data()};
  EXPECT_FALSE(EscapesWithoutMemory([&] { result = params.GetChunk(kStateChunkId, &chunk); }));
  EXPECT_TRUE(result != 0 || bytes == saved);

  std::vector<uint8_t> other(56, 0);
  AAX_SPlugInChunk restore{kStateChunkId, 1, 56, other.data()};
  EXPECT_FALSE(EscapesWithoutMemory([&] { result = params.SetChunk(kStateChunkId, &restore); }));
  std::vector<uint8_t> after(56);
  AAX_SPlugInChunk afterChunk{0, 0, 56, after.data()};
  ASSERT_EQ(params.GetChunk(kStateChunkId, &afterChunk), 0);
  EXPECT_TRUE(result != 0 || after == other);
  if (result != 0) {
    EXPECT_EQ(after, saved) << "a refused chunk changes nothing";
  }

  char text[64];
  EXPECT_FALSE(EscapesWithoutMemory([&] { params.GetParameterValueString("1", 0.25, text, sizeof text); }));
  EXPECT_FALSE(EscapesWithoutMemory([&] { params.GetParameterName("2", text, sizeof text); }));
  for (const char* id : {"1", "MasterBypassID"})
    EXPECT_FALSE(
        EscapesWithoutMemory([&] { params.UpdateParameterNormalizedValue(id, 0.75, AAX_eUpdateSource_Unspecified); }));
  EXPECT_FALSE(EscapesWithoutMemory([&] { params.TimerWakeup(); }));

  std::vector<float> inL(512, 0.25f), inR(512, -0.25f), outL, outR;
  outL.reserve(512);
  outR.reserve(512);
  EXPECT_FALSE(EscapesWithoutMemory([&] { instance.Render(inL, inR, outL, outR); }));
}

TEST_F(AAXOutOfMemory, TheEditorObjectsEntriesLetNothingThrough) {
  LoadedInstance instance(module.host, 48000.0);
  ASSERT_EQ(instance.Initialize(), 0);
  auto createGUI = reinterpret_cast<AAX_CreateEffectGUIProc>(module.host.procs.at(1));
  std::unique_ptr<AAX_IEffectGUI> gui(createGUI());
  ASSERT_NE(gui, nullptr);
  EXPECT_FALSE(EscapesWithoutMemory([&] { gui->Initialize(instance.params.get()); }));
  int32_t width = 0, height = 0;
  EXPECT_FALSE(EscapesWithoutMemory([&] { gui->GetViewSize(&width, &height); }));
  EXPECT_FALSE(EscapesWithoutMemory([&] { gui->ParameterUpdated("1"); }));
  EXPECT_FALSE(EscapesWithoutMemory([&] { gui->TimerWakeup(); }));
  EXPECT_FALSE(EscapesWithoutMemory([&] { gui->Uninitialize(); }));
}

}  // namespace
