// The processor side as a host drives it: set-up and its refusals, latency reports, parameter changes
// delivered with blocks, the host's own bypass, both sample sizes, long blocks and missing buffers.
// The test thread plays both the host's main thread and its audio thread, never at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "PluginFixture.h"

using namespace testhost;

namespace {

// The restart flag that the latency test expects the component handler to record once for each
// latency change.
constexpr int32_t kLatencyChanged = 8;

class ProcessorTest : public BundleTest {
 protected:
  // Each call makes an independent instance of the plug-in class, so tests that compare two
  // instances start both from the same state. The unique_ptr tears the instance down when the test
  // ends.
  std::unique_ptr<Instance> Make() { return std::make_unique<Instance>(factory, kClassId); }
};

// Fills a buffer with reproducible noise: a given seed gives the same sequence on every run, so
// two buffers filled with equal seeds match sample for sample. Values lie within ±gain, ±0.5 by
// default.
template <class T>
void FillNoise(std::vector<T>& v, unsigned seed, double gain = 0.5) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (T& x : v) x = static_cast<T>(gain * dist(rng));
}

// Latency doubles with the rate: 500 frames at 48 kHz and 1000 at 96 kHz. The host hears of each
// change through exactly one restart request.
TEST_F(ProcessorTest, LatencyFollowsTheRateWithOneRestartPerChange) {
  auto plug = Make();
  RecordingHandler handler;
  plug->controller->setComponentHandler(&handler);
  EXPECT_EQ(0u, plug->processor->getLatencySamples()) << "nothing to report before processing is set up";

  ASSERT_EQ(kResultOk, plug->Setup(48000.0, 512));
  EXPECT_EQ(500u, plug->processor->getLatencySamples());
  // Clears whatever the first set-up reported, so the count below covers only the change from 48
  // kHz to 96 kHz.
  handler.restarts.clear();

  ASSERT_EQ(kResultOk, plug->Setup(96000.0, 512));
  EXPECT_EQ(1000u, plug->processor->getLatencySamples());
  ASSERT_EQ(1u, handler.restarts.size());
  EXPECT_EQ(kLatencyChanged, handler.restarts[0]);

  // A second set-up while started, at the same rate with a larger block, leaves the latency
  // unchanged, so the restart count must stay at one.
  plug->Start();
  ASSERT_EQ(kResultOk, plug->Setup(96000.0, 1024));
  // Switches processing and activation off by hand to leave the instance idle before the last
  // checks.
  plug->processor->setProcessing(0);
  plug->component->setActive(0);
  EXPECT_EQ(1u, handler.restarts.size()) << "nothing new to report at an unchanged rate";
  EXPECT_EQ(0u, plug->processor->getTailSamples());
}

// Latency steps at two rate thresholds, each checked one hertz either side: 88199 Hz gives 500
// frames and 88200 gives 1000; 176399 gives 1000 and 176400 gives 2000. Rates well below and above
// the steps show the value holds flat.
TEST_F(ProcessorTest, LatencyTableAcrossRates) {
  const struct {
    double rate;
    uint32_t latency;
  } cases[] = {{22050, 500}, {44100, 500}, {88199, 500}, {88200, 1000}, {96000, 1000},
               {176399, 1000}, {176400, 2000}, {192000, 2000}, {384000, 2000}};
  auto plug = Make();
  // One instance is set up again for each rate, so each case also checks that a later set-up
  // replaces the earlier latency.
  for (const auto& c : cases) {
    ASSERT_EQ(kResultOk, plug->Setup(c.rate, 256));
    EXPECT_EQ(c.latency, plug->processor->getLatencySamples()) << c.rate << " Hz";
  }
}

TEST_F(ProcessorTest, SetupRefusesUnusableSampleSizesAndRates) {
  auto plug = Make();
  ASSERT_EQ(kResultOk, plug->Setup(48000.0, 256));
  // Sample sizes 0 and 1 are the VST3 32-bit and 64-bit sizes. 2 is refused here, and 2 and -1 are
  // refused as Setup's third argument.
  EXPECT_EQ(kResultTrue, plug->processor->canProcessSampleSize(0));
  EXPECT_EQ(kResultTrue, plug->processor->canProcessSampleSize(1));
  EXPECT_EQ(kResultFalse, plug->processor->canProcessSampleSize(2));
  EXPECT_NE(kResultOk, plug->Setup(96000.0, 256, 2));
  EXPECT_NE(kResultOk, plug->Setup(96000.0, 256, -1));
  // Zero, negative, NaN and infinite rates must each be refused.
  for (double rate : {0.0, -96000.0, std::nan(""), HUGE_VAL}) EXPECT_NE(kResultOk, plug->Setup(rate, 256)) << rate;
  // The latency still matches the 48 kHz set-up, so none of the refused calls stored its rate.
  EXPECT_EQ(500u, plug->processor->getLatencySamples()) << "a refused set-up changes nothing";
  EXPECT_EQ(kResultOk, plug->Setup(96000.0, 256, 1));
  EXPECT_EQ(1000u, plug->processor->getLatencySamples());
}

