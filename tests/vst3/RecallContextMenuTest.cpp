// The open editor of the loaded VST3 bundle after a recalled state or preset, and the host's context menu on a
// right-button press over a parameter's control. The view is attached to a window on a private Xvfb server and
// driven by the run loop's timers; what the editor shows is read back from the server's pixels. The test thread
// plays the host's user-interface thread; some recalls come from a thread of their own.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PrivateXServer.h"
#include "PluginFixture.h"
// Xlib last: its macros (Bool, None, Status) would clash with the names above.
#include "RecallScenes.h"

using namespace testhost;
using testsupport::Capture;
using testsupport::Eventually;
using testsupport::Frame;
using testsupport::Join;
using testsupport::kDefaults;
using testsupport::kRecalled;
using testsupport::PrivateXServer;
using testsupport::RegionsThatDiffer;
using testsupport::SetScreenDpi;
using testsupport::Values;

namespace {

// One instance of the bundle and a host window on a private X server, with the run loop's two timers.
class OpenEditorTest : public InstanceTest {
 public:
  void SetUp() override {
    InstanceTest::SetUp();
    if (server.Name().empty()) GTEST_SKIP() << "Xvfb is not available";
    ASSERT_TRUE(testsupport::OpenParentWindow(server.Name(), display, parent));
  }
  void TearDown() override {
    if (view) Close();
    InstanceTest::TearDown();
    if (display) XCloseDisplay(display);
  }

  void Open() {
    view = plug->controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), kX11), kResultOk);
    const std::vector<Window> kids = testsupport::ChildWindows(display, parent);
    ASSERT_EQ(kids.size(), 1u);
    child = kids[0];
  }
  void Close() {
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    EXPECT_EQ(view->release(), 0u);
    view = nullptr;
    child = 0;
  }
  // One tick of each timer, as the host's loop gives them: the framework's, then a frame.
  void Tick() {
    frame.runLoop.FireTimers(kIdleMs);
    frame.runLoop.FireTimers(kFrameMs);
  }
  // Ticks until the window's pixels stop changing: the editor as it shows after opening.
  Frame Settled() {
    return testsupport::Settled(display, child, [this] {
      frame.runLoop.FireEvents();
      Tick();
    });
  }
  void SetState(const Values& values) {
    MemoryStream stream(StateBytes(values));
    ASSERT_EQ(plug->component->setState(&stream), kResultOk);
  }

  PrivateXServer server;
  Display* display = nullptr;
  Window parent = 0;
  FakeFrame frame;
  IPlugView* view = nullptr;
  Window child = 0;
};

// ---- recalled states and presets ----

class RecallTest : public OpenEditorTest {
 public:
  void SetUp() override {
    OpenEditorTest::SetUp();
    if (IsSkipped()) return;
    // What a freshly opened editor shows for each state: the reference for an editor that was open all along.
    for (const Values* values : {&kDefaults, &kRecalled}) {
      SetState(*values);
      Open();
      (values == &kDefaults ? showsDefaults : showsRecalled) = Settled();
      Close();
    }
    // Every control but the Correlation Limiter and Bypass switches shows the difference.
    std::vector<std::string> differ = RegionsThatDiffer(showsDefaults, showsRecalled);
    for (std::string& d : differ) d = d.substr(0, d.find(" ("));
    ASSERT_EQ(differ, (std::vector<std::string>{"Width slider", "Speed knob", "Frequency knob", "GainTrim knob",
                                                "BassMono switch"}));
  }
  // After the recall and one tick of each timer, the window comes to show what a freshly opened editor shows
  // (only the server's delivery is waited for; no further tick is given).
  void ExpectShownAfterOneTick(const Frame& expected) {
    testsupport::ExpectShownAfterOneTick(display, child, expected, [this] { Tick(); });
  }

  Frame showsDefaults, showsRecalled;
};

