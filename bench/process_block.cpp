// ProcessBlock cost in ns per stereo frame at 48 kHz for blocks of 64, 512 and 4096 frames, on noise, on wide
// stereo that moves the limiter through both of its regimes, and on silence.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchSignals.h"
#include "Spanwright2Core.h"

namespace {

using namespace bench;


void ProcessBlockBench(benchmark::State& state) {
  const int blockFrames = static_cast<int>(state.range(0));
  const SignalData signal = MakeSignal(static_cast<Signal>(state.range(1)));
  auto core = std::make_unique<spanwright::Spanwright2Core>();
  core->Reset(48000.0);
  std::vector<double> outL(blockFrames), outR(blockFrames);
  // Warm up so the window and envelopes are in their steady state.
  int pos = 0;
  auto run = [&] {
    if (pos + blockFrames > kSignalFrames) pos = 0;
    double* in[2] = {const_cast<double*>(signal.left.data()) + pos, const_cast<double*>(signal.right.data()) + pos};
    double* out[2] = {outL.data(), outR.data()};
    core->ProcessBlock(in, out, blockFrames);
    pos += blockFrames;
  };
  for (int i = 0; i < 20000 / blockFrames + 1; ++i) run();
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(outL.data());
    benchmark::ClobberMemory();
  }
  // Seconds per stereo frame, shown with an SI prefix (n = ns).
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockFrames,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(ProcessBlockBench)
    ->ArgNames({"block", "signal"})
    ->ArgsProduct({{64, 512, 4096}, {kNoise, kWide, kSilence}});

BENCHMARK_MAIN();
