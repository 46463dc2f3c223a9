// The software back end, checked at known pixels: bitmap frames, blend weight of greyed controls, scaling,
// text placement by alignment, triangles, and redrawing only what is dirty.
#include <gtest/gtest.h>

#include <cmath>

#include "Fixture.h"

using namespace fixture;

namespace {

struct Editor {
  explicit Editor(std::function<void(IGraphics*)> layout, float screenScale = 1.f) {
    plug.screenScale = screenScale;
    plug.layout = std::move(layout);
    plug.OpenWindow(nullptr);
  }
  ~Editor() { plug.CloseWindow(); }
  IGraphicsHeadless& G() { return *plug.UI(); }
  Plug plug;
};

void ExpectColor(const IColor& got, int r, int g, int b, int tolerance = 1) {
  EXPECT_NEAR(got.R, r, tolerance);
  EXPECT_NEAR(got.G, g, tolerance);
  EXPECT_NEAR(got.B, b, tolerance);
}

// Pixels darker than mid-grey inside a pixel rectangle of the frame.
int DarkPixels(const IGraphics& g, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(y1, g.FrameHeight()); ++y)
    for (int x = std::max(0, x0); x < std::min(x1, g.FrameWidth()); ++x) {
      const IColor c = g.GetFramePixel(x, y);
      if (c.A > 0 && c.R + c.G + c.B < 3 * 128) ++n;
    }
  return n;
}

// Fills its bounds white: a plain page to draw text on.
class ProbeFill : public IControl {
 public:
  explicit ProbeFill(const IRECT& bounds) : IControl(bounds) {}
  void Draw(IGraphics& g) override { g.FillRect(COLOR_WHITE, mRECT); }
};

// Writes the fixture artwork: a white background, a red square and a three-frame strip (red, green, blue).
struct Artwork {
  Artwork() {
    EXPECT_TRUE(WriteSolidPNG(dir / "bg@2x.png", 1200, 580, 0xFFFFFFFF));
    EXPECT_TRUE(WriteSolidPNG(dir / "red@2x.png", 40, 40, 0xFFFF0000));
    EXPECT_TRUE(WritePNG(dir / "rgb@2x.png", 40, 120, [](int, int y) {
      return y < 40 ? 0xFFFF0000u : (y < 80 ? 0xFF00FF00u : 0xFF0000FFu);
    }));
  }
  std::string Path(const char* name) const { return dir / name; }
  TempDir dir;
};

}  // namespace

TEST(Draw, BitmapFramesAndGreyedBlendAtKnownPixels) {
  Artwork art;
  IBitmapControl *greyed = nullptr, *strip = nullptr;
  Editor e([&](IGraphics* g) {
    g->AttachBackground(art.Path("bg.png").c_str());
    const IBitmap red = g->LoadBitmap(art.Path("red.png").c_str());
    g->AttachControl(new IBitmapControl(40.f, 10.f, red));
    greyed = static_cast<IBitmapControl*>(g->AttachControl(new IBitmapControl(10.f, 10.f, red, kGain)));
    const IBitmap rgb = g->LoadBitmap(art.Path("rgb.png").c_str(), 3);
    strip = static_cast<IBitmapControl*>(g->AttachControl(new IBitmapControl(80.f, 10.f, rgb), 5));
  });
  IGraphics& g = e.G();
  g.DisableControl(kGain, true);
  strip->SetValueFromDelegate(0.5);
  ASSERT_TRUE(g.DrawIfDirty());
  ASSERT_EQ(g.FrameWidth(), 600);
  ExpectColor(g.GetFramePixel(5, 5), 255, 255, 255);
  ExpectColor(g.GetFramePixel(50, 20), 255, 0, 0);
  // Red over white at weight 0.25: 255 * 0.75 in green and blue.
  ExpectColor(g.GetFramePixel(20, 20), 255, 191, 191);
  EXPECT_EQ(g.GetFramePixel(20, 20).A, 255);
  // Frame 2 of 3 for value 0.5; its 20 x 20 frame only, no bleed from the neighbours at the edges.
  ExpectColor(g.GetFramePixel(90, 20), 0, 255, 0);
  ExpectColor(g.GetFramePixel(80, 10), 0, 255, 0);
  ExpectColor(g.GetFramePixel(99, 29), 0, 255, 0);
  ExpectColor(g.GetFramePixel(90, 30), 255, 255, 255);
  strip->SetValueFromDelegate(1.0);
  EXPECT_FALSE(greyed->IsDirty());
  g.DrawIfDirty();
  ExpectColor(g.GetFramePixel(90, 20), 0, 0, 255);
  g.DisableControl(kGain, false);
  g.DrawIfDirty();
  ExpectColor(g.GetFramePixel(20, 20), 255, 0, 0);
}

