// The AAX build's value entry, whose text is a quarter larger than the value text (21.25 units in a 16-unit
// field): opening it on each knob and the slider and typing the widest values paint nothing outside the field.
// Test thread only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "IGraphics.h"
#include "Spanwright2.h"

namespace {

using namespace iplug::igraphics;

// A fresh editor is opened for each pair of scales, so each pair starts from the layout's own
// state and not from what earlier rows left behind.
TEST(AaxValueEntry, PaintsNothingOutsideItsField) {
  // As in the editor test, the current folder is the root and the music folder does not exist, so
  // the images and font must come from somewhere other than those folders.
  ASSERT_EQ(::chdir("/"), 0);
  ::setenv("XDG_MUSIC_DIR", "/nonexistent-music-folder", 1);
  const struct {
    float x, y;       // where the double click lands
    const char* typed;
  } rows[] = {{345, 177.5f, "0.55"}, {448, 177.5f, "300"}, {551, 177.5f, "-4.9"}, {447.5f, 70, "200"}};
  const struct {
    float draw, screen;
  } scales[] = {{1.f, 1.f}, {1.5f, 2.f}, {0.67f, 1.f}};
  for (const auto& s : scales) {
    std::unique_ptr<Spanwright2> plug(static_cast<Spanwright2*>(iplug::MakePlug(iplug::InstanceInfo())));
    ASSERT_NE(plug->OpenWindow(nullptr), nullptr);
    IGraphics& ui = *plug->GetUI();
    ui.SetScreenScale(s.screen);
    ui.Resize(600, 290, s.draw);
    // A first full draw gives the frame each row compares against; nothing is open yet.
    ui.DrawIfDirty();
    for (const auto& row : rows) {
      SCOPED_TRACE("draw scale " + std::to_string(s.draw) + ", screen scale " + std::to_string(s.screen) +
                   ", typing " + row.typed);
      // Each row closes its entry before the next begins, so the frame before opening should be
      // the same for every row.
      const std::vector<unsigned char> before = ui.GetFrameRGBA();
      ASSERT_TRUE(ui.OnMouseDblClick(row.x, row.y, IMouseMod(true)));
      ASSERT_TRUE(ui.TextEntryIsOpen());
      ASSERT_FLOAT_EQ(ui.GetTextEntryStyle().mSize, 21.25f);
      const float k = ui.GetTotalScale();
      const IRECT f = ui.GetTextEntryRect();
      // The field is turned into frame pixels and widened outward, so a pixel the field only
      // partly covers counts as inside: an edge at 169.5 units with k = 0.67 lands at 113.565 and
      // the field starts at pixel 113.
      const IRECT field(std::floor(f.L * k), std::floor(f.T * k), std::ceil(f.R * k), std::ceil(f.B * k));
      // This draws whatever is dirty, then counts pixels outside the field whose four RGBA bytes
      // differ from the frame before the entry opened.
      auto changedOutside = [&]() {
        ui.DrawIfDirty();
        const std::vector<unsigned char> now = ui.GetFrameRGBA();
        int changed = 0;
        for (int y = 0; y < ui.FrameHeight(); ++y)
          for (int x = 0; x < ui.FrameWidth(); ++x) {
            if (field.Contains(static_cast<float>(x), static_cast<float>(y))) continue;
            // Each row of the frame holds FrameWidth pixels of 4 bytes each.
            const size_t i = (static_cast<size_t>(y) * ui.FrameWidth() + x) * 4;
            if (!std::equal(&now[i], &now[i + 4], &before[i])) ++changed;
          }
        return changed;
      };
      EXPECT_EQ(changedOutside(), 0) << "opened";
      // Each row types the widest value for its control, one character at a time, as key presses
      // would arrive.
      for (const char* c = row.typed; *c; ++c) ui.OnTextEntryChar(*c);
      EXPECT_EQ(changedOutside(), 0) << "typed";
      ui.OnTextEntryKey(IGraphics::kKeyHome);
      EXPECT_EQ(changedOutside(), 0) << "caret at the start";
      ui.CancelTextEntry();
      // Cancelling the entry does not end the double click's capture, so it is released here
      // before the next row's double click.
      ui.ReleaseMouseCapture();
      EXPECT_EQ(changedOutside(), 0) << "closed";
    }
    plug->CloseWindow();
  }
}

}  // namespace
