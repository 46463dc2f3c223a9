// The recall checks both deliverables' hosts make on an open editor, read from the server's pixels: the two
// states they recall, the editor's window once it settles, what it shows after the next tick, and recalls from a
// second thread while the host keeps ticking. Each host gives its own tick (its timers or its wakeups) and its own
// recall (a saved state or a chunk). The test thread plays the host's main thread.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

// Xlib last: its macros (Bool, None, Status) would clash with names included before it.
#include "EditorPixels.h"
#include "XWindowProbe.h"

namespace testsupport {

// Width, Correlation Limiter, Bypass, Speed, Frequency, BassMono, GainTrim.
using Values = std::array<double, 7>;
inline const Values kDefaults = {100, 0, 0, 0.5, 90, 0, 0};
// Far from the defaults everywhere a control shows it; BassMono 1 switches the correction off and greys Frequency.
inline const Values kRecalled = {180, 0, 0, 0.9, 250, 1, -3};

// Ticks until the window's pixels stop changing: the editor as it shows after opening.
template <class Tick>
Frame Settled(Display* display, Window window, Tick&& tick) {
  Frame last;
  for (int i = 0; i < 50; ++i) {
    tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Frame now = Capture(display, window);
    if (!now.pixels.empty() && now.pixels == last.pixels) return now;
    last = std::move(now);
  }
  ADD_FAILURE() << "the editor never settled";
  return last;
}

// After the recall and one tick, the window comes to show what a freshly opened editor shows (only the server's
// delivery is waited for; no further tick is given).
template <class Tick>
void ExpectShownAfterOneTick(Display* display, Window window, const Frame& expected, Tick&& tick) {
  tick();
  std::vector<std::string> differ;
  const bool same = Eventually([&] {
    differ = RegionsThatDiffer(Capture(display, window), expected);
    return differ.empty();
  });
  EXPECT_TRUE(same) << "after one tick these controls still show the old values: " << Join(differ);
}

// One recall with the editor open: the state the editor opens with, the recall, and the window a freshly opened
// editor shows for the recalled state.
template <class Fixture>
struct RecallCase {
  const char* name;
  const Values& before;
  std::function<void(Fixture&)> recall;
  const Frame& expected;
};

// Each case in turn: restored to its starting state, the editor opened and settled, the recall, the window after
// one tick, the editor closed. The fixture opens, settles, closes and checks the window its host's way.
template <class Fixture, class Restore, std::size_t N>
void ExpectEachRecallShownAfterOneTick(typename std::common_type<Fixture>::type& t,  // the fixture, from a test
                                       const RecallCase<Fixture> (&cases)[N], Restore&& restore) {
  for (const RecallCase<Fixture>& c : cases) {
    SCOPED_TRACE(c.name);
    restore(c.before);
    t.Open();
    t.Settled();
    c.recall(t);
    t.ExpectShownAfterOneTick(c.expected);
    t.Close();
  }
}

// Sixty recalls from a second thread, alternating from the defaults and ending on kRecalled, while this thread
// keeps ticking.
template <class Recall, class Tick>
void RecallWhileTicking(Recall&& recall, Tick&& tick) {
  std::atomic<bool> done{false};
  std::thread recaller([&] {
    for (int i = 0; i < 60; ++i) recall(i % 2 == 0 ? kDefaults : kRecalled);
    done = true;
  });
  while (!done) {
    tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  recaller.join();
}

}  // namespace testsupport