TEST(Draw, ScreenAndDrawScaleScaleTheFrame) {
  Artwork art;
  Editor e(
      [&](IGraphics* g) {
        g->AttachBackground(art.Path("bg.png").c_str());
        g->AttachControl(new IBitmapControl(10.f, 10.f, g->LoadBitmap(art.Path("red.png").c_str())));
      },
      2.f);
  IGraphics& g = e.G();
  EXPECT_EQ(g.GetScreenScale(), 2.f);
  g.DrawIfDirty();
  ASSERT_EQ(g.FrameWidth(), 1200);
  ExpectColor(g.GetFramePixel(21, 21), 255, 0, 0);
  ExpectColor(g.GetFramePixel(58, 58), 255, 0, 0);
  ExpectColor(g.GetFramePixel(61, 61), 255, 255, 255);
  ExpectColor(g.GetFramePixel(19, 30), 255, 255, 255);
  g.Resize(600, 290, 1.5f);
  g.DrawIfDirty();
  ASSERT_EQ(g.FrameWidth(), 1800);
  ExpectColor(g.GetFramePixel(31, 31), 255, 0, 0);   // 10 units x 3 pixels
  ExpectColor(g.GetFramePixel(89, 89), 255, 0, 0);   // up to 30 units
  ExpectColor(g.GetFramePixel(91, 60), 255, 255, 255);
  // Shrunk below its stored scale, still solid where it is solid.
  g.SetScreenScale(1.f);
  g.Resize(600, 290, 0.5f);
  g.DrawIfDirty();
  ASSERT_EQ(g.FrameWidth(), 300);
  ExpectColor(g.GetFramePixel(10, 10), 255, 0, 0);
}

