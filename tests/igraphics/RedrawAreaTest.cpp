// What a frame redraws and pushes to the window: separate areas per dirty control (merged only when they
// overlap or touch, or too many), controls clipped to their drawn areas, and value changes that show no
// difference costing no redraw. Test thread only.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "Fixture.h"

using namespace fixture;

namespace {

// A headless context that records the pixel rectangles pushed to its "window".
class PresentRecorder : public IGraphicsHeadless {
 public:
  using IGraphicsHeadless::IGraphicsHeadless;
  std::vector<std::array<int, 4>> presents;  // x, y, w, h

 protected:
  void PlatformFramePresent(int x, int y, int w, int h) override { presents.push_back({x, y, w, h}); }
};

struct Editor {
  explicit Editor(std::function<void(IGraphics*)> layout, float screenScale = 1.f) {
    plug.layout = std::move(layout);
    plug.mMakeGraphicsFunc = [this, screenScale]() -> IGraphics* {
      return new PresentRecorder(plug, 600, 290, 60, 1.f, screenScale);
    };
    plug.OpenWindow(nullptr);
  }
  ~Editor() { plug.CloseWindow(); }
  PresentRecorder& G() { return *static_cast<PresentRecorder*>(plug.GetUI()); }
  Plug plug;
};

// Fills its bounds with one colour; counts its drawings.
class Patch : public IControl {
 public:
  Patch(const IRECT& bounds, const IColor& color, int paramIdx = kNoParameter)
      : IControl(bounds, paramIdx), mColor(color) {}
  void Draw(IGraphics& g) override {
    ++draws;
    g.FillRect(mColor, mRECT);
  }
  int draws = 0;

