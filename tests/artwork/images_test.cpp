// The editor's committed images: stored format, pixel sizes and frame layout as the layout and the
// bitmap controls rely on them, and what the frames show (which end a fill starts from, where the
// meters' moving parts stand). Runs on the test's thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <stdlib.h>  // mkdtemp

#include "png_file.h"

namespace artwork_test {
namespace {

// The name the editor's image lookup forms for scale 2 with the pattern "%s@%dx%s".
std::string AtScale2(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  char name[256];
  std::snprintf(name, sizeof name, "%s@%dx%s", fileName.substr(0, dot).c_str(), 2, fileName.substr(dot).c_str());
  return name;
}

std::string ResourcePath(const std::string& fileName) { return std::string(SPANWRIGHT_RESOURCE_DIR) + "/" + fileName; }

// Decoding the long strips takes a moment; every test shares one decode of each image.
const PngFile& Image(const std::string& fileName) {
  static std::map<std::string, PngFile> cache;
  auto it = cache.find(fileName);
  if (it == cache.end()) it = cache.emplace(fileName, LoadPng(ResourcePath(AtScale2(fileName)))).first;
  return it->second;
}

// One frame of a vertical strip: frame k (from 1) starts k - 1 frame heights down.
struct Frame {
  const PngFile& png;
  int top;
  int height;
  Rgba8 At(int x, int y) const { return png.At(x, top + y); }
  int Width() const { return png.width; }

  template <class Pred>
  int Count(Pred pred) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < Width(); ++x) n += pred(At(x, y)) ? 1 : 0;
    return n;
  }
  // Mean x of the pixels that satisfy pred; NaN when there are none.
  template <class Pred>
  double MeanX(Pred pred) const {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < Width(); ++x)
        if (pred(At(x, y))) { sum += x + 0.5; ++n; }
    return n ? sum / n : std::nan("");
  }
};

Frame FrameOf(const PngFile& png, int frames, int frameNumber) {
  const int height = png.height / frames;
  return {png, (frameNumber - 1) * height, height};
}

// ---- format and sizes ----

struct ImageRow {
  const char* fileName;
  int frames;
  int widthPx, heightPx;      // whole image
  int framePxHeight;          // one frame, in pixels
  int widthUnits, heightUnits;            // whole image in editor units
  int frameUnitsWidth, frameUnitsHeight;  // one frame in editor units
};

const ImageRow kImages[] = {
    {"Background.png", 1, 1200, 580, 580, 600, 290, 600, 290},
    {"corrMeter.png", 101, 459, 1818, 18, 229, 909, 229, 9},
    {"widthMeter.png", 81, 480, 13122, 162, 240, 6561, 240, 81},
    {"widthKnob.png", 1, 37, 68, 68, 18, 34, 18, 34},
    {"widthKnobBkg.png", 1, 485, 120, 120, 242, 60, 242, 60},
    {"Knob.png", 101, 120, 12120, 120, 60, 6060, 60, 60},
    {"trimKnob.png", 101, 120, 12120, 120, 60, 6060, 60, 60},
    {"limiterBtn.png", 2, 51, 102, 51, 25, 51, 25, 25},
};

TEST(EditorImages, AreEightBitRgbaPngsOfTheLayoutsSizesAndFrameCounts) {
  for (const ImageRow& row : kImages) {
    SCOPED_TRACE(row.fileName);
    const PngFile& png = Image(row.fileName);
    ASSERT_TRUE(png.decoded) << "cannot decode " << ResourcePath(AtScale2(row.fileName));
    EXPECT_EQ(png.headerBitDepth, 8);
    EXPECT_EQ(png.headerColourType, 6);  // truecolour with alpha
    EXPECT_EQ(png.storedChannels, 4);
    EXPECT_EQ(png.width, row.widthPx);
    EXPECT_EQ(png.height, row.heightPx);
    EXPECT_EQ(row.framePxHeight * row.frames, png.height) << "frames do not tile the strip";
    // The editor divides pixel sizes by the scale 2, truncating, then the height by the frame count.
    EXPECT_EQ(png.width / 2, row.widthUnits);
    EXPECT_EQ(png.height / 2, row.heightUnits);
    EXPECT_EQ(png.width / 2, row.frameUnitsWidth);
    EXPECT_EQ(png.height / 2 / row.frames, row.frameUnitsHeight);
  }
}