TEST(Draw, TextFollowsTheAlignmentCodes) {
  const std::vector<unsigned char> font = ReadBytes(TestFontPath());
  ASSERT_FALSE(font.empty()) << "test font missing: " << TestFontPath();
  Editor e([&](IGraphics* g) {
    ASSERT_TRUE(g->LoadFont("Sans", TestFontPath()));
    g->AttachControl(new ProbeFill(g->GetBounds()));
  });
  IGraphics& g = e.G();
  g.DrawIfDirty();
  ASSERT_EQ(DarkPixels(g, 0, 0, 600, 290), 0);

  struct Case {
    EAlign align;
    EVAlign valign;
  };
  const IRECT box(100.f, 100.f, 300.f, 160.f);
  for (const Case& c : {Case{EAlign::Near, EVAlign::Top}, Case{EAlign::Center, EVAlign::Middle},
                        Case{EAlign::Far, EVAlign::Bottom}}) {
    g.SetAllControlsDirty();
    g.DrawIfDirty();
    const IText style(17.f, COLOR_BLACK, "Sans", c.align, c.valign);
    g.DrawText(style, "100 %", box);
    IRECT measured = box;
    const float width = g.MeasureText(style, "100 %", measured);
    EXPECT_GT(width, 30.f);
    EXPECT_LT(width, 60.f);
    // Every inked pixel lies in the measured box (a pixel of slack for anti-aliasing), none outside it.
    const int inside = DarkPixels(g, static_cast<int>(measured.L) - 1, static_cast<int>(measured.T) - 1,
                                  static_cast<int>(measured.R) + 2, static_cast<int>(measured.B) + 2);
    EXPECT_GT(inside, 40);
    EXPECT_EQ(DarkPixels(g, 0, 0, 600, 290), inside);
    switch (c.align) {
      case EAlign::Near: EXPECT_NEAR(measured.L, 100.f, 0.01f); break;
      case EAlign::Center: EXPECT_NEAR(measured.MW(), 200.f, 0.01f); break;
      case EAlign::Far: EXPECT_NEAR(measured.R, 300.f, 0.01f); break;
    }
    switch (c.valign) {
      case EVAlign::Top: EXPECT_NEAR(measured.T, 100.f, 0.01f); break;
      case EVAlign::Middle: EXPECT_NEAR(measured.MH(), 130.f, 0.01f); break;
      case EVAlign::Bottom: EXPECT_NEAR(measured.B, 160.f, 0.01f); break;
    }
  }
  // A text style naming a font that was never loaded still draws, in the loaded one; no font at all: nothing.
  g.SetAllControlsDirty();
  g.DrawIfDirty();
  g.DrawText(IText(17.f, COLOR_BLACK, "Unknown"), "x", box);
  EXPECT_GT(DarkPixels(g, 100, 100, 300, 160), 0);
  Plug other;
  IGraphicsHeadless bare(other, 100, 100);
  bare.DrawText(IText(17.f, COLOR_BLACK), "x", bare.GetBounds());
  EXPECT_EQ(DarkPixels(bare, 0, 0, 100, 100), 0);
}

TEST(Draw, TriangleAndOnlyDirtyAreasRedraw) {
  Artwork art;
  IBitmapControl* red = nullptr;
  Editor e([&](IGraphics* g) {
    g->AttachBackground(art.Path("bg.png").c_str());
    red = static_cast<IBitmapControl*>(g->AttachControl(new IBitmapControl(10.f, 10.f, g->LoadBitmap(art.Path("red.png").c_str()))));
    g->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_BLACK, COLOR_BLACK, COLOR_BLACK, 17.f);
  });
  IGraphics& g = e.G();
  IRECT dirty;
  EXPECT_TRUE(g.IsDirty(dirty));
  g.DrawIfDirty();
  EXPECT_FALSE(g.IsDirty(dirty));
  EXPECT_FALSE(g.DrawIfDirty());
  // The resizer: a triangle over the lower-right half of its square.
  ExpectColor(g.GetFramePixel(597, 287), 0, 0, 0);
  ExpectColor(g.GetFramePixel(586, 276), 255, 255, 255);
  // Scribble outside any dirty area; a redraw of one control leaves it alone.
  g.FillRect(COLOR_BLUE, IRECT(200.f, 200.f, 210.f, 210.f));
  red->SetDirty(false);
  ASSERT_TRUE(g.IsDirty(dirty));
  EXPECT_EQ(dirty, IRECT(10.f, 10.f, 30.f, 30.f));
  g.DrawIfDirty();
  ExpectColor(g.GetFramePixel(205, 205), 0, 0, 255);
  g.SetAllControlsDirty();
  g.DrawIfDirty();
  ExpectColor(g.GetFramePixel(205, 205), 255, 255, 255);
  // RGBA bytes come out straight (not premultiplied).
  const std::vector<unsigned char> rgba = g.GetFrameRGBA();
  ASSERT_EQ(rgba.size(), static_cast<size_t>(600 * 290 * 4));
  const unsigned char* p = &rgba[(20 * 600 + 20) * 4];
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[3], 255);
}

