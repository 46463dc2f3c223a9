// Bitmap sizes in editor units, the scale search order, and where resources are found: bundle (only under its
// declared identifier), the Music-folder fallback, literal paths and a library's embedded table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Fixture.h"
#include "IPlugPaths.h"

using namespace fixture;

namespace {

// Runs a test body with HOME and the XDG variables pointed at a temporary home, restoring them afterwards.
class ScopedEnv {
 public:
  // Records whether the variable was set, and its old value, before changing it, so the destructor
  // can put back exactly what was there.
  ScopedEnv(const char* name, const char* value) : mName(name) {
    // Copied into a std::string at once, since the pointer getenv returns may not stay valid once
    // setenv or unsetenv changes the environment.
    if (const char* old = std::getenv(name)) {
      mHad = true;
      mOld = old;
    }
    // A null value removes the variable for the test rather than setting it empty, so a lookup
    // that reads it falls back as if it had never been set.
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // A variable that had no value before is removed again, not left set. Several ScopedEnv objects
  // are restored in the reverse order of their declaration.
  ~ScopedEnv() {
    if (mHad)
      ::setenv(mName.c_str(), mOld.c_str(), 1);
    else
      ::unsetenv(mName.c_str());
  }

 private:
  std::string mName, mOld;
  // Tells an unset variable apart from one set to the empty string, which mOld alone cannot.
  bool mHad = false;
};

// Creates every missing folder on the way. The exit status is not checked, so a failure shows only
// in the assertions that follow.
void MakeDirs(const std::string& path) { std::system(("mkdir -p '" + path + "'").c_str()); }

// One image: its pixel size, frame count and stacking direction, then the expected size in editor
// units and the size of one frame.
struct Sizes {
  const char* name;
  int pxW, pxH, frames;
  bool horizontal;
  int unitW, unitH, frameW, frameH;
};

}  // namespace

// At scale 2 each pixel size is halved and truncated, and a frame is the unit size divided by the
// frame count, truncated again. For corr.png, 459 px gives 229 units, 1818 px gives 909, and 909 /
// 101 gives 9. For strip.png, laid out horizontally, 153 px gives 76 units and 76 / 3 gives 25.
TEST(Bitmap, UnitAndFrameSizesTruncateOddPixelSizes) {
  // Images stored at twice the editor scale, as the product's artwork is.
  const Sizes table[] = {
      {"corr.png", 459, 1818, 101, false, 229, 909, 229, 9},
      {"width.png", 480, 13122, 81, false, 240, 6561, 240, 81},
      {"handle.png", 37, 68, 1, false, 18, 34, 18, 34},
      {"track.png", 485, 120, 1, false, 242, 60, 242, 60},
      {"button.png", 51, 102, 2, false, 25, 51, 25, 25},
      {"knob.png", 120, 12120, 101, false, 60, 6060, 60, 60},
      {"strip.png", 153, 51, 3, true, 76, 25, 25, 25},
  };
  TempDir dir;
  Plug plug;
  IGraphicsHeadless g(plug, 600, 290);
  for (const Sizes& s : table) {
    SCOPED_TRACE(s.name);
    const std::string base = std::string(s.name).substr(0, std::string(s.name).find('.'));
    ASSERT_TRUE(WriteSolidPNG(dir / (base + "@2x.png"), s.pxW, s.pxH, 0xFF808080));
    const IBitmap b = g.LoadBitmap((dir / s.name).c_str(), s.frames, s.horizontal);
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetScale(), 2);
    EXPECT_EQ(b.W(), s.unitW);
    EXPECT_EQ(b.H(), s.unitH);
    EXPECT_EQ(b.FW(), s.frameW);
    EXPECT_EQ(b.FH(), s.frameH);
    EXPECT_EQ(b.N(), s.frames);
  }
}

TEST(Bitmap, MissingImageIsAnEmptyBitmapThatNothingDividesBy) {
  Plug plug;
  IGraphicsHeadless g(plug, 100, 100);
  const IBitmap b = g.LoadBitmap("/nonexistent/none.png", 101);
  EXPECT_FALSE(b.IsValid());
  EXPECT_EQ(b.W(), 0);
  EXPECT_EQ(b.FW(), 0);
  EXPECT_EQ(b.FH(), 0);
  // Built with no image and zero frames. It reports one frame, so a frame size never divides by
  // zero.
  const IBitmap zeroFrames(nullptr, 0, false, "x");
  EXPECT_EQ(zeroFrames.N(), 1);
  EXPECT_EQ(zeroFrames.FH(), 0);
  // Controls built on it are empty and drawing them draws nothing.
  g.AttachControl(new IBKnobControl(10.f, 10.f, b, kGain));
  g.AttachControl(new IBSliderControl(10.f, 50.f, 100.f, b, b, kAmount, EDirection::Horizontal));
  // Alpha 0 at a pixel inside both controls shows that neither drew anything from the empty
  // bitmap.
  g.Draw(g.GetBounds());
  EXPECT_EQ(g.GetFramePixel(15, 15).A, 0);
}

