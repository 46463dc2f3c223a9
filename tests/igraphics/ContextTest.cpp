// The graphics context and the editor delegate: pointer dispatch (disabled controls, mouse-over switch,
// corner resizer first, right button to the host's menu), greying, resize clamping and drag-resize arithmetic,
// and the editor's lifecycle with its remembered size and scale.
#include <gtest/gtest.h>

#include "Fixture.h"

using namespace fixture;

namespace {

// Records the pointer events it receives.
class ProbeControl : public IControl {
 public:
  explicit ProbeControl(const IRECT& bounds, int paramIdx = kNoParameter) : IControl(bounds, paramIdx) {}
  void Draw(IGraphics& g) override { g.FillRect(COLOR_GREEN, mRECT, &mBlend); }
  void OnMouseDown(float, float, const IMouseMod&) override { ++downs; }
  void OnMouseUp(float, float, const IMouseMod&) override { ++ups; }
  void OnMouseDblClick(float, float, const IMouseMod&) override { ++dblClicks; }
  void OnMouseWheel(float, float, const IMouseMod&, float) override { ++wheels; }
  void OnMouseOver(float x, float y, const IMouseMod& mod) override {
    ++overs;
    IControl::OnMouseOver(x, y, mod);
  }
  void OnMouseOut() override {
    ++outs;
    IControl::OnMouseOut();
  }
  int downs = 0, ups = 0, dblClicks = 0, wheels = 0, overs = 0, outs = 0;
};

struct Editor {
  explicit Editor(std::function<void(IGraphics*)> layout) {
    plug.layout = std::move(layout);
    plug.OpenWindow(nullptr);
  }
  ~Editor() { plug.CloseWindow(); }
  IGraphicsHeadless& G() { return *plug.UI(); }
  Plug plug;
};

}  // namespace

TEST(Dispatch, TopmostEnabledControlTakesThePointer) {
  ProbeControl *low = nullptr, *high = nullptr;
  Editor e([&](IGraphics* g) {
    low = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(0.f, 0.f, 100.f, 100.f), kAmount)));
    high = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(50.f, 50.f, 150.f, 150.f), kGain)));
  });
  const IMouseMod left(true);
  e.G().OnMouseDown(75.f, 75.f, left);
  e.G().OnMouseUp(75.f, 75.f, left);
  EXPECT_EQ(high->downs, 1);
  EXPECT_EQ(high->ups, 1);
  EXPECT_EQ(low->downs, 0);

  // Greyed: blend weight 0.25 and skipped, so the press falls through to the control beneath.
  e.G().DisableControl(kGain, true);
  EXPECT_TRUE(high->IsDisabled());
  EXPECT_FLOAT_EQ(high->GetBlend().mWeight, 0.25f);
  EXPECT_FALSE(low->IsDisabled());
  e.G().OnMouseDown(75.f, 75.f, left);
  e.G().OnMouseUp(75.f, 75.f, left);
  e.G().OnMouseDblClick(75.f, 75.f, left);
  e.G().OnMouseUp(75.f, 75.f, left);
  e.G().OnMouseWheel(75.f, 75.f, IMouseMod(), 1.f);
  EXPECT_EQ(high->downs, 1);
  EXPECT_EQ(high->dblClicks, 0);
  EXPECT_EQ(high->wheels, 0);
  EXPECT_EQ(low->downs, 1);
  EXPECT_EQ(low->dblClicks, 1);
  EXPECT_EQ(low->wheels, 1);
  e.G().OnMouseDown(120.f, 120.f, left);
  EXPECT_EQ(high->downs, 1);
  e.G().OnMouseUp(120.f, 120.f, left);

  e.G().DisableControl(kGain, false);
  EXPECT_FLOAT_EQ(high->GetBlend().mWeight, 1.f);
  e.G().OnMouseDown(120.f, 120.f, left);
  EXPECT_EQ(high->downs, 2);
  e.G().OnMouseUp(120.f, 120.f, left);

  // Hidden controls take nothing either; edges: left/top inside, right/bottom outside.
  high->Hide(true);
  EXPECT_EQ(e.G().GetMouseControlIdx(120.f, 120.f), -1);
  EXPECT_EQ(e.G().GetMouseControlIdx(0.f, 0.f), 0);
  EXPECT_EQ(e.G().GetMouseControlIdx(100.f, 50.f), -1);
}