TEST_F(RecallTest, EveryControlShowsTheRecalledValuesAtTheNextTick) {
  ASSERT_EQ(plug->Setup(44100.0, 512), kResultOk);
  plug->Start();
  const testsupport::RecallCase<RecallTest> cases[] = {
      {"state restored on the user-interface thread", kDefaults,
       [](RecallTest& t) { t.SetState(kRecalled); }, showsRecalled},
      {"component then controller state, as hosts restore a project", kDefaults,
       [](RecallTest& t) {
         t.SetState(kRecalled);
         MemoryStream stream(StateBytes(kRecalled));
         ASSERT_EQ(t.plug->controller->setComponentState(&stream), kResultOk);
       },
       showsRecalled},
      {"state restored from another thread", kDefaults,
       [](RecallTest& t) { std::thread([&t] { t.SetState(kRecalled); }).join(); }, showsRecalled},
      {"a state with the features on again ungreys Frequency", kRecalled,
       [](RecallTest& t) { t.SetState(kDefaults); }, showsDefaults},
      {"program change to the factory preset through the controller", kRecalled,
       [](RecallTest& t) { EXPECT_EQ(t.plug->controller->setParamNormalized(kPresetId, 0.0), kResultOk); },
       showsDefaults},
      {"program change to the factory preset with a block", kRecalled,
       [](RecallTest& t) {
         ParamChanges changes;
         changes.Add(kPresetId, {{0, 0.0}});
         StereoBlock<float> block(64);
         EXPECT_EQ(block.Process(t.plug->processor, &changes), kResultOk);
       },
       showsDefaults},
  };
  testsupport::ExpectEachRecallShownAfterOneTick(*this, cases, [this](const Values& values) { SetState(values); });
}

// A host automating a feature switch changes the controller's copy first and sends the value with a block
// after; the knob that the switch greys follows the value the processing took, by the next tick.
TEST_F(RecallTest, AHostChangeOfASwitchGreysItsKnobAtTheNextTick) {
  ASSERT_EQ(plug->Setup(44100.0, 512), kResultOk);
  plug->Start();
  Values bassMonoOff = kDefaults;
  bassMonoOff[5] = 1;
  SetState(bassMonoOff);
  Open();
  const Frame showsBassMonoOff = Settled();
  Close();

  struct Case {
    const char* name;
    const Values& before;
    double switchValue;
    const Frame& expected;
  };
  const Case cases[] = {{"switched off: Frequency greys", kDefaults, 1.0, showsBassMonoOff},
                        {"switched on again: Frequency ungreys", bassMonoOff, 0.0, showsDefaults}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetState(c.before);
    Open();
    Settled();
    EXPECT_EQ(plug->controller->setParamNormalized(5, c.switchValue), kResultOk);
    Tick();  // the controller's change alone, before the host's next block
    ParamChanges changes;
    changes.Add(5, {{0, c.switchValue}});
    StereoBlock<float> block(64);
    EXPECT_EQ(block.Process(plug->processor, &changes), kResultOk);
    ExpectShownAfterOneTick(c.expected);
    Close();
  }
}

// Recalls arriving from another thread while the user-interface thread keeps ticking: the editor ends up showing
// the last one.
TEST_F(RecallTest, RecallsFromAnotherThreadWhileTheEditorTicks) {
  SetState(kDefaults);
  Open();
  Settled();
  testsupport::RecallWhileTicking([this](const Values& values) { SetState(values); }, [this] { Tick(); });
  ExpectShownAfterOneTick(showsRecalled);
}

// A recall just before the editor closes, and one while it is closed: the editor opened next shows it.
TEST_F(RecallTest, RecallAroundClosingAndReopening) {
  SetState(kDefaults);
  Open();
  Settled();
  SetState(kRecalled);
  Close();  // before any tick
  Open();
  Tick();
  std::vector<std::string> differ;
  EXPECT_TRUE(Eventually([&] {
    differ = RegionsThatDiffer(Capture(display, child), showsRecalled);
    return differ.empty();
  })) << Join(differ);
  Close();
  SetState(kDefaults);
  Open();
  ExpectShownAfterOneTick(showsDefaults);
}

// ---- the host's context menu ----