// Loading the same file twice shares the image, while each IBitmap keeps the frame count it was
// loaded with.
TEST(Bitmap, CacheReturnsTheSameImageForNameAndScale) {
  TempDir dir;
  ASSERT_TRUE(WriteSolidPNG(dir / "a@2x.png", 4, 4, 0xFFFF0000));
  Plug plug;
  IGraphicsHeadless g(plug, 100, 100);
  const IBitmap a = g.LoadBitmap((dir / "a.png").c_str(), 1);
  const IBitmap b = g.LoadBitmap((dir / "a.png").c_str(), 2);
  EXPECT_EQ(a.GetAPIBitmap(), b.GetAPIBitmap());
  EXPECT_EQ(b.N(), 2);
}

// For example, with files at 1 and 3 and screen scale 2, scale 2 is missing and 3 is tried next,
// so 3 is found. With files at 2 and 3 and screen scale 1, 3 comes before 2.
TEST(Bitmap, ScaleSearchOrderFromScreenScalesOneTwoThree) {
  struct Case {
    std::vector<int> present;
    float screenScale;
    int found;
  };
  // Wanted scale (screen scale rounded up), then 3, then each lower scale not yet tried.
  const Case table[] = {
      {{2}, 1.f, 2}, {{2}, 2.f, 2}, {{2}, 3.f, 2},     {{1, 3}, 1.f, 1}, {{1, 3}, 2.f, 3}, {{1, 2}, 3.f, 2},
      {{1}, 2.f, 1}, {{1, 2, 3}, 1.f, 1}, {{2, 3}, 1.f, 3}, {{1, 2}, 1.5f, 2}, {{3}, 1.f, 3},
  };
  for (const Case& c : table) {
    TempDir dir;
    std::string desc = "screen " + std::to_string(c.screenScale) + " present";
    for (int s : c.present) {
      desc += " " + std::to_string(s);
      // The scale-1 file has no suffix. Each file is 10 * s pixels wide, so every one is 10 units
      // at its own scale.
      const std::string file = s == 1 ? "img.png" : "img@" + std::to_string(s) + "x.png";
      ASSERT_TRUE(WriteSolidPNG(dir / file, 10 * s, 10 * s, 0xFF000000));
    }
    SCOPED_TRACE(desc);
    Plug plug;
    IGraphicsHeadless g(plug, 100, 100);
    g.SetScreenScale(c.screenScale);
    const IBitmap b = g.LoadBitmap((dir / "img.png").c_str());
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetScale(), c.found);
    EXPECT_EQ(b.W(), 10);  // every scale's image is 10 units wide
  }
}

TEST(ResourceLookup, BundleOnlyUnderItsDeclaredIdentifierAndExtension) {
  TempDir dir;
  const std::string contents = dir / "Fixture.vst3/Contents";
  MakeDirs(contents + "/Resources");
  // Sets up the Contents folder with Resources and an architecture folder, as a VST3 bundle on
  // Linux has.
  MakeDirs(contents + "/x86_64-linux");
  {
    // The identifier's key and its string sit on separate lines, and the identifier must still be
    // read back.
    std::ofstream plist(contents + "/Info.plist");
    plist << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
             "  <key>CFBundleName</key><string>Fixture</string>\n"
             "  <key>CFBundleIdentifier</key>\n  <string>org.tests.fixture</string>\n</dict></plist>\n";
  }
  ASSERT_TRUE(WriteSolidPNG(contents + "/Resources/Knob@2x.png", 2, 2, 0xFF000000));
  EXPECT_EQ(ReadBundleIdentifier(contents), "org.tests.fixture");

  WDL_String path;
  EXPECT_TRUE(GetResourcePathFromBundleContents(contents, "Knob@2x.png", "png", path, "org.tests.fixture"));
  EXPECT_EQ(std::string(path.Get()), contents + "/Resources/Knob@2x.png");
  // The extension matches without regard to case. A different or empty identifier, another
  // extension, or a missing file all fail.
  EXPECT_TRUE(GetResourcePathFromBundleContents(contents, "Knob@2x.png", "PNG", path, "org.tests.fixture"));
  EXPECT_FALSE(GetResourcePathFromBundleContents(contents, "Knob@2x.png", "png", path, "org.tests.other"));
  EXPECT_FALSE(GetResourcePathFromBundleContents(contents, "Knob@2x.png", "png", path, ""));
  EXPECT_FALSE(GetResourcePathFromBundleContents(contents, "Knob@2x.png", "ttf", path, "org.tests.fixture"));
  EXPECT_FALSE(GetResourcePathFromBundleContents(contents, "Missing.png", "png", path, "org.tests.fixture"));

  // This test program is no bundle: the bundle lookup yields nothing for it.
  std::string own;
  // The test executable sits in no bundle. With no module handle and no shared sub-path, the
  // lookup has nowhere else to look.
  EXPECT_FALSE(GetBundleContentsFolder(own));
  EXPECT_EQ(LocateResource("Knob@2x.png", "png", path, "org.tests.fixture", nullptr, ""), kNotFound);
}

