// The snapshot program as a user runs it: the PNG it writes shows the fixture editor with the values given on
// the command line.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <string>

#include "Fixture.h"

using namespace fixture;

namespace {

struct Image {
  explicit Image(const std::string& path) { pixels = stbi_load(path.c_str(), &w, &h, &comp, 4); }
  ~Image() { stbi_image_free(pixels); }
  IColor At(int x, int y) const {
    const unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
    return IColor(p[3], p[0], p[1], p[2]);
  }
  unsigned char* pixels = nullptr;
  int w = 0, h = 0, comp = 0;
};

int RunSnapshotTool(const std::string& args) { return std::system((std::string(SNAPSHOT_FIXTURE) + " " + args + " > /dev/null 2>&1").c_str()); }

}  // namespace

TEST(SnapshotTool, ShowsTheGivenParameterAndMeterValues) {
  TempDir dir;
  const std::string on = dir / "on.png", off = dir / "off.png";
  ASSERT_EQ(RunSnapshotTool(on + " --param 1=1 --meter 0=0.75"), 0);
  ASSERT_EQ(RunSnapshotTool(off + " --param 1=0 --meter 0=0.25 --scale 2"), 0);
  Image a(on), b(off);
  ASSERT_TRUE(a.pixels && b.pixels);
  EXPECT_EQ(a.w, 400);
  EXPECT_EQ(a.h, 200);
  EXPECT_EQ(b.w, 800);
  EXPECT_EQ(b.h, 400);
  // The switch (30 units wide at (305, 140)): lit red when on, grey when off.
  const IColor lit = a.At(320, 155), dark = b.At(640, 310);
  EXPECT_GT(lit.R, 200);
  EXPECT_LT(lit.G, 80);
  EXPECT_LT(dark.R, 140);
  EXPECT_NEAR(dark.R, dark.G, 10);
  // The meter bar (200 units from x 20, at y 48): filled to three quarters, or to one quarter.
  EXPECT_GT(a.At(160, 48).R, 200);
  EXPECT_LT(a.At(180, 48).R, 100);
  EXPECT_GT(b.At(2 * 60, 2 * 48).R, 200);
  EXPECT_LT(b.At(2 * 80, 2 * 48).R, 100);
  // Bad arguments: an error and no file.
  EXPECT_NE(RunSnapshotTool(dir / "bad.png" + " --param 7=1"), 0);
  EXPECT_NE(RunSnapshotTool(dir / "bad.png" + " --scale -1"), 0);
  EXPECT_NE(RunSnapshotTool(""), 0);
  EXPECT_EQ(std::system(("test -e " + dir / "bad.png").c_str()) == 0, false);
}
