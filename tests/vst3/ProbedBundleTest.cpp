// Instance creation under the module's construction lock, through a test copy of the bundle that carries a
// construction probe: concurrent requests never overlap, a failed construction is reported to the host and
// leaves the lock free, and a construction may ask for another on its own thread. The same copy stands in
// for the editor to check that its gestures reach the host. Several threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "TestHost.h"

using namespace testhost;

namespace {


class ProbedBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set = reinterpret_cast<void (*)(int, bool, bool)>(module.Symbol("SpanwrightProbeSet"));
    maxOverlap = reinterpret_cast<int (*)()>(module.Symbol("SpanwrightProbeMaxOverlap"));
    nested = reinterpret_cast<int (*)()>(module.Symbol("SpanwrightProbeNested"));
    ASSERT_TRUE(set && maxOverlap && nested);
    factory = module.getFactory();
  }
  void TearDown() override { factory->release(); }

  // Creates an instance on a thread of its own; a creation that never returns ends the test run.
  tresult CreateOnOtherThread(void** obj) {
    auto done = std::make_shared<std::promise<tresult>>();
    std::future<tresult> result = done->get_future();
    IPluginFactory* f = factory;
    std::thread([f, obj, done] { done->set_value(f->createInstance(kClassId.id(), Iids::IComponent.id(), obj)); })
        .detach();
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "creation blocked: the construction lock was not released";
      std::_Exit(1);
    }
    return result.get();
  }

  Module module{SPANWRIGHT_VST3_PROBE_BUNDLE};
  IPluginFactory* factory = nullptr;
  void (*set)(int, bool, bool) = nullptr;
  int (*maxOverlap)() = nullptr;
  int (*nested)() = nullptr;
};

TEST_F(ProbedBundleTest, ConstructionsRequestedFromTwoThreadsRunOneAfterTheOther) {
  set(150, false, false);
  void* a = nullptr;
  void* b = nullptr;
  tresult ra = kInternalError, rb = kInternalError;
  const auto start = std::chrono::steady_clock::now();
  std::thread first([&] { ra = factory->createInstance(kClassId.id(), Iids::IComponent.id(), &a); });
  std::thread second([&] { rb = factory->createInstance(kClassId.id(), Iids::IComponent.id(), &b); });
  first.join();
  second.join();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(kResultOk, ra);
  ASSERT_EQ(kResultOk, rb);
  EXPECT_EQ(1, maxOverlap());
  EXPECT_GE(elapsed, std::chrono::milliseconds(300));
  EXPECT_NE(a, b);
  static_cast<FUnknown*>(a)->release();
  static_cast<FUnknown*>(b)->release();
}

TEST_F(ProbedBundleTest, AFailedConstructionIsReportedAndLeavesTheLockFree) {
  set(0, true, false);
  void* obj = reinterpret_cast<void*>(0x1);
  const tresult failed = factory->createInstance(kClassId.id(), Iids::IComponent.id(), &obj);
  EXPECT_NE(kResultOk, failed);
  EXPECT_EQ(nullptr, obj);

  void* next = nullptr;
  ASSERT_EQ(kResultOk, CreateOnOtherThread(&next));
  ASSERT_NE(next, nullptr);
  static_cast<FUnknown*>(next)->release();
}

TEST_F(ProbedBundleTest, AConstructionMayAskForAnotherOnItsOwnThread) {
  set(0, false, true);
  void* obj = nullptr;
  ASSERT_EQ(kResultOk, CreateOnOtherThread(&obj));
  EXPECT_EQ(1, nested());
  static_cast<FUnknown*>(obj)->release();
}

TEST_F(ProbedBundleTest, AnEditorGestureReachesTheHostAndTheProcessingAtOnce) {
  auto gesture = reinterpret_cast<void (*)(void*, int, double)>(module.Symbol("SpanwrightProbeEditorGesture"));
  ASSERT_NE(gesture, nullptr);
  Instance plug(factory, kClassId);
  RecordingHandler handler;
  plug.controller->setComponentHandler(&handler);
  ASSERT_EQ(kResultOk, plug.Setup(48000.0, 1024));
  plug.Start();

  gesture(plug.component, 0, 0.0);  // Width to 0 %
  const std::vector<std::string> expected = {"begin 0", "perform 0 0.000000", "end 0"};
  EXPECT_EQ(expected, handler.edits);
  EXPECT_EQ(0.0, plug.controller->getParamNormalized(0));

  // The editor's edit changes the processing without waiting for the host to send it back.
  StereoBlock<float> block(1024);
  for (int i = 0; i < 1024; ++i) block.inL[i] = (i % 7) * 0.1f - 0.3f;
  ASSERT_EQ(kResultOk, block.Process(plug.processor));
  ASSERT_EQ(kResultOk, block.Process(plug.processor));
  for (int i = 0; i < 1024; ++i) ASSERT_NEAR(block.outL[i], block.outR[i], 1e-6) << "frame " << i;
}

}  // namespace