TEST_F(ProcessorTest, BusesAreOneStereoInAndOneStereoOut) {
  auto plug = Make();
  // The first argument is the media type: one audio bus in each direction and no event buses
  // (media type 1).
  EXPECT_EQ(1, plug->component->getBusCount(0, 0));
  EXPECT_EQ(1, plug->component->getBusCount(0, 1));
  EXPECT_EQ(0, plug->component->getBusCount(1, 0));
  EXPECT_EQ(0, plug->component->getBusCount(1, 1));
  for (int32_t dir : {0, 1}) {
    BusInfo bus;
    ASSERT_EQ(kResultOk, plug->component->getBusInfo(0, dir, 0, bus));
    EXPECT_EQ(0, bus.mediaType);
    EXPECT_EQ(dir, bus.direction);
    EXPECT_EQ(2, bus.channelCount);
    EXPECT_EQ(0, bus.busType);
    // Bit 0 of the flags marks the bus as active by default; the name only has to be non-empty.
    EXPECT_EQ(1u, bus.flags & 1u) << "active by default";
    EXPECT_NE(0, bus.name[0]);
    EXPECT_NE(kResultOk, plug->component->getBusInfo(0, dir, 1, bus));
    uint64_t arr = 0;
    ASSERT_EQ(kResultTrue, plug->processor->getBusArrangement(dir, 0, arr));
    // Both buses report the stereo arrangement, the same value that setBusArrangements accepts
    // below.
    EXPECT_EQ(0x3u, arr);
  }
  uint64_t stereo = 0x3, mono = 0x80000;
  EXPECT_EQ(kResultTrue, plug->processor->setBusArrangements(&stereo, 1, &stereo, 1));
  // Only stereo on both sides is accepted; a mono request is refused rather than adapted.
  EXPECT_EQ(kResultFalse, plug->processor->setBusArrangements(&mono, 1, &mono, 1));
  TUID cid;
  EXPECT_NE(kResultOk, plug->component->getControllerClassId(cid)) << "no separate controller class";
}

// Mono output (width 0) has equal channels once the look-ahead has passed; the untouched width does not.
template <class T>
bool IsMono(const StereoBlock<T>& block, int from) {
  // Compares in double so that float and double blocks share the 1e-6 tolerance. The from argument
  // lets a caller skip frames still inside the look-ahead.
  for (size_t i = from; i < block.outL.size(); ++i)
    if (std::fabs(static_cast<double>(block.outL[i]) - static_cast<double>(block.outR[i])) > 1e-6) return false;
  return true;
}

// Only the value of each queue's last point counts, and it applies to the whole block rather than
// from its own offset.
TEST_F(ProcessorTest, TheLastPointOfEachQueueIsAppliedToTheBlock) {
  auto plug = Make();
  ASSERT_EQ(kResultOk, plug->Setup(48000.0, 1024));
  plug->Start();

  StereoBlock<float> block(1024);
  FillNoise(block.inL, 1);  // left only: anything but mono output shows a width above 0
  ParamChanges changes;
  changes.Add(0, {{0, 1.0}, {100, 0.4}, {900, 0.0}});  // Width 200 %, 80 %, then 0 %
  ASSERT_EQ(kResultOk, block.Process(plug->processor, &changes));
  // After the block, the controller's copy follows the value the processor took.
  EXPECT_NEAR(0.0, plug->controller->getParamNormalized(0), 1e-12);
  FillNoise(block.inL, 2);
  // This block's output is delayed by the 500-frame latency, so its first 500 frames are frames
  // 524 to 1023 of the previous block. Applying points at their offsets would have processed those
  // at 80 % width up to frame 899. Mono throughout shows width 0 held for the whole first block.
  ASSERT_EQ(kResultOk, block.Process(plug->processor));
  EXPECT_TRUE(IsMono(block, 0)) << "width 0 from the first block on";

  ParamChanges wide;
  // A last point at frame 1023 still sets the width for the entire block, to 0.5, which is 100 %
  // on the scale above. The block after it shows the change despite the look-ahead.
  wide.Add(0, {{0, 0.0}, {1023, 0.5}});
  ASSERT_EQ(kResultOk, block.Process(plug->processor, &wide));
  ASSERT_EQ(kResultOk, block.Process(plug->processor));
  EXPECT_FALSE(IsMono(block, 0));
}