TEST(Dispatch, RightButtonOnAParameterOpensTheHostMenuInstead) {
  ProbeControl *param = nullptr, *free = nullptr;
  Editor e([&](IGraphics* g) {
    param = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(0.f, 0.f, 50.f, 50.f), kGain)));
    free = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(100.f, 0.f, 150.f, 50.f))));
  });
  const IMouseMod right(false, true);
  e.G().OnMouseDown(10.f, 20.f, right);
  e.G().OnMouseUp(10.f, 20.f, right);
  EXPECT_EQ(param->downs, 0);
  ASSERT_EQ(e.plug.menus.size(), 1u);
  EXPECT_EQ(e.plug.menus[0].paramIdx, kGain);
  EXPECT_EQ(e.plug.menus[0].x, 10);
  EXPECT_EQ(e.plug.menus[0].y, 20);
  // A control without parameter gets the press.
  e.G().OnMouseDown(110.f, 20.f, right);
  EXPECT_EQ(free->downs, 1);
  EXPECT_EQ(e.plug.menus.size(), 1u);
}

TEST(Dispatch, MouseOverSwitchBackgroundAndCornerResizer) {
  TempDir dir;
  ASSERT_TRUE(WriteSolidPNG(dir / "bg@2x.png", 1200, 580, 0xFFFFFFFF));
  ProbeControl* probe = nullptr;
  Editor e([&](IGraphics* g) {
    g->AttachBackground((dir / "bg.png").c_str());
    probe = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(500.f, 200.f, 600.f, 290.f))));
    g->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, 17.f);
  });
  IGraphics& g = e.G();
  // Background first in the list, resizer apart.
  ASSERT_EQ(g.NControls(), 2);
  EXPECT_EQ(g.GetControl(0), g.GetBackgroundControl());
  EXPECT_EQ(g.GetBackgroundControl()->GetRECT(), IRECT(0.f, 0.f, 600.f, 290.f));
  ASSERT_NE(g.GetCornerResizer(), nullptr);
  EXPECT_EQ(g.GetCornerResizer()->GetRECT(), IRECT(583.f, 273.f, 600.f, 290.f));

  // Off (a new context): only the resizer hears of hovering.
  EXPECT_FALSE(g.MouseOverEnabled());
  g.OnMouseOver(550.f, 250.f, IMouseMod());
  EXPECT_EQ(probe->overs, 0);
  g.OnMouseOver(590.f, 280.f, IMouseMod());
  EXPECT_EQ(g.GetMouseCursor(), ECursor::SIZENWSE);
  EXPECT_EQ(e.G().GetPlatformCursor(), ECursor::SIZENWSE);
  g.OnMouseOver(550.f, 250.f, IMouseMod());
  EXPECT_EQ(g.GetMouseCursor(), ECursor::ARROW);

  g.EnableMouseOver(true);
  g.OnMouseOver(550.f, 250.f, IMouseMod());
  EXPECT_EQ(probe->overs, 1);
  EXPECT_TRUE(probe->GetMouseIsOver());
  EXPECT_EQ(g.GetMouseOverIdx(), 1);
  // The resizer is tested before the list, so it wins in the corner.
  g.OnMouseOver(590.f, 280.f, IMouseMod());
  EXPECT_EQ(probe->outs, 1);
  EXPECT_EQ(g.GetMouseCursor(), ECursor::SIZENWSE);
  // Over the background alone no control is reported.
  g.OnMouseOver(100.f, 100.f, IMouseMod());
  EXPECT_EQ(g.GetMouseOverIdx(), -1);
  EXPECT_EQ(g.GetMouseControlIdx(100.f, 100.f, true), -1);
  EXPECT_EQ(g.GetMouseControlIdx(100.f, 100.f, false), 0);
  EXPECT_EQ(g.GetMouseCursor(), ECursor::ARROW);
  // A press in the corner goes to the resizer, not to the control under it.
  g.OnMouseDown(590.f, 280.f, IMouseMod(true));
  g.OnMouseUp(590.f, 280.f, IMouseMod(true));
  EXPECT_EQ(probe->downs, 0);
}

TEST(Resize, ClampsToTheDrawScaleLimits) {
  Plug plug;
  IGraphicsHeadless g(plug, 600, 290, 60, 1.f);
  EXPECT_FLOAT_EQ(g.GetMinScale(), 0.5f);
  EXPECT_FLOAT_EQ(g.GetMaxScale(), 2.f);
  EXPECT_EQ(g.FrameWidth(), 600);
  EXPECT_EQ(g.FrameHeight(), 290);
  g.Resize(600, 290, 3.f);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 2.f);
  g.Resize(600, 290, 0.1f);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 0.5f);
  EXPECT_EQ(g.FrameWidth(), 300);
  g.SetScaleConstraints(0.67f, 1.5f);
  g.Resize(600, 290, 2.f);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.5f);
  EXPECT_EQ(g.WindowWidth(), 900);
  EXPECT_EQ(g.WindowHeight(), 435);
  g.Resize(600, 290, 0.3f);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 0.67f);
  EXPECT_EQ(g.FrameWidth(), 402);
  // The frame covers editor size x draw scale x screen scale.
  g.SetScreenScale(2.f);
  EXPECT_EQ(g.FrameWidth(), 804);
  EXPECT_EQ(g.FrameHeight(), 389);
  EXPECT_EQ(g.GetRoundedScreenScale(), 2);
  g.SetScreenScale(1.25f);
  EXPECT_EQ(g.GetRoundedScreenScale(), 2);
  // A scale from a new context scales its limits with it.
  IGraphicsHeadless g2(plug, 100, 100, 60, 1.5f);
  EXPECT_FLOAT_EQ(g2.GetMinScale(), 0.75f);
  EXPECT_FLOAT_EQ(g2.GetMaxScale(), 3.f);
}

