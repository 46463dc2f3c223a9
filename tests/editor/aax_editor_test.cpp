// Spanwright2's editor as the AAX build makes it: the context carries the module handle, the images and the
// font come out of the library's embedded table whatever the current folder, and value entry shows its text a
// quarter larger than the value text. Test thread only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "AAX_Library.h"
#include "IControls.h"
#include "IGraphics.h"
#include "IKnobControl.h"
#include "ISliderControl.h"
#include "Spanwright2.h"

namespace {

using namespace iplug::igraphics;

class AaxEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nothing can be found by accident through the current folder or the shared folder.
    ASSERT_EQ(::chdir("/"), 0);
    ::setenv("XDG_MUSIC_DIR", "/nonexistent-music-folder", 1);
    plug.reset(static_cast<Spanwright2*>(iplug::MakePlug(iplug::InstanceInfo())));
    ASSERT_NE(plug, nullptr);
    ASSERT_NE(plug->OpenWindow(nullptr), nullptr);
  }
  void TearDown() override {
    if (plug) plug->CloseWindow();
  }
  IGraphics& UI() { return *plug->GetUI(); }

  std::unique_ptr<Spanwright2> plug;
};

TEST_F(AaxEditorTest, ContextCarriesTheModuleHandleAndNoBundleSettings) {
  EXPECT_NE(UI().GetWinModuleHandle(), nullptr);
  EXPECT_EQ(UI().GetWinModuleHandle(), AAX::ModuleHandle());
  EXPECT_STREQ(UI().GetBundleID(), "");
  EXPECT_STREQ(UI().GetSharedResourcesSubPath(), "");
  EXPECT_EQ(UI().Width(), 600);
  EXPECT_EQ(UI().Height(), 290);
  EXPECT_EQ(UI().FPS(), 60);
  EXPECT_FLOAT_EQ(UI().GetDrawScale(), 1.f);
}

TEST_F(AaxEditorTest, ImagesAndFontComeFromTheEmbeddedTable) {
  ASSERT_EQ(UI().NControls(), 10);
  for (int i = 0; i < UI().NControls(); ++i) {
    const IBitmap& bitmap = dynamic_cast<IBitmapBase&>(*UI().GetControl(i)).GetBitmap();
    EXPECT_TRUE(bitmap.IsValid()) << "control " << i;
    EXPECT_EQ(bitmap.GetScale(), 2) << "control " << i;
  }
  EXPECT_TRUE(dynamic_cast<ISliderControl&>(*UI().GetControl(3)).GetTrackBitmap().IsValid());
  EXPECT_TRUE(UI().FontIsLoaded("Poppins-Medium"));
  // The frames come out at the designed sizes, so the images are the right ones.
  EXPECT_EQ(UI().GetControl(1)->GetRECT(), IRECT(35.5f, 200, 264.5f, 209));
  EXPECT_EQ(UI().GetControl(2)->GetRECT(), IRECT(31, 47, 271, 128));
  EXPECT_EQ(UI().GetControl(9)->GetRECT(), IRECT(540, 216, 565, 241));
}

TEST_F(AaxEditorTest, ValueEntryTextIsAQuarterLarger) {
  const struct {
    int idx;
    float x, y;
  } rows[] = {{4, 345, 177.5f}, {5, 448, 177.5f}, {6, 551, 177.5f}, {3, 447.5f, 70}};
  for (const auto& row : rows) {
    ASSERT_TRUE(UI().OnMouseDblClick(row.x, row.y, IMouseMod(true)));
    ASSERT_TRUE(UI().TextEntryIsOpen());
    EXPECT_EQ(UI().GetTextEntryControl(), UI().GetControl(row.idx));
    EXPECT_FLOAT_EQ(UI().GetTextEntryStyle().mSize, 21.25f);
    EXPECT_FLOAT_EQ(UI().GetControl(row.idx)->GetText().mSize, 17.f) << "the value text keeps its size";
    UI().CancelTextEntry();
  }
}

}  // namespace
