// The factory's lifetime when hosts ask for it and let it go from several threads at once, with no other
// reference keeping it alive: every get hands out a live factory and the last release of one never overlaps a
// get. Several threads, each doing its own get/release pairs; the main thread only starts and joins them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TestHost.h"

using namespace testhost;

namespace {

constexpr int kThreads = 4;
constexpr int kPairsPerThread = 100000;

// What a host does with a factory it has just been handed: look at it, ask it for its newest interface and
// let that go again, then give back the reference it got.
bool UseAndRelease(IPluginFactory* factory) {
  bool fine = factory->countClasses() == 1;
  PFactoryInfo info;
  fine = fine && factory->getFactoryInfo(&info) == kResultOk;
  void* obj = nullptr;
  if (factory->queryInterface(Iids::IPluginFactory3.id(), &obj) == kResultOk && obj)
    static_cast<IPluginFactory3*>(obj)->release();
  else
    fine = false;
  factory->release();
  return fine;
}

TEST(FactoryRace, GetAndLastReleaseOnSeveralThreadsNeverMeet) {
  Module module(SPANWRIGHT_VST3_BUNDLE);
  std::atomic<bool> go{false};
  std::atomic<int> nullFactories{0};
  std::atomic<int> badFactories{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
      for (int i = 0; i < kPairsPerThread; ++i) {
        IPluginFactory* factory = module.getFactory();
        if (!factory) {
          nullFactories.fetch_add(1, std::memory_order_relaxed);
          continue;
        }
        if (!UseAndRelease(factory)) badFactories.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  go.store(true, std::memory_order_release);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, nullFactories.load());
  EXPECT_EQ(0, badFactories.load());

  // Every reference has been given back: the next get starts a fresh factory holding one reference.
  IPluginFactory* fresh = module.getFactory();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(2u, fresh->addRef());
  EXPECT_EQ(1u, fresh->release());
  EXPECT_EQ(1, fresh->countClasses());
  EXPECT_EQ(0u, fresh->release());
}

// One thread keeps a reference most of the time and drops it now and then, while others get and release:
// the count may fall to zero at any moment, including while another thread holds a second reference it got
// through the interface query.
TEST(FactoryRace, LongHeldAndShortLivedReferencesMix) {
  Module module(SPANWRIGHT_VST3_BUNDLE);
  std::atomic<bool> go{false};
  std::atomic<int> badFactories{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
    for (int i = 0; i < kPairsPerThread / 100; ++i) {
      IPluginFactory* held = module.getFactory();
      if (!held) {
        badFactories.fetch_add(1, std::memory_order_relaxed);
        continue;
      }
      for (int k = 0; k < 50; ++k)
        if (held->countClasses() != 1) badFactories.fetch_add(1, std::memory_order_relaxed);
      held->release();
    }
  });
  for (int t = 1; t < kThreads; ++t) {
    threads.emplace_back([&] {
      while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
      for (int i = 0; i < kPairsPerThread; ++i) {
        IPluginFactory* factory = module.getFactory();
        if (!factory || !UseAndRelease(factory)) badFactories.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  go.store(true, std::memory_order_release);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, badFactories.load());

  IPluginFactory* fresh = module.getFactory();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(0u, fresh->release());
}

}  // namespace