TEST(ResourceLookup, MusicFolderFallbackThenLiteralPath) {
  TempDir home;
  ScopedEnv h("HOME", home.Path().c_str());
  // Both are unset, so the Music folder comes only from HOME and, later, from the user-dirs file.
  ScopedEnv m("XDG_MUSIC_DIR", nullptr);
  ScopedEnv c("XDG_CONFIG_HOME", nullptr);

  // No user-dirs entry: ~/Music.
  EXPECT_EQ(GetUserMusicFolder(), home / "Music");
  MakeDirs(home / "Music/Fixture/Resources");
  ASSERT_TRUE(WriteSolidPNG(home / "Music/Fixture/Resources/bg@2x.png", 2, 2, 0xFF000000));
  WDL_String path;
  // Found under <Music>/<sub-path>/Resources. The result names the full file path.
  EXPECT_EQ(LocateResource("bg@2x.png", "png", path, "org.tests.fixture", nullptr, "Fixture"), kAbsolutePath);
  EXPECT_EQ(std::string(path.Get()), home / "Music/Fixture/Resources/bg@2x.png");
  // A different sub-path, or a different extension, does not find the same file.
  EXPECT_EQ(LocateResource("bg@2x.png", "png", path, "org.tests.fixture", nullptr, "Other"), kNotFound);
  EXPECT_EQ(LocateResource("bg@2x.png", "ttf", path, "org.tests.fixture", nullptr, "Fixture"), kNotFound);

  // The user's own Music folder from user-dirs.dirs.
  MakeDirs(home / ".config");
  {
    std::ofstream dirs(home / ".config/user-dirs.dirs");
    dirs << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
  }
  EXPECT_EQ(GetUserMusicFolder(), home / "Tunes");
  // The Music folder is now Tunes, which has no file yet, so the lookup fails. An empty bundle
  // identifier does not stop the folder search.
  EXPECT_EQ(LocateResource("bg@2x.png", "png", path, "", nullptr, "Fixture"), kNotFound);
  MakeDirs(home / "Tunes/Fixture/Resources");
  ASSERT_TRUE(WriteSolidPNG(home / "Tunes/Fixture/Resources/bg@2x.png", 2, 2, 0xFF000000));
  EXPECT_EQ(LocateResource("bg@2x.png", "png", path, "", nullptr, "Fixture"), kAbsolutePath);
  EXPECT_EQ(std::string(path.Get()), home / "Tunes/Fixture/Resources/bg@2x.png");
  {
    // The environment variable overrides the file. The variable is restored when this block ends.
    ScopedEnv music("XDG_MUSIC_DIR", (home / "Elsewhere").c_str());
    EXPECT_EQ(GetUserMusicFolder(), home / "Elsewhere");
  }

  // A literal path is the last resort.
  const std::string literal = home / "literal.png";
  ASSERT_TRUE(WriteSolidPNG(literal, 2, 2, 0xFF000000));
  // The literal path is found even though neither the bundle identifier nor the Music folder holds
  // the file.
  EXPECT_EQ(LocateResource(literal.c_str(), "png", path, "org.tests.fixture", nullptr, "Fixture"), kAbsolutePath);
  EXPECT_EQ(std::string(path.Get()), literal);
  EXPECT_EQ(LocateResource((home / "nothing.png").c_str(), "png", path, "", nullptr, ""), kNotFound);

  // A context finds its bitmaps through the same lookup, by plain file name.
  Plug plug;
  IGraphicsHeadless g(plug, 100, 100);
  g.SetBundleID("org.tests.fixture");
  g.SetSharedResourcesSubPath("Fixture");
  const IBitmap bg = g.LoadBitmap("bg.png");
  ASSERT_TRUE(bg.IsValid());
  EXPECT_EQ(bg.GetScale(), 2);
  EXPECT_EQ(bg.W(), 1);
}