 private:
  IColor mColor;
};

// Paints a margin beyond the area it declares: the context keeps it inside.
class Sprawl : public IControl {
 public:
  explicit Sprawl(const IRECT& bounds) : IControl(bounds) {}
  void Draw(IGraphics& g) override { g.FillRect(COLOR_RED, mRECT.GetPadded(6.f)); }
  IRECT GetDrawnRECT() const override { return mRECT.GetPadded(2.f); }
};

struct Artwork {
  Artwork() {
    EXPECT_TRUE(WriteSolidPNG(dir / "bg@2x.png", 1200, 580, 0xFFFFFFFF));
    // Eleven frames of 20 x 20 units, frame k a grey of level 20 k.
    EXPECT_TRUE(WritePNG(dir / "steps@2x.png", 40, 440, [](int, int y) {
      const uint32_t level = 20u * static_cast<uint32_t>(y / 40);
      return 0xFF000000u | (level << 16) | (level << 8) | level;
    }));
  }
  std::string Path(const char* name) const { return dir / name; }
  TempDir dir;
};

bool Covers(const std::vector<IRECT>& areas, const IRECT& r) {
  return std::any_of(areas.begin(), areas.end(), [&](const IRECT& a) { return a.Contains(r); });
}

TEST(RedrawArea, DirtyControlsAreSeparateAreasUnlessTheyOverlapOrTouch) {
  const struct Case {
    const char* what;
    std::vector<IRECT> dirty;
    size_t areas;
  } cases[] = {
      {"far apart", {IRECT(10, 10, 30, 30), IRECT(300, 200, 320, 220)}, 2},
      {"overlapping", {IRECT(10, 10, 30, 30), IRECT(20, 20, 40, 40)}, 1},
      {"touching", {IRECT(10, 10, 30, 30), IRECT(30, 10, 50, 30)}, 1},
      {"a chain joined by the last", {IRECT(10, 10, 20, 20), IRECT(40, 10, 50, 20), IRECT(18, 12, 42, 14)}, 1},
      {"three apart", {IRECT(10, 10, 20, 20), IRECT(100, 10, 110, 20), IRECT(200, 10, 210, 20)}, 3},
      {"twelve apart", {}, static_cast<size_t>(IGraphics::kMaxDirtyRects)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<IRECT> dirty = c.dirty;
    if (dirty.empty())
      for (int i = 0; i < 12; ++i) dirty.push_back(IRECT::MakeXYWH(10.f + 45.f * i, 100.f + 10.f * (i % 3), 20, 20));
    std::vector<Patch*> patches;
    Editor e([&](IGraphics* g) {
      for (const IRECT& r : dirty) patches.push_back(static_cast<Patch*>(g->AttachControl(new Patch(r, COLOR_BLUE))));
    });
    e.G().DrawIfDirty();
    e.G().presents.clear();
    for (Patch* p : patches) p->SetDirty(false);
    const std::vector<IRECT> areas = e.G().GetDirtyRects();
    EXPECT_EQ(areas.size(), c.areas);
    for (const IRECT& r : dirty) EXPECT_TRUE(Covers(areas, r)) << r.L << ", " << r.T;
    // Each area is drawn and pushed to the window by itself.
    EXPECT_TRUE(e.G().DrawIfDirty());
    EXPECT_EQ(e.G().presents.size(), c.areas);
    IRECT all;
    EXPECT_FALSE(e.G().IsDirty(all));
  }
}

// At fractional scales an area's pushed pixels hold every pixel its controls touch, and not the space between.
TEST(RedrawArea, EachAreaIsPushedRoundedOutwardToWholePixels) {
  for (float scale : {0.67f, 1.f, 1.5f}) {
    SCOPED_TRACE(scale);
    Patch* a = nullptr;
    Patch* b = nullptr;
    Editor e([&](IGraphics* g) {
      a = static_cast<Patch*>(g->AttachControl(new Patch(IRECT(10.3f, 20.3f, 40.6f, 50.6f), COLOR_RED)));
      b = static_cast<Patch*>(g->AttachControl(new Patch(IRECT(400.5f, 200.5f, 420.5f, 230.5f), COLOR_GREEN)));
    }, 2.f);
    e.G().Resize(600, 290, scale);
    e.G().DrawIfDirty();
    e.G().presents.clear();
    a->SetDirty(false);
    b->SetDirty(false);
    e.G().DrawIfDirty();
    ASSERT_EQ(e.G().presents.size(), 2u);
    const float s = e.G().GetTotalScale();
    for (const IRECT& r : {a->GetRECT(), b->GetRECT()}) {
      const int x0 = static_cast<int>(std::floor(r.L * s)), y0 = static_cast<int>(std::floor(r.T * s));
      const int x1 = static_cast<int>(std::ceil(r.R * s)), y1 = static_cast<int>(std::ceil(r.B * s));
      const std::array<int, 4> expected{x0, y0, x1 - x0, y1 - y0};
      EXPECT_EQ(std::count(e.G().presents.begin(), e.G().presents.end(), expected), 1)
          << "(" << x0 << ", " << y0 << ") " << x1 - x0 << " x " << y1 - y0;
    }
  }
}

TEST(RedrawArea, AControlPaintsNothingOutsideItsDrawnArea) {
  Artwork art;
  Sprawl* sprawl = nullptr;
  Editor e([&](IGraphics* g) {
    g->AttachBackground(art.Path("bg.png").c_str());
    sprawl = static_cast<Sprawl*>(g->AttachControl(new Sprawl(IRECT(100, 100, 140, 140))));
  });
  IGraphics& g = e.G();
  g.DrawIfDirty();
  EXPECT_EQ(g.GetFramePixel(99, 120).R, 255);
  EXPECT_EQ(g.GetFramePixel(99, 120).G, 0) << "inside the drawn area";
  for (auto [x, y] : {std::pair{97, 120}, std::pair{142, 120}, std::pair{120, 97}, std::pair{120, 142}}) {
    const IColor c = g.GetFramePixel(x, y);
    EXPECT_EQ(c.G, 255) << "(" << x << ", " << y << ") lies outside the drawn area";
  }
  // A change redraws the whole drawn area.
  IRECT dirty;
  sprawl->SetDirty(false);
  ASSERT_TRUE(g.IsDirty(dirty));
  EXPECT_EQ(dirty, IRECT(98, 98, 142, 142));
}

TEST(RedrawArea, BitmapControlsRedrawOnlyWhenTheirFrameChanges) {
  Artwork art;
  IBitmapControl* meter = nullptr;
  IBSwitchControl* button = nullptr;
  IBKnobControl* knob = nullptr;
  Patch* plain = nullptr;
  Editor e([&](IGraphics* g) {
    g->AttachBackground(art.Path("bg.png").c_str());
    const IBitmap steps = g->LoadBitmap(art.Path("steps.png").c_str(), 11);
    meter = static_cast<IBitmapControl*>(g->AttachControl(new IBitmapControl(20, 20, steps)));
    knob = static_cast<IBKnobControl*>(g->AttachControl(new IBKnobControl(60, 20, steps, kAmount)));
    button = static_cast<IBSwitchControl*>(
        g->AttachControl(new IBSwitchControl(100, 20, g->LoadBitmap(art.Path("steps.png").c_str(), 2), kMode)));
    plain = static_cast<Patch*>(g->AttachControl(new Patch(IRECT(140, 20, 160, 40), COLOR_BLUE, kGain)));
  });
  IGraphics& g = e.G();
  g.DrawIfDirty();
  IRECT dirty;

  // Eleven frames: frame k shows values from (k - 1.5) / 10 up to (k - 0.5) / 10.
  const struct {
    double value;
    bool redraws;
  } meterSteps[] = {{0.0, false}, {0.04, false}, {0.049, false}, {0.05, true}, {0.1, false}, {0.149, false},
                    {0.2, true},  {0.1, true},   {1.0, true},    {1.7, false}, {0.96, false}};
  for (const auto& step : meterSteps) {
    meter->SetValueFromDelegate(step.value);
    EXPECT_EQ(g.IsDirty(dirty), step.redraws) << "meter to " << step.value;
    if (step.redraws) {
      EXPECT_EQ(dirty, meter->GetRECT());
    }
    EXPECT_EQ(g.DrawIfDirty(), step.redraws);
  }
  // A value and back before the frame is drawn: the frame shown has not changed.
  meter->SetValueFromDelegate(0.5);
  meter->SetValueFromDelegate(1.0);
  EXPECT_FALSE(g.IsDirty(dirty));
  // A redraw asked for without a value change is always done.
  meter->SetDirty(false);
  EXPECT_TRUE(g.DrawIfDirty());

  // A knob dragged by less than a frame still sends its value, but draws nothing new.
  const size_t sent = e.plug.hostValues.size();
  knob->SetValueFromUserInput(0.52);
  EXPECT_EQ(e.plug.hostValues.size(), sent + 1);
  EXPECT_FALSE(g.IsDirty(dirty));
  knob->SetValueFromUserInput(0.57);
  ASSERT_TRUE(g.IsDirty(dirty));
  EXPECT_EQ(dirty, knob->GetRECT());
  g.DrawIfDirty();

  // Every press shows the switch's other frame.
  button->OnMouseDown(110, 30, IMouseMod(true));
  ASSERT_TRUE(g.IsDirty(dirty));
  EXPECT_EQ(dirty, button->GetRECT());
  g.DrawIfDirty();

  // A control that cannot tell what its value shows redraws on every change.
  plain->SetValueFromDelegate(0.5001);
  ASSERT_TRUE(g.IsDirty(dirty));
  EXPECT_EQ(dirty, plain->GetRECT());
  g.DrawIfDirty();
  const int draws = plain->draws;
  plain->SetValueFromDelegate(0.5001);  // the same value: nothing
  EXPECT_FALSE(g.DrawIfDirty());
  EXPECT_EQ(plain->draws, draws);
}

}  // namespace
