// The open editor of the loaded AAX module after a recalled state chunk: the module registered with the
// recording host, one instance with its editor in a view container on a private Xvfb server, driven by the
// host's two wakeups (the effect's, which runs the framework timer, and the editor's, which draws). What the
// editor shows is read back from the server's pixels. The test thread plays the host's main thread; some
// recalls come from a thread of their own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostPixman.h"
#include "LoadedModule.h"
#include "PrivateXServer.h"
#include "RecordingHost.h"
// Xlib last: its macros (Bool, None, Status) would clash with the names above.
#include "RecallScenes.h"

using aaxtest::LittleEndianDoubles;
using aaxtest::LoadedModule;
using aaxtest::RecordingController;
using testsupport::Capture;
using testsupport::Eventually;
using testsupport::Frame;
using testsupport::Join;
using testsupport::kDefaults;
using testsupport::kRecalled;
using testsupport::RegionsThatDiffer;
using testsupport::Values;

namespace {

// The state chunk: the seven values as little-endian doubles.
std::vector<uint8_t> ChunkBytes(const Values& values) {
  return LittleEndianDoubles(std::vector<double>(values.begin(), values.end()));
}

class AAXRecallTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(module.Ready()) << dlerror();

    params.reset(reinterpret_cast<AAX_CreateEffectParametersProc>(module.host.procs.at(0))());
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->Initialize(&controller.controller), 0);
    ASSERT_EQ(params->GetChunkIDFromIndex(0, &chunkID), 0);
    gui.reset(reinterpret_cast<AAX_CreateEffectGUIProc>(module.host.procs.at(1))());
    ASSERT_NE(gui, nullptr);
    ASSERT_EQ(gui->Initialize(params.get()), 0);

    if (server.Name().empty()) GTEST_SKIP() << "Xvfb is not available";
    ASSERT_TRUE(testsupport::OpenParentWindow(server.Name(), display, parent));
    // What a freshly opened editor shows for each state: the reference for an editor that was open all along.
    SetChunk(kDefaults);
    Open();
    showsDefaults = Settled();
    Close();
    SetChunk(kRecalled);
    Open();
    showsRecalled = Settled();
    Close();
    ASSERT_EQ(RegionsThatDiffer(showsDefaults, showsRecalled).size(), 5u)
        << "every control but two switches tells the states apart";
  }
  void TearDown() override {
    if (gui) {
      gui->Uninitialize();
      gui.reset();
    }
    if (params) {
      params->Uninitialize();
      params.reset();
    }
    if (display) XCloseDisplay(display);
  }

  void SetChunk(const Values& values) {
    std::vector<uint8_t> bytes = ChunkBytes(values);
    AAX_SPlugInChunk chunk{chunkID, 1, static_cast<uint32_t>(bytes.size()), bytes.data()};
    ASSERT_EQ(params->SetChunk(chunkID, &chunk), 0);
  }
  void Open() {
    ASSERT_EQ(gui->SetViewContainer(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))), 0);
    const std::vector<Window> kids = testsupport::ChildWindows(display, parent);
    ASSERT_EQ(kids.size(), 1u);
    child = kids[0];
  }
  void Close() {
    ASSERT_EQ(gui->SetViewContainer(nullptr), 0);
    child = 0;
  }
  // One of each wakeup, in the order a host gives them.
  void Tick() {
    ASSERT_EQ(params->TimerWakeup(), 0);
    ASSERT_EQ(gui->TimerWakeup(), 0);
  }
  Frame Settled() {
    return testsupport::Settled(display, child, [this] { Tick(); });
  }
  // After one wakeup of each kind the window comes to show what a freshly opened editor shows (only the server's
  // delivery is waited for).
  void ExpectShownAfterOneTick(const Frame& expected) {
    testsupport::ExpectShownAfterOneTick(display, child, expected, [this] { Tick(); });
  }

  LoadedModule module;
  RecordingController controller{44100.0};
  std::unique_ptr<AAX_IEffectParameters> params;
  std::unique_ptr<AAX_IEffectGUI> gui;
  AAX_CTypeID chunkID = 0;
  testsupport::PrivateXServer server;
  Display* display = nullptr;
  Window parent = 0;
  Window child = 0;
  Frame showsDefaults, showsRecalled;
};

TEST_F(AAXRecallTest, EveryControlShowsTheRecalledChunkAtTheNextTick) {
  const testsupport::RecallCase<AAXRecallTest> cases[] = {
      {"chunk set on the main thread", kDefaults, [](AAXRecallTest& t) { t.SetChunk(kRecalled); }, showsRecalled},
      {"chunk set from another thread", kDefaults,
       [](AAXRecallTest& t) { std::thread([&t] { t.SetChunk(kRecalled); }).join(); }, showsRecalled},
      {"a chunk with the features on again ungreys Frequency", kRecalled,
       [](AAXRecallTest& t) { t.SetChunk(kDefaults); }, showsDefaults},
  };
  testsupport::ExpectEachRecallShownAfterOneTick(*this, cases, [this](const Values& values) { SetChunk(values); });
}

// Chunks set from another thread while the host's wakeups keep coming: the editor ends up showing the last one.
TEST_F(AAXRecallTest, ChunksFromAnotherThreadWhileTheEditorTicks) {
  SetChunk(kDefaults);
  Open();
  Settled();
  testsupport::RecallWhileTicking([this](const Values& values) { SetChunk(values); }, [this] { Tick(); });
  ExpectShownAfterOneTick(showsRecalled);
}

// A chunk set just before the container is taken back: the editor offered a container again shows it.
TEST_F(AAXRecallTest, ChunkJustBeforeTheContainerIsTakenBack) {
  SetChunk(kDefaults);
  Open();
  Settled();
  SetChunk(kRecalled);
  Close();  // before any wakeup
  Open();
  ExpectShownAfterOneTick(showsRecalled);
}

}  // namespace
