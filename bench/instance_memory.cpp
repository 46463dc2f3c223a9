// Heap held by one plug-in instance, as a host sees it: the VST3 bundle and the AAX module are loaded as hosts
// load them, and one instance is made, set up at 48 kHz with blocks of 512 frames, started and given one block.
// This program replaces the global allocation functions (the loaded modules bind to them as well) and counts
// the bytes that stay allocated from before the instance was made until after its first block. Single thread.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <new>
#include <optional>

#include "LoadedModule.h"
#include "TestHost.h"

namespace {

long long gLiveBytes = 0;

void* Allocate(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  gLiveBytes += static_cast<long long>(malloc_usable_size(p));
  return p;
}

void Release(void* p) {
  if (!p) return;
  gLiveBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

constexpr int kBlockFrames = 512;
constexpr double kRate = 48000.0;

void Vst3Instance(benchmark::State& state) {
  testhost::Module module(SPANWRIGHT_VST3_BUNDLE);
  Steinberg::IPluginFactory* factory = module.getFactory();
  testhost::StereoBlock<float> block(kBlockFrames);
  long long held = 0;
  for (auto _ : state) {
    std::optional<testhost::Instance> plug;
    const long long before = gLiveBytes;
    plug.emplace(factory, testhost::kClassId);
    plug->Setup(kRate, kBlockFrames);
    plug->Start();
    block.Process(plug->processor);
    held = gLiveBytes - before;
  }
  factory->release();
  state.counters["heap_kB"] = static_cast<double>(held) / 1024.0;
}

void AaxInstance(benchmark::State& state) {
  aaxtest::LoadedModule module;
  if (!module.Ready()) {
    state.SkipWithError("the AAX module did not register");
    return;
  }
  std::vector<float> inL(kBlockFrames), inR(kBlockFrames), outL(kBlockFrames), outR(kBlockFrames);
  long long held = 0;
  for (auto _ : state) {
    std::optional<aaxtest::LoadedInstance> instance;
    const long long before = gLiveBytes;
    instance.emplace(module.host, kRate);
    instance->Initialize();
    instance->Render(inL.data(), inR.data(), outL.data(), outR.data(), kBlockFrames);
    held = gLiveBytes - before;
  }
  state.counters["heap_kB"] = static_cast<double>(held) / 1024.0;
}

}  // namespace

BENCHMARK(Vst3Instance)->Iterations(20);
BENCHMARK(AaxInstance)->Iterations(20);

BENCHMARK_MAIN();
