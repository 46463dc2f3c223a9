// The framework's AAX wrapper driven the way a host drives it, with a probe plug-in that records which hooks
// run, in which order and on which thread: effect initialisation, render growth, host updates, the timer, the
// editor's edits and a failing construction.
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "IPlugAAX.h"
#include "IPlugAAX_GUI.h"
#include "RecordingHost.h"

namespace {

// When set, the Probe constructor throws before setting up its parameters; it is cleared straight
// after use so later instances build normally.
std::atomic<bool> gFailConstruction{false};

// Two parameters and the single configuration "2-2"; the editor test expects the 400 by 200 view
// size given here.
iplug::Config ProbeConfig() {
  return iplug::Config(2, 1, "2-2", "Probe", "Probe", "Tester", 0x10000, 0x50726f62, 0x54657374, 0, false, false,
                       false, false, 0, true, 400, 200, 200, 800, 100, 400, false, "");
}

// The thread id as text, so the thread each hook ran on can be compared by value.
std::string ThreadName() {
  std::ostringstream s;
  s << std::this_thread::get_id();
  return s.str();
}

// Each hook appends its event and the current thread at the same index of `events` and `threads`,
// so tests can check order and thread together.
class Probe final : public iplug::IPlugAAX {
 public:
  explicit Probe(const iplug::InstanceInfo& info) : IPlugAAX(info, ProbeConfig()) {
    if (gFailConstruction) throw std::runtime_error("no probe today");
    GetParam(0)->InitDouble("Amount", 50, 0, 100, 1, "%");
    GetParam(1)->InitEnum("Mode", 0, 2, "", 0, "", "Soft", "Hard");
  }

  void OnParamChange(int paramIdx) override { Record("OnParamChange " + std::to_string(paramIdx)); }
  void OnParamChangeUI(int paramIdx, iplug::EParamSource source) override {
    Record("OnParamChangeUI " + std::to_string(paramIdx) + " " + std::to_string(source));
  }
  // Records rate and block size, then reports latency 77, which the initialisation test expects
  // the controller to receive once.
  void OnReset() override {
    Record("OnReset " + std::to_string(static_cast<int>(GetSampleRate())) + " " + std::to_string(GetBlockSize()));
    SetLatency(77);
  }
  // Records the call, then passes it on to the base class so the value still reaches the editor.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override {
    Record("SendParameterValueFromDelegate " + std::to_string(paramIdx) + " " + std::to_string(value) + " " +
           (normalized ? "normalised" : "plain"));
    IPlugAAX::SendParameterValueFromDelegate(paramIdx, value, normalized);
  }
  void OnActivate(bool active) override { Record(std::string("OnActivate ") + (active ? "1" : "0")); }
  // Doubles each sample, so the inputs of 0.25 and -0.5 come out as 0.5 and -1.0.
  void ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) override {
    Record("ProcessBlock " + std::to_string(nFrames));
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < nFrames; ++i) outputs[c][i] = 2.0 * inputs[c][i];
  }

  std::vector<std::string> events;
  std::vector<std::string> threads;

 private:
  void Record(const std::string& event) {
    events.push_back(event);
    threads.push_back(ThreadName());
  }
};

class AAXFramework : public ::testing::Test {
 protected:
  // CreateEffectParameters builds its instance through MakePlug, defined below, so the cast must
  // find a Probe. The render info points at the fixture's private data, whose plug pointer a test
  // must set before rendering reaches the probe.
  void SetUp() override {
    params.reset(iplug::IPlugAAX::CreateEffectParameters());
    ASSERT_NE(params, nullptr);
    probe = dynamic_cast<Probe*>(params.get());
    ASSERT_NE(probe, nullptr);
    renderInfo.mPrivateData = &privateData;
  }

  // The channel pointer arrays and the frame count live only for this call; StaticRenderAudio gets
  // a single context covering them.
  void Render(int nFrames) {
    inL.assign(nFrames, 0.25f);
    inR.assign(nFrames, -0.5f);
    outL.assign(nFrames, 0.0f);
    outR.assign(nFrames, 0.0f);
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    numSamples = nFrames;
    renderInfo.mAudioInputs = inputs;
    renderInfo.mAudioOutputs = outputs;
    renderInfo.mNumSamples = &numSamples;
    void* contexts[1] = {&renderInfo};
    iplug::AAX_CIPlugParameters::StaticRenderAudio(contexts, contexts + 1);
  }