TEST(Resize, CornerDragSetsTheScaleFromPointerTravel) {
  Editor e([&](IGraphics* g) {
    g->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, 17.f);
    g->SetScaleConstraints(0.67f, 1.5f);
  });
  IGraphics& g = e.G();
  const IMouseMod left(true);
  g.OnMouseDown(590.f, 280.f, left);
  EXPECT_TRUE(g.GetCornerResizer()->IsDragging());
  // min(649 * 1 / 590, 322 * 1 / 280) = min(1.1, 1.15)
  g.OnMouseDrag(649.f, 322.f, 59.f, 42.f, left);
  EXPECT_NEAR(g.GetDrawScale(), 1.1f, 1e-6);
  // The pointer in editor units at the new scale: the same pixel distance keeps the scale.
  g.OnMouseDrag(649.f / 1.1f * 1.1f, 308.f, 0.f, 0.f, left);
  EXPECT_NEAR(g.GetDrawScale(), std::min(649.f * 1.1f / 590.f, 308.f * 1.1f / 280.f), 1e-5);
  g.OnMouseDrag(2000.f, 2000.f, 0.f, 0.f, left);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.5f);
  g.OnMouseDrag(10.f, 10.f, 0.f, 0.f, left);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 0.67f);
  g.OnMouseUp(10.f, 10.f, left);
  EXPECT_FALSE(g.GetCornerResizer()->IsDragging());
  // Width and height stay; the square keeps 17 pixels on screen.
  EXPECT_EQ(g.Width(), 600);
  EXPECT_EQ(g.Height(), 290);
  const IRECT r = g.GetCornerResizer()->GetRECT();
  EXPECT_NEAR(r.L, 600.f - 17.f / 0.67f, 1e-4);
  EXPECT_NEAR(r.T, 290.f - 17.f / 0.67f, 1e-4);
  EXPECT_EQ(e.plug.layoutCalls, 1);  // a resize never runs the layout again here
}

TEST(Resize, SizeModeAndLayoutOnResize) {
  Editor e([&](IGraphics* g) {
    if (g->GetCornerResizer()) return;
    g->AttachCornerResizer(EUIResizerMode::Size, true);
    g->SetSizeConstraints(300, 1200, 145, 580);
  });
  IGraphics& g = e.G();
  g.OnMouseDown(595.f, 285.f, IMouseMod(true));
  g.OnMouseDrag(700.f, 100.f, 105.f, -185.f, IMouseMod(true));
  EXPECT_EQ(g.Width(), 700);
  EXPECT_EQ(g.Height(), 145);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.f);
  EXPECT_EQ(e.plug.layoutCalls, 2);
  g.OnMouseUp(700.f, 100.f, IMouseMod(true));
}

TEST(Lifecycle, ReopenRestoresRememberedSizeAndScaleBeforeTheLayout) {
  Plug plug;
  int controlsAtLayout = -1;
  plug.layout = [&](IGraphics* g) {
    controlsAtLayout = g->NControls();
    g->AttachControl(new ProbeControl(IRECT(0.f, 0.f, 10.f, 10.f), kGain));
    g->SetScaleConstraints(0.67f, 1.5f);
  };
  void* view = plug.OpenWindow(nullptr);
  ASSERT_NE(plug.GetUI(), nullptr);
  EXPECT_EQ(view, static_cast<void*>(plug.GetUI()));
  EXPECT_EQ(plug.factoryCalls, 1);
  EXPECT_EQ(plug.scaleSeenByLayout, 1.f);
  EXPECT_EQ(plug.GetUI()->FPS(), 60);
  plug.GetUI()->Resize(600, 290, 1.25f);
  // The host hears of the new window size.
  EXPECT_EQ(plug.GetEditorWidth(), 750);
  EXPECT_EQ(plug.GetEditorHeight(), 363);
  // A second open while open changes nothing.
  EXPECT_EQ(plug.OpenWindow(nullptr), nullptr);
  EXPECT_EQ(plug.factoryCalls, 1);
  plug.CloseWindow();
  EXPECT_EQ(plug.GetUI(), nullptr);
  EXPECT_EQ(plug.uiCloses, 1);
  EXPECT_EQ(plug.GetLastWidth(), 600);
  EXPECT_EQ(plug.GetLastHeight(), 290);
  EXPECT_FLOAT_EQ(plug.GetLastScale(), 1.25f);

  plug.OpenWindow(nullptr);
  EXPECT_EQ(plug.factoryCalls, 2);
  EXPECT_FLOAT_EQ(plug.scaleSeenByLayout, 1.25f);
  EXPECT_EQ(controlsAtLayout, 0);  // a new, empty context each time
  EXPECT_EQ(plug.GetUI()->NControls(), 1);
  EXPECT_EQ(plug.layoutCalls, 2);
  plug.CloseWindow();
  plug.CloseWindow();  // closing twice is harmless
  EXPECT_EQ(plug.uiCloses, 2);
}