TEST_F(ProcessorTest, ControllerEditsWaitForTheBlockThatDeliversThem) {
  auto plug = Make();
  ASSERT_EQ(kResultOk, plug->Setup(48000.0, 1024));
  plug->Start();
  // A value changed on the controller alone changes nothing the processor does; only a value
  // delivered in a block's queue counts.
  ASSERT_EQ(kResultOk, plug->controller->setParamNormalized(0, 0.0));  // Width 0 on the controller only
  StereoBlock<float> block(1024);
  FillNoise(block.inL, 3);
  // Two blocks, so that every output frame of the second comes from input processed after the
  // controller change.
  ASSERT_EQ(kResultOk, block.Process(plug->processor));
  ASSERT_EQ(kResultOk, block.Process(plug->processor));
  EXPECT_FALSE(IsMono(block, 0)) << "the processor has not been sent the change yet";
  ParamChanges changes;
  changes.Add(0, {{0, 0.0}});
  // The change arrives with this block. The next block's output, including the 500 delayed frames,
  // is then all at width 0.
  ASSERT_EQ(kResultOk, block.Process(plug->processor, &changes));
  ASSERT_EQ(kResultOk, block.Process(plug->processor));
  EXPECT_TRUE(IsMono(block, 0));
}

// A queue point on the preset parameter recalls the defaults on both sides. The controller's width
// returns to 0.5, and the following block is no longer mono although width 0 was set before.
TEST_F(ProcessorTest, ProgramChangeWithABlockRecallsTheDefault) {
  auto plug = Make();
  ASSERT_EQ(kResultOk, plug->Setup(48000.0, 1024));
  plug->Start();
  StereoBlock<float> block(1024);
  FillNoise(block.inL, 4);
  ParamChanges mono;
  mono.Add(0, {{0, 0.0}});
  ASSERT_EQ(kResultOk, block.Process(plug->processor, &mono));
  ParamChanges program;
  program.Add(kPresetId, {{0, 0.0}});
  ASSERT_EQ(kResultOk, block.Process(plug->processor, &program));
  EXPECT_NEAR(0.5, plug->controller->getParamNormalized(0), 1e-12);
  ASSERT_EQ(kResultOk, block.Process(plug->processor));
  EXPECT_FALSE(IsMono(block, 0));
}

// With the host's bypass on, the output is the input shifted by exactly the reported latency, bit
// for bit, so bypass keeps the timing of the processed path.
TEST_F(ProcessorTest, HostBypassPassesTheInputDelayedByTheLatency) {
  auto plug = Make();
  ASSERT_EQ(kResultOk, plug->Setup(48000.0, 256));
  plug->Start();
  const uint32_t latency = plug->processor->getLatencySamples();
  ASSERT_EQ(500u, latency);

  ParamChanges bypass;
  bypass.Add(kHostBypassId, {{0, 1.0}});
  // Six blocks of 256 make 1536 frames, so the delayed input spans several block boundaries.
  const int frames = 256, blocks = 6;
  std::vector<float> inL(frames * blocks), inR(frames * blocks), outL, outR;
  FillNoise(inL, 5);
  FillNoise(inR, 6);
  for (int b = 0; b < blocks; ++b) {
    StereoBlock<float> block(frames);
    std::copy(inL.begin() + b * frames, inL.begin() + (b + 1) * frames, block.inL.begin());
    std::copy(inR.begin() + b * frames, inR.begin() + (b + 1) * frames, block.inR.begin());
    // The bypass is sent with the first block only and must hold for the blocks that follow.
    ASSERT_EQ(kResultOk, block.Process(plug->processor, b == 0 ? &bypass : nullptr));
    outL.insert(outL.end(), block.outL.begin(), block.outL.end());
    outR.insert(outR.end(), block.outR.begin(), block.outR.end());
  }
  EXPECT_EQ(1.0, plug->controller->getParamNormalized(kHostBypassId));
  for (size_t i = 0; i < outL.size(); ++i) {
    // Output frame 500 must equal input frame 0, and the first 500 output frames must be zero.
    const float wantL = i < latency ? 0.0f : inL[i - latency];
    const float wantR = i < latency ? 0.0f : inR[i - latency];
    ASSERT_EQ(wantL, outL[i]) << "frame " << i;
    ASSERT_EQ(wantR, outR[i]) << "frame " << i;
  }
  // The flag is part of the saved state.
  EXPECT_EQ(1, plug->State()[56]);
}