TEST(Draw, ValueEntryFieldIsDrawnOverItsControl) {
  Artwork art;
  const std::vector<unsigned char> font = ReadBytes(TestFontPath());
  ASSERT_FALSE(font.empty());
  IBitmapControl* c = nullptr;
  Editor e([&](IGraphics* g) {
    g->AttachBackground(art.Path("bg.png").c_str());
    g->LoadFont("Sans", TestFontPath());
    c = static_cast<IBitmapControl*>(g->AttachControl(new IBitmapControl(IRECT(100.f, 100.f, 160.f, 160.f), IBitmap(), kGain)));
    c->SetText(IText(12.f, COLOR_RED, "Sans", EAlign::Center, EVAlign::Top, 0.f, COLOR_BLUE, COLOR_WHITE));
  });
  IGraphics& g = e.G();
  g.DrawIfDirty();
  c->DisablePrompt(false);
  c->PromptUserInput(0);
  g.DrawIfDirty();
  // The field's background colour from the style, 40 x 16 centred on (130, 130).
  ExpectColor(g.GetFramePixel(111, 123), 0, 0, 255);
  ExpectColor(g.GetFramePixel(148, 137), 0, 0, 255);
  ExpectColor(g.GetFramePixel(108, 130), 255, 255, 255);
  g.CancelTextEntry();
  g.DrawIfDirty();
  ExpectColor(g.GetFramePixel(111, 123), 255, 255, 255);
}

TEST(Draw, ShrinkingAveragesFineDetail) {
  TempDir dir;
  // One-pixel black and white stripes at twice the editor scale: any smooth shrink shows mid grey.
  ASSERT_TRUE(WritePNG(dir / "stripes@2x.png", 80, 80, [](int x, int) { return x % 2 ? 0xFFFFFFFFu : 0xFF000000u; }));
  for (float scale : {1.f, 0.75f, 0.5f}) {
    SCOPED_TRACE(scale);
    Editor e([&](IGraphics* g) {
      g->AttachControl(new IBitmapControl(20.f, 20.f, g->LoadBitmap((dir / "stripes.png").c_str())));
    });
    e.G().Resize(600, 290, scale);
    e.G().DrawIfDirty();
    for (int x = static_cast<int>(25 * scale); x < static_cast<int>(55 * scale); ++x) {
      const IColor c = e.G().GetFramePixel(x, static_cast<int>(40 * scale));
      EXPECT_NEAR(c.R, 128, 12) << "x " << x;
      EXPECT_EQ(c.A, 255);
    }
  }
}

TEST(Draw, TextTurnsByItsAngle) {
  Editor e([&](IGraphics* g) {
    ASSERT_TRUE(g->LoadFont("Sans", TestFontPath()));
    g->AttachControl(new ProbeFill(g->GetBounds()));
  });
  IGraphics& g = e.G();
  // The extent of the ink: width and height in pixels.
  auto inkExtent = [&g](int& w, int& h) {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int y = 0; y < g.FrameHeight(); ++y)
      for (int x = 0; x < g.FrameWidth(); ++x) {
        const IColor c = g.GetFramePixel(x, y);
        if (c.R + c.G + c.B < 3 * 128) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
      }
    w = x1 - x0 + 1;
    h = y1 - y0 + 1;
    return (x0 + x1) / 2.f;
  };
  const IRECT box(200.f, 100.f, 400.f, 200.f);
  int w0 = 0, h0 = 0, w90 = 0, h90 = 0;
  g.DrawIfDirty();
  g.DrawText(IText(20.f, COLOR_BLACK, "Sans", EAlign::Center, EVAlign::Middle), "WIDTH", box);
  const float mid0 = inkExtent(w0, h0);
  g.SetAllControlsDirty();
  g.DrawIfDirty();
  g.DrawText(IText(20.f, COLOR_BLACK, "Sans", EAlign::Center, EVAlign::Middle, 90.f), "WIDTH", box);
  const float mid90 = inkExtent(w90, h90);
  EXPECT_GT(w0, 2 * h0);
  EXPECT_NEAR(w90, h0, 3);
  EXPECT_NEAR(h90, w0, 3);
  EXPECT_NEAR(mid0, 300.f, 3.f);
  EXPECT_NEAR(mid90, 300.f, 3.f);
}