TEST(ResourceLookup, EmbeddedTableMatchesNamesWithoutRegardToCase) {
  TempDir dir;
  ASSERT_TRUE(WriteSolidPNG(dir / "k.png", 120, 606, 0xFF00FF00));
  const std::vector<unsigned char> png = ReadBytes(dir / "k.png");
  const std::vector<unsigned char> ttf = ReadBytes(TestFontPath());
  ASSERT_FALSE(ttf.empty()) << "test font missing: " << TestFontPath();
  // Names are stored upper-case and in quotes. A match returns that stored name, not a file path.
  const EmbeddedResource table[] = {
      {"PNG", "\"KNOB@2X.PNG\"", png.data(), png.size()},
      {"TTF", "\"POPPINS-MEDIUM.TTF\"", ttf.data(), ttf.size()},
  };
  // Only the address matters: it keys the table, as a module handle would.
  static int moduleTag = 0;
  void* handle = &moduleTag;
  RegisterEmbeddedResources(handle, table, 2);

  WDL_String name;
  EXPECT_EQ(LocateResource("Knob@2x.png", "png", name, "", handle, ""), kWinBinary);
  EXPECT_EQ(std::string(name.Get()), "\"KNOB@2X.PNG\"");
  EXPECT_EQ(LocateResource("knob@2X.PnG", "PNG", name, "", handle, ""), kWinBinary);
  EXPECT_EQ(LocateResource("Knob@2x.png", "ttf", name, "", handle, ""), kNotFound);
  // "Knob.png" is not matched, since LocateResource adds no scale suffix itself.
  EXPECT_EQ(LocateResource("Knob.png", "png", name, "", handle, ""), kNotFound);
  static int otherModule = 0;
  EXPECT_EQ(LocateResource("Knob@2x.png", "png", name, "", &otherModule, ""), kNotFound);
  // With a module handle, literal paths still work.
  EXPECT_EQ(LocateResource((dir / "k.png").c_str(), "png", name, "", handle, ""), kAbsolutePath);

  // A context given the handle loads bitmaps and fonts out of the table, whatever the current folder.
  Plug plug;
  IGraphicsHeadless g(plug, 100, 100);
  g.SetWinModuleHandle(handle);
  // Finds the @2x entry: 120 x 606 px gives 60 x 303 units, and 303 / 101 frames gives frames 3
  // units high.
  const IBitmap knob = g.LoadBitmap("Knob.png", 101);
  ASSERT_TRUE(knob.IsValid());
  EXPECT_EQ(knob.GetScale(), 2);
  EXPECT_EQ(knob.FW(), 60);
  EXPECT_EQ(knob.FH(), 3);
  // The font is found in the table by a name in different case. A name not in the table fails.
  EXPECT_TRUE(g.LoadFont("Sans", "Poppins-Medium.ttf"));
  EXPECT_FALSE(g.LoadFont("Other", "Other.ttf"));
  UnregisterEmbeddedResources(handle);
  // Once unregistered, the handle finds nothing.
  EXPECT_EQ(LocateResource("Knob@2x.png", "png", name, "", handle, ""), kNotFound);
}

TEST(Bitmap, ControlsTakeTheImageForANewScreenScale) {
  TempDir dir;
  ASSERT_TRUE(WriteSolidPNG(dir / "k.png", 20, 40, 0xFF000000));
  ASSERT_TRUE(WriteSolidPNG(dir / "k@2x.png", 40, 80, 0xFF000000));
  Plug plug;
  IGraphicsHeadless g(plug, 100, 100);
  auto* knob = new IBKnobControl(0.f, 0.f, g.LoadBitmap((dir / "k.png").c_str(), 2), kGain);
  g.AttachControl(knob);
  EXPECT_EQ(knob->GetBitmap().GetScale(), 1);
  g.SetScreenScale(2.f);
  EXPECT_EQ(knob->GetBitmap().GetScale(), 2);
  EXPECT_EQ(knob->GetBitmap().FH(), 20);  // same size in editor units
  EXPECT_EQ(knob->GetBitmap().N(), 2);
}