// A 64-bit instance fed the same float-valued input and the same parameter changes must give
// exactly the single-precision output once cast to float.
TEST_F(ProcessorTest, SingleAndDoublePrecisionBlocksGiveTheSameOutput) {
  auto single = Make();
  auto twice = Make();
  ASSERT_EQ(kResultOk, single->Setup(44100.0, 512, 0));
  ASSERT_EQ(kResultOk, twice->Setup(44100.0, 512, 1));
  single->Start();
  twice->Start();
  ParamChanges changes;
  changes.Add(0, {{0, 0.8}});
  changes.Add(6, {{0, 0.3}});
  for (int b = 0; b < 4; ++b) {
    StereoBlock<float> a(512);
    StereoBlock<double> d(512);
    FillNoise(a.inL, 10 + b);
    FillNoise(a.inR, 20 + b, 0.2);
    // Copying the float input keeps both instances on identical sample values.
    std::copy(a.inL.begin(), a.inL.end(), d.inL.begin());
    std::copy(a.inR.begin(), a.inR.end(), d.inR.begin());
    ASSERT_EQ(kResultOk, a.Process(single->processor, b == 0 ? &changes : nullptr));
    ASSERT_EQ(kResultOk, d.Process(twice->processor, b == 0 ? &changes : nullptr));
    for (int i = 0; i < 512; ++i) {
      ASSERT_EQ(a.outL[i], static_cast<float>(d.outL[i])) << "block " << b << " frame " << i;
      ASSERT_EQ(a.outR[i], static_cast<float>(d.outR[i])) << "block " << b << " frame " << i;
    }
  }
}

// Blocks of 3000 frames exceed the 64-frame maximum one instance was set up with. Both instances
// must still give identical output at either sample size, with their state carried across all six
// blocks.
TEST_F(ProcessorTest, BlocksLongerThanAnnouncedAreProcessedWhole) {
  auto chunked = Make();
  auto whole = Make();
  ASSERT_EQ(kResultOk, chunked->Setup(48000.0, 64));
  ASSERT_EQ(kResultOk, whole->Setup(48000.0, 4096));
  chunked->Start();
  whole->Start();
  for (int sampleSize : {0, 1}) {
    for (int b = 0; b < 3; ++b) {
      if (sampleSize == 0) {
        StereoBlock<float> x(3000), y(3000);
        FillNoise(x.inL, 30 + b);
        FillNoise(x.inR, 40 + b);
        y.inL = x.inL;
        y.inR = x.inR;
        ASSERT_EQ(kResultOk, x.Process(chunked->processor));
        ASSERT_EQ(kResultOk, y.Process(whole->processor));
        ASSERT_EQ(x.outL, y.outL);
        ASSERT_EQ(x.outR, y.outR);
      } else {
        StereoBlock<double> x(3000), y(3000);
        FillNoise(x.inL, 50 + b);
        FillNoise(x.inR, 60 + b);
        y.inL = x.inL;
        y.inR = x.inR;
        ASSERT_EQ(kResultOk, x.Process(chunked->processor));
        ASSERT_EQ(kResultOk, y.Process(whole->processor));
        ASSERT_EQ(x.outL, y.outL);
        ASSERT_EQ(x.outR, y.outR);
      }
    }
  }
}

TEST_F(ProcessorTest, InPlaceBuffersGiveTheSameOutputAsSeparateOnes) {
  auto separate = Make();
  auto inPlace = Make();
  ASSERT_EQ(kResultOk, separate->Setup(48000.0, 512, 1));
  ASSERT_EQ(kResultOk, inPlace->Setup(48000.0, 512, 1));
  separate->Start();
  inPlace->Start();
  for (int b = 0; b < 3; ++b) {
    StereoBlock<double> x(512), y(512);
    FillNoise(x.inL, 70 + b);
    FillNoise(x.inR, 80 + b);
    y.inL = x.inL;
    y.inR = x.inR;
    // Output pointers aimed at the input buffers make the processor read and write the same
    // memory. Its result, left in the input vectors, must equal that of an instance with separate
    // buffers.
    y.outs[0] = y.inL.data();
    y.outs[1] = y.inR.data();
    ASSERT_EQ(kResultOk, x.Process(separate->processor));
    ASSERT_EQ(kResultOk, y.Process(inPlace->processor));
    ASSERT_EQ(x.outL, y.inL);
    ASSERT_EQ(x.outR, y.inR);
  }
}