TEST(EditorImages, ControlsGetTheirRectanglesFromTheFrameSizes) {
  struct Placement {
    const char* fileName;
    int frames;
    double x, y, right, bottom;
  };
  const Placement placements[] = {
      {"Background.png", 1, 0, 0, 600, 290},
      {"corrMeter.png", 101, 35.5, 200, 264.5, 209},
      {"widthMeter.png", 81, 31, 47, 271, 128},
      {"widthKnobBkg.png", 1, 326.5, 57.5, 568.5, 117.5},
      {"Knob.png", 101, 315, 147.5, 375, 207.5},
      {"Knob.png", 101, 418, 147.5, 478, 207.5},
      {"trimKnob.png", 101, 521, 147.5, 581, 207.5},
      {"limiterBtn.png", 2, 332, 216, 357, 241},
      {"limiterBtn.png", 2, 436, 216, 461, 241},
      {"limiterBtn.png", 2, 540, 216, 565, 241},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.fileName);
    const PngFile& png = Image(p.fileName);
    ASSERT_TRUE(png.decoded);
    EXPECT_DOUBLE_EQ(p.x + png.width / 2, p.right);
    EXPECT_DOUBLE_EQ(p.y + png.height / 2 / p.frames, p.bottom);
  }
  // The slider handle, at value v, covers (326.5 + 224 v, 57.5, 344.5 + 224 v, 91.5): it travels
  // the track's width less its own.
  const int handleUnitsW = Image("widthKnob.png").width / 2, handleUnitsH = Image("widthKnob.png").height / 2;
  EXPECT_EQ(Image("widthKnobBkg.png").width / 2 - handleUnitsW, 224);
  EXPECT_DOUBLE_EQ(326.5 + handleUnitsW, 344.5);
  EXPECT_DOUBLE_EQ(57.5 + handleUnitsH, 91.5);
}

// ---- what the single images show ----

TEST(EditorImages, BackgroundIsOpaqueEverywhere) {
  const PngFile& png = Image("Background.png");
  ASSERT_TRUE(png.decoded);
  int seeThrough = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) seeThrough += png.At(x, y).a != 255 ? 1 : 0;
  EXPECT_EQ(seeThrough, 0);
}

TEST(EditorImages, BackgroundCarriesTheRedWedgeTrackThatWidensTowards200Percent) {
  const PngFile& png = Image("Background.png");
  ASSERT_TRUE(png.decoded);
  // The handle's centre travels from x 335.5 (0 %) to 559.5 (200 %) and its height spans
  // y 57.5 to 91.5; the wedge lies under it.
  auto redInColumn = [&](double fraction) {
    const int x = static_cast<int>(2 * (335.5 + 224 * fraction));
    int n = 0;
    for (int y = 2 * 57.5; y < 2 * 91.5; ++y) n += IsRed(png.At(x, y)) ? 1 : 0;
    return n;
  };
  const int nearMono = redInColumn(0.15), middle = redInColumn(0.5), nearWiden = redInColumn(0.95);
  EXPECT_GE(nearMono, 1);
  EXPECT_GT(middle, nearMono);
  EXPECT_GT(nearWiden, middle);
  EXPECT_EQ(redInColumn(-0.1), 0) << "red beyond the 0 % end";
}

TEST(EditorImages, SliderTrackImageIsFullyTransparent) {
  const PngFile& png = Image("widthKnobBkg.png");
  ASSERT_TRUE(png.decoded);
  int visible = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) visible += png.At(x, y).a != 0 ? 1 : 0;
  EXPECT_EQ(visible, 0);
}

TEST(EditorImages, HandleIsAnUprightWhiteOvalWithADarkCentreLine) {
  const PngFile& png = Image("widthKnob.png");
  ASSERT_TRUE(png.decoded);
  const int cx = png.width / 2, cy = png.height / 2;
  const Rgba8 centre = png.At(cx, cy);
  EXPECT_GT(centre.a, 200);
  EXPECT_LT(centre.r + centre.g + centre.b, 3 * 80) << "centre line is not dark";
  EXPECT_TRUE(IsWhite(png.At(cx - 8, cy)));
  EXPECT_TRUE(IsWhite(png.At(cx + 8, cy)));
  for (const auto& corner : {std::pair{0, 0}, {png.width - 1, 0}, {0, png.height - 1}, {png.width - 1, png.height - 1}})
    EXPECT_EQ(png.At(corner.first, corner.second).a, 0) << "corner " << corner.first << "," << corner.second;
  int left = png.width, right = -1, top = png.height, bottom = -1;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x)
      if (png.At(x, y).a > 128) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_GT(bottom - top, 3 * (right - left) / 2) << "the cap is not upright";
}

