// Spanwright2's snapshot program, run as a user runs it: it draws the editor exactly as the picture in docs/
// (which the README shows, with the values that picture is drawn with) and applies the parameter and meter
// values it is given.
// Test thread only; the program runs as a child process.
#include <stb_image.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "EditorFixture.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;

struct Decoded {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

Decoded Decode(const std::string& path) {
  Decoded d;
  int channels = 0;
  if (unsigned char* data = stbi_load(path.c_str(), &d.width, &d.height, &channels, 4)) {
    d.rgba.assign(data, data + static_cast<size_t>(d.width) * d.height * 4);
    stbi_image_free(data);
  }
  return d;
}

class SnapshotProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/spanwright-snapshot-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  int Run(const std::string& args) {
    return std::system((std::string(SPANWRIGHT_SNAPSHOT_TOOL) + " " + args + " > /dev/null").c_str());
  }
  fs::path folder;
};

TEST_F(SnapshotProgramTest, DrawsThePictureInTheReadme) {
  const std::string out = (folder / "editor.png").string();
  ASSERT_EQ(Run(out + " " + SPANWRIGHT_README_PICTURE_ARGS), 0);
  const Decoded drawn = Decode(out);
  const Decoded committed = Decode(std::string(SPANWRIGHT_DOCS_DIR) + "/editor.png");
  // Drawn at screen scale 2: sharp on high-density screens.
  ASSERT_EQ(drawn.width, 1200);
  ASSERT_EQ(drawn.height, 580);
  ASSERT_EQ(committed.width, 1200);
  ASSERT_EQ(committed.height, 580);
  int worst = 0;
  for (size_t i = 0; i < drawn.rgba.size(); ++i) worst = std::max(worst, std::abs(drawn.rgba[i] - committed.rgba[i]));
  EXPECT_LE(worst, 2) << "docs/editor.png is out of date: build the target snapshot_editor";
}

TEST_F(SnapshotProgramTest, ValuesAndScaleAreApplied) {
  const std::string plain = (folder / "plain.png").string(), set = (folder / "set.png").string();
  ASSERT_EQ(Run(plain + " --screen-scale 2"), 0);
  ASSERT_EQ(Run(set + " --screen-scale 2 --param 5=1 --meter 0=1"), 0);
  const Decoded a = Decode(plain), b = Decode(set);
  ASSERT_EQ(a.width, 1200);
  ASSERT_EQ(b.height, 580);
  // The bass-mono button lights up and the width meter's lines stand at the ends.
  auto differs = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
    return std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) > 40;
  };
  EXPECT_TRUE(differs(2 * 448, 2 * 228));
  EXPECT_TRUE(differs(2 * 151, 2 * 87) || differs(2 * 151 + 1, 2 * 87)) << "the middle line has gone";
  EXPECT_NE(Run((folder / "x.png").string() + " --param 99=1 2>/dev/null"), 0) << "unknown parameter";
}

}  // namespace
}  // namespace editor_test