TEST_F(ProcessorTest, MissingOrEmptyBuffersAreTolerated) {
  auto plug = Make();
  // Before any set-up, as some scanners do.
  StereoBlock<float> early(128);
  // A block processed before any set-up must still succeed.
  EXPECT_EQ(kResultOk, early.Process(plug->processor));

  ASSERT_EQ(kResultOk, plug->Setup(48000.0, 256));
  plug->Start();
  ProcessData flush{};
  flush.numSamples = 0;
  ParamChanges changes;
  changes.Add(0, {{0, 0.0}});
  flush.inputParameterChanges = &changes;
  // A call with zero frames and no buses still applies its parameter changes, as the controller's
  // value of 0 then shows.
  EXPECT_EQ(kResultOk, plug->processor->process(flush)) << "a flush call with no buses";
  EXPECT_NEAR(0.0, plug->controller->getParamNormalized(0), 1e-12);

  ProcessData noBuses{};
  noBuses.numSamples = 256;
  EXPECT_EQ(kResultOk, plug->processor->process(noBuses));

  StereoBlock<float> nullChannels(256);
  // One null input channel and one null output channel inside otherwise valid buses.
  nullChannels.ins[1] = nullptr;
  nullChannels.outs[0] = nullptr;
  EXPECT_EQ(kResultOk, nullChannels.Process(plug->processor));
  StereoBlock<double> nullArrays(256);
  // A bus whose channel array pointer is null, here in a 64-bit block.
  nullArrays.inBus.channelBuffers = nullptr;
  EXPECT_EQ(kResultOk, nullArrays.Process(plug->processor));
  StereoBlock<float> monoBus(256);
  // Buses that claim one channel instead of the declared stereo pair.
  monoBus.inBus.numChannels = 1;
  monoBus.outBus.numChannels = 1;
  EXPECT_EQ(kResultOk, monoBus.Process(plug->processor));

  // Queues without points or with values that are not numbers are ignored.
  ParamChanges odd;
  // An empty queue, a NaN point and a parameter id the plug-in does not have.
  odd.Add(0, {});
  odd.Add(3, {{0, std::nan("")}});
  odd.Add(12345, {{0, 1.0}});
  StereoBlock<float> block(256);
  EXPECT_EQ(kResultOk, block.Process(plug->processor, &odd));
  // The NaN point left parameter 3 at its default of 0.5.
  EXPECT_NEAR(0.5, plug->controller->getParamNormalized(3), 1e-12);
  // No non-finite sample may reach the output.
  for (float v : block.outL) ASSERT_TRUE(std::isfinite(v));
}

// Deactivating and activating again clears the look-ahead. The loud noise still held in it must
// not reach the next output, which must be exactly zero for silent input.
TEST_F(ProcessorTest, ReactivationStartsFromSilence) {
  auto plug = Make();
  ASSERT_EQ(kResultOk, plug->Setup(48000.0, 1024));
  plug->Start();
  for (int b = 0; b < 2; ++b) {
    StereoBlock<float> loud(1024);
    FillNoise(loud.inL, 90 + b, 0.9);
    FillNoise(loud.inR, 95 + b, 0.9);
    ASSERT_EQ(kResultOk, loud.Process(plug->processor));
  }
  // Still in the look-ahead: the next silent block would carry the last 500 frames of noise.
  plug->processor->setProcessing(0);
  plug->component->setActive(0);
  plug->component->setActive(1);
  plug->processor->setProcessing(1);
  StereoBlock<float> silent(1024);
  ASSERT_EQ(kResultOk, silent.Process(plug->processor));
  for (int i = 0; i < 1024; ++i) {
    ASSERT_EQ(0.0f, silent.outL[i]) << "frame " << i;
    ASSERT_EQ(0.0f, silent.outR[i]) << "frame " << i;
  }
}

TEST_F(ProcessorTest, HostsCallingOutOfOrderAreTolerated) {
  // Ardour's scanner switches processing off and deactivates without having set anything up.
  auto plug = Make();
  // Processing off and deactivation come before any set-up or activation, and each call must still
  // succeed.
  EXPECT_EQ(kResultOk, plug->processor->setProcessing(0));
  EXPECT_EQ(kResultOk, plug->component->setActive(0));
  EXPECT_EQ(kResultOk, plug->component->setActive(1));
  EXPECT_EQ(kResultOk, plug->component->setActive(0));
  EXPECT_EQ(kResultOk, plug->component->initialize(nullptr)) << "Ardour initialises once per role";
  // The I/O mode call is accepted at this point too.
  EXPECT_EQ(kResultOk, plug->component->setIoMode(0));
}

}  // namespace