TEST(EditorImages, ButtonShowsGreyForOffAndTheSameButtonLitRedForOn) {
  const PngFile& png = Image("limiterBtn.png");
  ASSERT_TRUE(png.decoded);
  const Frame off = FrameOf(png, 2, 1), on = FrameOf(png, 2, 2);
  const Rgba8 grey = off.At(25, 25), red = on.At(25, 25);
  EXPECT_EQ(grey.a, 255);
  EXPECT_LT(std::abs(grey.r - grey.g), 16);
  EXPECT_LT(std::abs(grey.g - grey.b), 16);
  EXPECT_GT(grey.r, 50);
  EXPECT_LT(grey.r, 210);
  EXPECT_TRUE(IsRed(red)) << red.r << "," << red.g << "," << red.b << "," << red.a;
  EXPECT_EQ(off.Count(IsRed), 0);
  EXPECT_GT(on.Count(IsRed), 400);
  // Same button: the opaque footprint of both frames matches.
  auto opaque = [](const Rgba8& p) { return p.a > 200; };
  EXPECT_NEAR(off.Count(opaque), on.Count(opaque), 60);
}

TEST(EditorImages, ButtonStatesLineUpAsTheEditorReadsTheirOddSizedFrames) {
  // The editor sees 51 units of strip and 25-unit frames, so at scale 2 it shows frame k from the
  // 50-pixel window that starts 50 (k - 1) pixels down.
  const PngFile& png = Image("limiterBtn.png");
  ASSERT_TRUE(png.decoded);
  const int frameUnits = png.height / 2 / 2;
  ASSERT_EQ(frameUnits, 25);
  auto centre = [&](int frameNumber, double& meanX, double& meanY) {
    const int top = (frameNumber - 1) * frameUnits * 2;
    double sx = 0, sy = 0, sum = 0;
    for (int y = 0; y < frameUnits * 2; ++y)
      for (int x = 0; x < png.width; ++x) {
        const double a = png.At(x, top + y).a;
        sx += a * x, sy += a * y, sum += a;
      }
    meanX = sx / sum, meanY = sy / sum;
  };
  double offX = 0, offY = 0, onX = 0, onY = 0;
  centre(1, offX, offY);
  centre(2, onX, onY);
  EXPECT_NEAR(onX, offX, 0.3);
  EXPECT_NEAR(onY, offY, 0.3) << "the button jumps when it is switched";
  // The rows outside both windows stay empty: the last row of frame 1, which the editor shows at
  // the top of frame 2, and the last row of the strip, which it never shows.
  for (int x = 0; x < png.width; ++x) {
    EXPECT_EQ(png.At(x, png.height / 2 - 1).a, 0) << x;
    EXPECT_EQ(png.At(x, png.height - 1).a, 0) << x;
  }
}

// ---- knob strips ----

int RedIn(const PngFile& png, int frame) { return FrameOf(png, 101, frame).Count(IsRed); }

TEST(EditorImages, KnobArcFillsRedFromItsMinimumEnd) {
  const PngFile& png = Image("Knob.png");
  ASSERT_TRUE(png.decoded);
  EXPECT_LT(RedIn(png, 1), 10) << "the minimum shows a fill";
  const int full = RedIn(png, 101);
  EXPECT_GT(full, 600);
  int previous = 0;
  for (int frame = 1; frame <= 101; ++frame) {
    const int red = RedIn(png, frame);
    EXPECT_GE(red, previous - 2) << "the fill shrinks at frame " << frame;
    previous = red;
  }
  // Half-way the fill covers the left half of the arc, from the bottom left up to the top.
  const Frame half = FrameOf(png, 101, 51);
  EXPECT_NEAR(half.Count(IsRed), full / 2.0, full * 0.08);
  EXPECT_LT(half.MeanX(IsRed), 60 - 15);
  // A quarter of the way it has only climbed the lower left.
  const Frame quarter = FrameOf(png, 101, 26);
  EXPECT_NEAR(quarter.Count(IsRed), full / 4.0, full * 0.08);
  EXPECT_LT(quarter.MeanX(IsRed), half.MeanX(IsRed));
}

