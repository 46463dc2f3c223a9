// The audio thread allocates nothing: the test host replaces the global allocation functions, which the
// loaded module binds to as well, and counts every allocation made while process() runs. A call that does
// allocate (saving the state) shows that the count reaches into the module. Main thread only.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "TestHost.h"
#include "WatchedAllocation.h"

using namespace testhost;
using testsupport::AllocationsDuring;

namespace {

TEST(RealtimeTest, ProcessAllocatesNothingWhateverTheBlockBrings) {
  Module module(SPANWRIGHT_VST3_BUNDLE);
  IPluginFactory* factory = module.getFactory();
  {
    Instance plug(factory, kClassId);
    ASSERT_EQ(kResultOk, plug.Setup(48000.0, 256));
    plug.Start();
    EXPECT_GT(AllocationsDuring([&] { plug.State(); }), 0) << "the count must see the module's allocations";

    StereoBlock<float> block32(256), longBlock(5000);
    StereoBlock<double> block64(256);
    block32.inL[3] = 0.5f;
    ParamChanges everything;
    for (uint32_t id = 0; id < 7; ++id) everything.Add(id, {{0, 0.2}, {128, 0.9}});
    everything.Add(65537, {{0, 0.0}});
    ParamChanges bypassOn, bypassOff;
    bypassOn.Add(65536, {{0, 1.0}});
    bypassOff.Add(65536, {{0, 0.0}});
    ProcessData flush{};

    EXPECT_EQ(0, AllocationsDuring([&] { block32.Process(plug.processor, &everything); }));
    EXPECT_EQ(0, AllocationsDuring([&] { block64.Process(plug.processor); }));
    EXPECT_EQ(0, AllocationsDuring([&] { longBlock.Process(plug.processor); }));
    EXPECT_EQ(0, AllocationsDuring([&] { block32.Process(plug.processor, &bypassOn); }));
    EXPECT_EQ(0, AllocationsDuring([&] { block64.Process(plug.processor); }));
    EXPECT_EQ(0, AllocationsDuring([&] { block32.Process(plug.processor, &bypassOff); }));
    EXPECT_EQ(0, AllocationsDuring([&] { plug.processor->process(flush); }));
  }
  factory->release();
}

}  // namespace