class ContextMenuTest : public OpenEditorTest {
 public:
  // Opens the editor on a screen of the given density and, for a draw scale above 1, drags its corner out until
  // the editor reaches its largest scale, 1.5.
  void OpenScaled(int screenScale, bool enlarged) {
    SetScreenDpi(display, 96 * screenScale);
    Open();
    if (::testing::Test::HasFatalFailure()) return;
    ViewRect opened{};
    ASSERT_EQ(view->getSize(&opened), kResultOk);
    ASSERT_EQ(opened.right, 600 * screenScale) << "the editor did not take the screen's scale";
    if (enlarged) {
      const int s = screenScale;
      testsupport::SendLeftDrag(display, child, 590 * s, 280 * s, 1180 * s, 560 * s);
      ASSERT_TRUE(Eventually([&] {
        frame.runLoop.FireEvents();
        ViewRect size{};
        view->getSize(&size);
        return size.right == 900 * s && size.bottom == 435 * s;
      }));
    }
    frame.runLoop.FireEvents();
  }
  // A right-button press and release at a point of the editor given in editor units, sent in window pixels.
  void RightClickAt(float unitX, float unitY, float totalScale) {
    const int x = static_cast<int>(std::lround(unitX * totalScale));
    const int y = static_cast<int>(std::lround(unitY * totalScale));
    testsupport::SendButton(display, child, ButtonPress, Button3, x, y);
    testsupport::SendButton(display, child, ButtonRelease, Button3, x, y, CurrentTime, Button3Mask);
  }
  // Members, so that they outlive the instance that holds them even when a test stops early.
  MenuHandler menuHandler;
  RecordingHandler plainHandler;
};

// The parameter's own menu from the host, popped up where the press was, in the view's pixels at every
// combination of screen scale and draw scale; the control under the press neither moves nor starts an edit.
TEST_F(ContextMenuTest, RightPressOverAControlPopsUpTheHostsMenuForItsParameter) {
  struct Target {
    const char* name;
    float x, y;  // editor units
    int param;
  };
  const Target targets[] = {
      {"Width slider handle", 447.5f, 74.f, 0},    {"Speed knob", 345.f, 177.f, 3},
      {"Frequency knob", 448.f, 177.f, 4},         {"GainTrim knob", 551.f, 177.f, 6},
      {"Correlation Limiter switch", 344.f, 228.f, 1}, {"BassMono switch", 448.f, 228.f, 5},
      {"Bypass switch", 552.f, 228.f, 2},
  };
  struct Scale {
    int screen;
    bool enlarged;
  };
  for (const Scale scale : {Scale{1, false}, Scale{2, false}, Scale{1, true}, Scale{2, true}}) {
    const float total = static_cast<float>(scale.screen) * (scale.enlarged ? 1.5f : 1.f);
    SCOPED_TRACE("screen scale " + std::to_string(scale.screen) + ", draw scale " + (scale.enlarged ? "1.5" : "1"));
    plug = std::make_unique<Instance>(factory, kClassId);
    MenuHandler& handler = menuHandler;
    handler.menus.clear();
    handler.views.clear();
    ASSERT_EQ(plug->controller->setComponentHandler(&handler), kResultOk);
    OpenScaled(scale.screen, scale.enlarged);
    if (HasFatalFailure()) return;
    std::vector<double> before(7);
    for (int p = 0; p < 7; ++p) before[p] = plug->controller->getParamNormalized(p);

    for (const Target& t : targets) {
      SCOPED_TRACE(t.name);
      handler.log.clear();
      // A press on the bare background first: no parameter there, so no menu.
      RightClickAt(100.f, 20.f, total);
      RightClickAt(t.x, t.y, total);
      ASSERT_TRUE(Eventually([&] {
        frame.runLoop.FireEvents();
        return handler.log.size() >= 3;
      })) << "no menu";
      const std::string p = std::to_string(t.param);
      const std::string at = std::to_string(std::lround(t.x * total)) + " " + std::to_string(std::lround(t.y * total));
      const std::vector<std::string> expected = {"create " + p, "popup " + p + " " + at, "release " + p};
      EXPECT_EQ(handler.log, expected);
      ASSERT_FALSE(handler.views.empty());
      EXPECT_EQ(handler.views.back(), view) << "the menu is asked for the open view";
    }
    for (const auto& menu : handler.menus) EXPECT_EQ(menu->refs, 0u) << "every menu released once";
    EXPECT_TRUE(handler.edits.empty()) << "a right press starts no edit";
    for (int p = 0; p < 7; ++p) EXPECT_EQ(plug->controller->getParamNormalized(p), before[p]) << p;
    Close();
    EXPECT_EQ(plug->controller->setComponentHandler(nullptr), kResultOk);
    EXPECT_EQ(handler.refs, 1u) << "the plug-in holds no reference to the handler or its menu side";
  }
}