TEST(EditorImages, TrimKnobArcFillsRedFromTheTopToEitherSide) {
  const PngFile& png = Image("trimKnob.png");
  ASSERT_TRUE(png.decoded);
  EXPECT_LT(RedIn(png, 51), 10) << "the middle value shows a fill";
  int previous = RedIn(png, 51);
  for (int frame = 52; frame <= 101; ++frame) {
    const int red = RedIn(png, frame);
    EXPECT_GE(red, previous - 2) << "the fill shrinks at frame " << frame;
    previous = red;
  }
  previous = RedIn(png, 51);
  for (int frame = 50; frame >= 1; --frame) {
    const int red = RedIn(png, frame);
    EXPECT_GE(red, previous - 2) << "the fill shrinks at frame " << frame;
    previous = red;
  }
  const Frame lowest = FrameOf(png, 101, 1), highest = FrameOf(png, 101, 101);
  EXPECT_LT(lowest.MeanX(IsRed), 60 - 15) << "minimum fill is not on the left";
  EXPECT_GT(highest.MeanX(IsRed), 60 + 15) << "maximum fill is not on the right";
  EXPECT_NEAR(lowest.Count(IsRed), highest.Count(IsRed), highest.Count(IsRed) * 0.05);
  // Each side is half of the full arc that the plain knob shows at its maximum.
  EXPECT_NEAR(highest.Count(IsRed), RedIn(Image("Knob.png"), 101) / 2.0, highest.Count(IsRed) * 0.15);
}

TEST(EditorImages, KnobPointerIsWhiteAndFollowsTheValue) {
  for (const char* name : {"Knob.png", "trimKnob.png"}) {
    SCOPED_TRACE(name);
    const PngFile& png = Image(name);
    ASSERT_TRUE(png.decoded);
    const double atMin = FrameOf(png, 101, 1).MeanX(IsWhite);
    const double atMid = FrameOf(png, 101, 51).MeanX(IsWhite);
    const double atMax = FrameOf(png, 101, 101).MeanX(IsWhite);
    EXPECT_LT(atMin, 60 - 5);
    EXPECT_NEAR(atMid, 60, 2);
    EXPECT_GT(atMax, 60 + 5);
  }
}

// ---- meter strips ----

// Columns of a width-meter frame that hold a red line over most of the frame's height.
std::vector<int> LitColumns(const Frame& frame) {
  std::vector<int> columns;
  for (int x = 0; x < frame.Width(); ++x) {
    int red = 0;
    for (int y = 0; y < frame.height; ++y) red += IsRed(frame.At(x, y)) ? 1 : 0;
    if (red > frame.height / 2) columns.push_back(x);
  }
  return columns;
}

TEST(EditorImages, WidthMeterLinesMeetInTheMiddleAndMoveApartToTheEnds) {
  const PngFile& png = Image("widthMeter.png");
  ASSERT_TRUE(png.decoded);
  const int width = png.width;  // 480
  auto within = [](const std::vector<int>& xs, int lo, int hi) {
    for (int x : xs)
      if (x < lo || x > hi) return false;
    return !xs.empty();
  };
  auto leftOf = [](const std::vector<int>& xs, int mid) {
    std::vector<int> out;
    for (int x : xs)
      if (x < mid) out.push_back(x);
    return out;
  };
  // Frame 1 (mono): one line in the middle.
  EXPECT_TRUE(within(LitColumns(FrameOf(png, 81, 1)), width / 2 - 5, width / 2 + 5));
  // Frame 41 (100 %): a quarter of the width from the middle on either side.
  const std::vector<int> quarter = LitColumns(FrameOf(png, 81, 41));
  EXPECT_TRUE(within(leftOf(quarter, width / 2), width / 4 - 6, width / 4 + 6));
  EXPECT_GE(quarter.back(), 3 * width / 4 - 6);
  EXPECT_LE(quarter.back(), 3 * width / 4 + 6);
  EXPECT_EQ(quarter.size(), 2 * leftOf(quarter, width / 2).size());
  // Frame 81 (200 %): at the two ends.
  const std::vector<int> ends = LitColumns(FrameOf(png, 81, 81));
  EXPECT_TRUE(within(leftOf(ends, width / 2), 0, 7));
  EXPECT_EQ(ends.size(), 2 * leftOf(ends, width / 2).size());
  EXPECT_GE(ends.back(), width - 8);

  int previousSpread = -1;
  for (int frame = 1; frame <= 81; ++frame) {
    SCOPED_TRACE(frame);
    const std::vector<int> lit = LitColumns(FrameOf(png, 81, frame));
    ASSERT_FALSE(lit.empty());
    for (int x : lit) {
      const bool mirrored = std::binary_search(lit.begin(), lit.end(), width - 1 - x) ||
                            std::binary_search(lit.begin(), lit.end(), width - x) ||
                            std::binary_search(lit.begin(), lit.end(), width - 2 - x);
      EXPECT_TRUE(mirrored) << "column " << x << " has no mirror image";
    }
    EXPECT_LE(leftOf(lit, width / 2).size(), 8u) << "the lines are not thin";
    const int spread = lit.back() - width / 2;
    EXPECT_GT(spread, previousSpread) << "the lines do not move apart";
    previousSpread = spread;
    // Away from the lines and their glow the strip is see-through: beside the lines while they are
    // close together, then between them.
    const Frame f = FrameOf(png, 81, frame);
    EXPECT_EQ(f.At(frame <= 10 ? 0 : width / 2, f.height / 2).a, 0);
  }
}

