// The shipped ProcessBlock against the straightforward per-sample loop, side by side in one run: 48 kHz,
// blocks of 64, 512 and 4096 frames, on noise and on wide stereo. Each iteration runs the same
// stretch of signal through both paths, one after the other, on two cores set up alike; the counters
// give ns per stereo frame of each and their ratio (shipped / per-sample).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BenchSignals.h"
#include "ReferenceBlock.h"
#include "Spanwright2Core.h"
#include "VectorMath.h"

namespace {

using namespace bench;


void SideBySide(benchmark::State& state) {
  const int blockFrames = static_cast<int>(state.range(0));
  const SignalData signal = MakeSignal(static_cast<Signal>(state.range(1)));
  auto reference = std::make_unique<spanwright::Spanwright2Core>();
  auto shipped = std::make_unique<spanwright::Spanwright2Core>();
  reference->Reset(48000.0);
  shipped->Reset(48000.0);
  std::vector<double> outL(blockFrames), outR(blockFrames);
  // Each path processes a run of blocks (about 16384 frames) on its own before the other takes over,
  // so that neither times the other's state being brought back into the caches.
  const int blocksPerRun = std::max(1, 16384 / blockFrames);
  int referencePos = 0, shippedPos = 0;
  double referenceSeconds = 0.0, shippedSeconds = 0.0;
  auto runBlocks = [&](spanwright::Spanwright2Core& core, int& pos, bool reference) {
    for (int b = 0; b < blocksPerRun; ++b) {
      if (pos + blockFrames > kSignalFrames) pos = 0;
      double* in[2] = {const_cast<double*>(signal.left.data()) + pos, const_cast<double*>(signal.right.data()) + pos};
      double* out[2] = {outL.data(), outR.data()};
      if (reference)
        spanwright::ReferenceProcessBlock(core, in, out, blockFrames);
      else
        core.ProcessBlock(in, out, blockFrames);
      benchmark::ClobberMemory();
      pos += blockFrames;
    }
  };
  auto round = [&](bool timed) {
    const auto t0 = std::chrono::steady_clock::now();
    runBlocks(*reference, referencePos, true);
    const auto t1 = std::chrono::steady_clock::now();
    runBlocks(*shipped, shippedPos, false);
    const auto t2 = std::chrono::steady_clock::now();
    if (timed) {
      referenceSeconds += std::chrono::duration<double>(t1 - t0).count();
      shippedSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
  };
  // Warm up so the analysis window and the envelopes are in their steady state.
  round(false);
  round(false);
  for (auto _ : state) round(true);

  const double frames = static_cast<double>(state.iterations()) * blocksPerRun * blockFrames;
  state.counters["reference_ns"] = referenceSeconds / frames * 1e9;
  state.counters["shipped_ns"] = shippedSeconds / frames * 1e9;
  state.counters["ratio"] = shippedSeconds / referenceSeconds;
  const spanwright::vmath::Isa isa = spanwright::vmath::ActiveIsa();
  state.SetLabel(isa == spanwright::vmath::Isa::kAvx512 ? "avx512" : isa == spanwright::vmath::Isa::kAvx2 ? "avx2" : "sse2");
}

}  // namespace

BENCHMARK(SideBySide)->ArgNames({"block", "signal"})->ArgsProduct({{64, 512, 4096}, {kNoise, kWide}});

BENCHMARK_MAIN();