// Two right presses in quick succession at one place are two requests for the menu, not a double click that would
// open the value entry.
TEST_F(ContextMenuTest, EveryRightPressOfAQuickPairAsksForTheMenu) {
  MenuHandler& handler = menuHandler;
  ASSERT_EQ(plug->controller->setComponentHandler(&handler), kResultOk);
  OpenScaled(1, false);
  RightClickAt(448.f, 177.f, 1.f);  // Frequency knob, twice within the double-click time
  RightClickAt(448.f, 177.f, 1.f);
  ASSERT_TRUE(Eventually([&] {
    frame.runLoop.FireEvents();
    return handler.log.size() >= 6;
  })) << Join(handler.log);
  const std::vector<std::string> once = {"create 4", "popup 4 448 177", "release 4"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(handler.log, twice);
  EXPECT_TRUE(handler.edits.empty());
}

// A host whose menu runs its own event loop may take the editor down while the menu is up (the track is
// deleted, the window closed): the press that asked for the menu ends without touching the editor it came from,
// and the editor opens again afterwards.
TEST_F(ContextMenuTest, TheEditorTakenDownWhileTheMenuShowsIsLeftAlone) {
  MenuHandler& handler = menuHandler;
  ASSERT_EQ(plug->controller->setComponentHandler(&handler), kResultOk);
  OpenScaled(1, false);
  handler.whileMenuShown = [this] {
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();  // the host's last reference: the view goes once the plug-in lets go of it
    view = nullptr;
    child = 0;
  };
  RightClickAt(448.f, 177.f, 1.f);  // Frequency knob
  RightClickAt(551.f, 177.f, 1.f);  // GainTrim knob: queued behind the first press, never reaches a menu
  ASSERT_TRUE(Eventually([&] {
    if (view) frame.runLoop.FireEvents();
    return handler.log.size() >= 3;
  })) << Join(handler.log);
  EXPECT_EQ(handler.log, (std::vector<std::string>{"create 4", "popup 4 448 177", "release 4"}));
  EXPECT_EQ(view, nullptr);
  EXPECT_TRUE(Eventually([&] { return testsupport::ChildWindows(display, parent).empty(); }));

  handler.whileMenuShown = nullptr;
  Open();
  ASSERT_FALSE(HasFatalFailure());
  Settled();
  Close();
  EXPECT_EQ(plug->controller->setComponentHandler(nullptr), kResultOk);
}

// A host without context menus (Ardour 7.3 has none) gets nothing on a right press, and nothing else happens.
TEST_F(ContextMenuTest, HostsWithoutMenusGetNothing) {
  RecordingHandler& handler = plainHandler;
  ASSERT_EQ(plug->controller->setComponentHandler(&handler), kResultOk);
  OpenScaled(1, false);
  const double frequency = plug->controller->getParamNormalized(4);
  RightClickAt(448.f, 177.f, 1.f);  // Frequency knob
  // A left press on the BassMono switch after it: once its edit arrives, the right press has been handled.
  testsupport::SendButton(display, child, ButtonPress, Button1, 448, 228);
  testsupport::SendButton(display, child, ButtonRelease, Button1, 448, 228, CurrentTime, Button1Mask);
  ASSERT_TRUE(Eventually([&] {
    frame.runLoop.FireEvents();
    return !handler.edits.empty() && handler.edits.back() == "end 5";
  }));
  EXPECT_EQ(handler.edits.front(), "begin 5") << "nothing came of the right press";
  EXPECT_EQ(plug->controller->getParamNormalized(4), frequency);
  Close();
  EXPECT_EQ(plug->controller->setComponentHandler(nullptr), kResultOk);
  EXPECT_EQ(handler.refs, 1u);
}

}  // namespace