TEST(EditorImages, CorrelationPillMovesFromTheLeftEndToTheRightEnd) {
  const PngFile& png = Image("corrMeter.png");
  ASSERT_TRUE(png.decoded);
  auto visible = [](const Rgba8& p) { return p.a > 128; };
  const double width = png.width;  // 459
  double previous = -1;
  for (int frame = 1; frame <= 101; ++frame) {
    SCOPED_TRACE(frame);
    const Frame f = FrameOf(png, 101, frame);
    const double centre = f.MeanX(visible);
    ASSERT_FALSE(std::isnan(centre));
    EXPECT_GT(centre, previous) << "the pill does not move right";
    previous = centre;
    EXPECT_GT(f.Count(IsWhite), 40) << "no white pill";
    EXPECT_LT(f.Count(visible), 18 * 459 / 10) << "the indicator is not small";
  }
  EXPECT_LT(FrameOf(png, 101, 1).MeanX(visible), width * 0.06);
  EXPECT_NEAR(FrameOf(png, 101, 51).MeanX(visible), width / 2, 2);
  EXPECT_GT(FrameOf(png, 101, 101).MeanX(visible), width * 0.94);
}

TEST(EditorImages, EveryFrameOfEveryShownImageHasContent) {
  for (const ImageRow& row : kImages) {
    if (std::string(row.fileName) == "widthKnobBkg.png") continue;  // sizes the slider only
    SCOPED_TRACE(row.fileName);
    const PngFile& png = Image(row.fileName);
    ASSERT_TRUE(png.decoded);
    for (int frame = 1; frame <= row.frames; ++frame)
      EXPECT_GT(FrameOf(png, row.frames, frame).Count([](const Rgba8& p) { return p.a > 128; }), 20)
          << "frame " << frame << " is empty";
  }
}

#ifdef SPANWRIGHT_ARTWORK_TOOL
// The committed images are what the generator draws now: a change to the art that was not
// regenerated (or an edit of the PNGs by hand) shows up here.
TEST(EditorImages, CommittedImagesAreTheGeneratorsCurrentOutput) {
  std::string pattern = (std::filesystem::temp_directory_path() / "spanwright-artwork-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path out = pattern;
  const std::string command = std::string("\"") + SPANWRIGHT_ARTWORK_TOOL + "\" --font \"" +
                              ResourcePath("Poppins-Medium.ttf") + "\" --out \"" + out.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const ImageRow& row : kImages) {
    SCOPED_TRACE(row.fileName);
    const PngFile& committed = Image(row.fileName);
    const PngFile fresh = LoadPng((out / AtScale2(row.fileName)).string());
    ASSERT_TRUE(fresh.decoded);
    ASSERT_EQ(fresh.width, committed.width);
    ASSERT_EQ(fresh.height, committed.height);
    int worst = 0;
    for (std::size_t i = 0; i < fresh.rgba.size(); ++i)
      worst = std::max(worst, std::abs(int(fresh.rgba[i]) - int(committed.rgba[i])));
    EXPECT_LE(worst, 2) << "regenerate with the regenerate_artwork target";
  }
  std::filesystem::remove_all(out);
}
#endif

}  // namespace
}  // namespace artwork_test