TEST(Lifecycle, CloseIsGuardedAgainstReentry) {
  Plug plug;
  plug.closeAgainOnClose = true;
  plug.OpenWindow(nullptr);
  plug.CloseWindow();
  EXPECT_EQ(plug.uiCloses, 1);
  EXPECT_EQ(plug.GetUI(), nullptr);
}

TEST(Lifecycle, NoFactoryNoWindow) {
  Plug plug;
  plug.mMakeGraphicsFunc = nullptr;
  EXPECT_EQ(plug.CreateGraphics(), nullptr);
  EXPECT_EQ(plug.OpenWindow(nullptr), nullptr);
  EXPECT_EQ(plug.layoutCalls, 0);
}

TEST(Lifecycle, OpeningSendsEveryValueThenTellsTheEditorSide) {
  Plug plug;
  plug.GetParam(kGain)->Set(6.0);
  plug.GetParam(kMode)->Set(1.0);
  ProbeControl* gain = nullptr;
  ProbeControl* mode = nullptr;
  std::vector<double> valuesSeenByHook;
  plug.layout = [&](IGraphics* g) {
    gain = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(0.f, 0.f, 10.f, 10.f), kGain)));
    mode = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(20.f, 0.f, 30.f, 10.f), kMode)));
  };
  plug.OpenWindow(nullptr);
  ASSERT_EQ(plug.uiChanges.size(), static_cast<size_t>(kNumParams));
  for (int i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(plug.uiChanges[i].paramIdx, i);
    EXPECT_EQ(plug.uiChanges[i].source, kDelegate);
  }
  EXPECT_DOUBLE_EQ(gain->GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(mode->GetValue(), 1.0);
  // An edit in the editor: stored, host told, OnParamChange then OnParamChangeUI, both from the editor.
  plug.changes.clear();
  plug.uiChanges.clear();
  gain->SetValueFromUserInput(0.25);
  EXPECT_DOUBLE_EQ(plug.GetParam(kGain)->Value(), -6.0);
  ASSERT_EQ(plug.changes.size(), 1u);
  EXPECT_EQ(plug.changes[0].source, kUI);
  ASSERT_EQ(plug.uiChanges.size(), 1u);
  EXPECT_EQ(plug.uiChanges[0].source, kUI);
  plug.CloseWindow();
  // With no editor the values still reach the editor side.
  plug.uiChanges.clear();
  plug.SendParameterValueFromDelegate(kGain, 0.5, true);
  ASSERT_EQ(plug.uiChanges.size(), 1u);
}

TEST(Lifecycle, ContextStillOpenIsDeletedWithThePlugin) {
  auto* plug = new Plug;
  plug->layout = [](IGraphics* g) { g->AttachControl(new ProbeControl(IRECT(0.f, 0.f, 10.f, 10.f), kGain)); };
  plug->OpenWindow(nullptr);
  delete plug;  // the sanitizer build catches a leak or a use after free here
  SUCCEED();
}

TEST(Lifecycle, HostChangesQueuedForTheTimerReachTheControls) {
  ProbeControl* gain = nullptr;
  Editor e([&](IGraphics* g) {
    gain = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(0.f, 0.f, 10.f, 10.f), kGain)));
  });
  e.plug.uiChanges.clear();
  e.plug.GetParam(kGain)->Set(-6.0);  // as a host's automation thread would
  e.plug.RequestParamChangeUI(kGain);
  EXPECT_DOUBLE_EQ(gain->GetValue(), 0.5);
  e.plug.OnTimer();
  EXPECT_DOUBLE_EQ(gain->GetValue(), 0.25);
  ASSERT_EQ(e.plug.uiChanges.size(), 1u);
  EXPECT_EQ(e.plug.uiChanges[0].paramIdx, kGain);
  EXPECT_EQ(e.plug.uiChanges[0].source, kDelegate);
  e.plug.OnTimer();
  EXPECT_EQ(e.plug.uiChanges.size(), 1u);
}