  // The controller reports 48000 as the host's sample rate.
  aaxtest::RecordingController controller{48000.0};
  std::unique_ptr<AAX_IEffectParameters> params;
  Probe* probe = nullptr;
  iplug::AAX_SIPlugPrivateData privateData{};
  iplug::AAX_SIPlugRenderInfo renderInfo{};
  int32_t numSamples = 0;
  std::vector<float> inL, inR, outL, outR;
};

}  // namespace

// The factory the framework calls for each new instance.
iplug::IPlugAAX* iplug::MakePlug(const iplug::InstanceInfo& info) { return new Probe(info); }

namespace {

// No hook runs and no parameter is registered until Initialize. Then OnReset runs once with the
// host's rate and block size 0, the latency it sets reaches the controller, and three parameters
// are registered.
TEST_F(AAXFramework, InitialisationResetsWithTheHostRateAndNothingElse) {
  EXPECT_TRUE(probe->events.empty());
  int32_t count = -1;
  ASSERT_EQ(params->GetNumberOfParameters(&count), 0);
  EXPECT_EQ(count, 0);  // nothing registered before initialisation
  ASSERT_EQ(params->Initialize(&controller.controller), 0);
  EXPECT_EQ(probe->events, std::vector<std::string>{"OnReset 48000 0"});
  EXPECT_EQ(controller.latencies, std::vector<int32_t>{77});
  EXPECT_EQ(probe->GetLatency(), 77);
  ASSERT_EQ(params->GetNumberOfParameters(&count), 0);
  EXPECT_EQ(count, 3);
}

// The private-data field receives the instance pointer; the meters field is zeroed; a private-data
// slot of 4 bytes, smaller than a pointer, is refused.
TEST_F(AAXFramework, PrivateDataNamesTheInstance) {
  void* slot = nullptr;
  ASSERT_EQ(params->ResetFieldData(iplug::kAAXField_PrivateData, &slot, sizeof slot), 0);
  EXPECT_EQ(slot, static_cast<iplug::AAX_CIPlugParameters*>(probe));
  uint32_t placeholder = 0xdeadbeef;
  ASSERT_EQ(params->ResetFieldData(iplug::kAAXField_Meters, &placeholder, sizeof placeholder), 0);
  EXPECT_EQ(placeholder, 0u);
  EXPECT_NE(params->ResetFieldData(iplug::kAAXField_PrivateData, &placeholder, sizeof placeholder), 0);
}

// OnReset runs only before a block longer than any seen before. Blocks beyond the 512-frame
// scratch are processed in parts: 5000 is nine parts of 512 plus 392, and 1000 is 512 plus 488
// with no reset. A 0-frame block still calls ProcessBlock. The block size stays at the largest,
// 5000, and OnActivate never runs.
TEST_F(AAXFramework, RenderResetsBeforeEveryLongerBlockThanBefore) {
  ASSERT_EQ(params->Initialize(&controller.controller), 0);
  privateData.mPlug = probe;
  probe->events.clear();
  struct Step {
    int frames;
    std::vector<std::string> events;
  };
  const Step steps[] = {
      {64, {"OnReset 48000 64", "ProcessBlock 64"}},
      {64, {"ProcessBlock 64"}},
      {16, {"ProcessBlock 16"}},
      {65, {"OnReset 48000 65", "ProcessBlock 65"}},
      // Longer than the scratch made at construction (512 frames): taken in parts, nothing allocated.
      {5000, {"OnReset 48000 5000", "ProcessBlock 512", "ProcessBlock 512", "ProcessBlock 512", "ProcessBlock 512",
              "ProcessBlock 512", "ProcessBlock 512", "ProcessBlock 512", "ProcessBlock 512", "ProcessBlock 512",
              "ProcessBlock 392"}},
      {1000, {"ProcessBlock 512", "ProcessBlock 488"}},
      {0, {"ProcessBlock 0"}},
  };
  for (const Step& step : steps) {
    probe->events.clear();
    Render(step.frames);
    EXPECT_EQ(probe->events, step.events) << step.frames;
  }
  Render(8);
  EXPECT_EQ(outL[7], 0.5f);
  EXPECT_EQ(outR[7], -1.0f);
  EXPECT_EQ(probe->GetBlockSize(), 5000);
  for (const std::string& event : probe->events) EXPECT_EQ(event.find("OnActivate"), std::string::npos);
}

// A host update on another thread runs OnParamChange on that thread; 0.25 of the 0 to 100 range
// gives 25. The next timer tick passes the plain value to the editor on the calling thread, once
// per change, and a second tick has nothing new. Bypass is set without any hook.
TEST_F(AAXFramework, HostUpdateRunsOnTheCallingThreadAndReachesTheEditorAtTheNextTick) {
  ASSERT_EQ(params->Initialize(&controller.controller), 0);
  probe->events.clear();
  probe->threads.clear();
  std::string updateThread;
  std::thread host([&] {
    updateThread = ThreadName();
    EXPECT_EQ(params->UpdateParameterNormalizedValue("1", 0.25, AAX_eUpdateSource_Parameter), 0);
  });
  host.join();
  ASSERT_EQ(probe->events, std::vector<std::string>{"OnParamChange 0"});
  EXPECT_EQ(probe->threads[0], updateThread);
  EXPECT_EQ(probe->GetParam(0)->Value(), 25.0);

  // At the next tick the value goes to the editor's controls, on the main thread.
  ASSERT_EQ(params->TimerWakeup(), 0);
  ASSERT_GE(probe->events.size(), 2u);
  ASSERT_GE(probe->events.size(), 3u);
  EXPECT_EQ(probe->events[1], "SendParameterValueFromDelegate 0 25.000000 plain");
  EXPECT_EQ(probe->events[2], "OnParamChangeUI 0 4");
  EXPECT_EQ(std::count(probe->events.begin(), probe->events.end(), "OnParamChangeUI 0 4"), 1);  // once per change
  EXPECT_EQ(probe->threads[1], ThreadName());
  EXPECT_EQ(probe->threads[2], ThreadName());
  const size_t afterTick = probe->events.size();
  ASSERT_EQ(params->TimerWakeup(), 0);
  EXPECT_EQ(probe->events.size(), afterTick);  // nothing new to pass on

  // The host's bypass reaches no hook.
  ASSERT_EQ(params->UpdateParameterNormalizedValue("MasterBypassID", 1.0, AAX_eUpdateSource_Parameter), 0);
  EXPECT_TRUE(probe->GetBypassed());
  ASSERT_EQ(params->TimerWakeup(), 0);
  EXPECT_EQ(probe->events.size(), afterTick);
}

// An editor gesture on parameter index 1 reaches the host as touch, set and release on ID "2"; the
// normalised 1.0 selects the second enum entry.
TEST_F(AAXFramework, EditorEditsGoToTheHostsAutomation) {
  ASSERT_EQ(params->Initialize(&controller.controller), 0);
  probe->BeginInformHostOfParamChangeFromUI(1);
  probe->SendParameterValueFromUI(1, 1.0);
  probe->EndInformHostOfParamChangeFromUI(1);
  EXPECT_EQ(controller.automation, (std::vector<std::string>{"Touch 2", "Set 2 1.000000", "Release 2"}));
  EXPECT_EQ(probe->GetParam(1)->Int(), 1);
}

// An exception in the constructor comes back as a null instance, not a thrown one.
TEST_F(AAXFramework, FailedConstructionGivesNoInstance) {
  gFailConstruction = true;
  AAX_IEffectParameters* none = iplug::IPlugAAX::CreateEffectParameters();
  gFailConstruction = false;
  EXPECT_EQ(none, nullptr);
}

// Before it is bound to an instance the editor reports a zero size. Once initialised with the
// parameters it returns the probe and the configured 400 by 200, and it accepts a parent container
// and then a null one.
TEST_F(AAXFramework, EditorObjectKnowsItsInstance) {
  ASSERT_EQ(params->Initialize(&controller.controller), 0);
  std::unique_ptr<AAX_IEffectGUI> gui(iplug::AAX_CEffectGUI_IPLUG::CreateEffectGUI());
  ASSERT_NE(gui, nullptr);
  int32_t width = -1, height = -1;
  ASSERT_EQ(gui->GetViewSize(&width, &height), 0);
  EXPECT_EQ(width, 0);  // no instance yet
  ASSERT_EQ(gui->Initialize(params.get()), 0);
  EXPECT_EQ(static_cast<iplug::AAX_CEffectGUI_IPLUG*>(gui.get())->GetPlug(), probe);
  ASSERT_EQ(gui->GetViewSize(&width, &height), 0);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 200);
  int parent = 0;
  EXPECT_EQ(gui->SetViewContainer(&parent), 0);
  EXPECT_EQ(gui->SetViewContainer(nullptr), 0);
  EXPECT_EQ(gui->Uninitialize(), 0);
}

}  // namespace
