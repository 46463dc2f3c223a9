// The editor tests' environment and helpers. The editor finds its images and font in the shared folder of
// the user's Music folder (here a private temporary one), and the tests run from the root folder so that
// nothing is found by accident through the current folder. Test thread only.
#include "EditorFixture.h"

#include <stb_image.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace editor_test {
namespace {

namespace fs = std::filesystem;

class SharedResourcesEnvironment : public ::testing::Environment {
 public:
  // mkdtemp fills in the XXXXXX in place, so pattern then holds the created folder's path.
  void SetUp() override {
    char pattern[] = "/tmp/spanwright-editor-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    mRoot = pattern;
    const fs::path resources = mRoot / "Music" / "Spanwright2" / "Resources";
    fs::create_directories(resources);
    // Only images and fonts are linked, as symlinks into the committed resource folder, so edits
    // to that folder reach the tests.
    for (const auto& entry : fs::directory_iterator(SPANWRIGHT_RESOURCE_DIR)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".png" || ext == ".ttf") fs::create_symlink(entry.path(), resources / entry.path().filename());
    }
    ::setenv("XDG_MUSIC_DIR", (mRoot / "Music").c_str(), 1);
    // Run from the root, so relative paths find nothing by chance.
    ASSERT_EQ(::chdir("/"), 0);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps teardown from throwing if the removal fails.
    fs::remove_all(mRoot, ec);
  }

 private:
  fs::path mRoot;
};

// Registered during static initialisation; gtest takes ownership and runs SetUp before any test.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new SharedResourcesEnvironment);

}  // namespace

IGraphics& EditorFixture::Open() {
  EXPECT_NE(plug->OpenWindow(nullptr), nullptr);
  return UI();
}

// The value is set first, then the processing hook, then the value is sent to the editor, the way
// a host change arrives.
void EditorFixture::SetParamFromHost(int idx, double value) {
  plug->GetParam(idx)->Set(value);
  plug->OnParamChange(idx, iplug::kHost);
  plug->SendParameterValueFromDelegate(idx, value, false);
}

void EditorFixture::Click(float x, float y, const IMouseMod& mod) {
  UI().OnMouseDown(x, y, mod);
  UI().OnMouseUp(x, y, mod);
}

// Decoded images are cached under their plain name for the whole run. A file that fails to load is
// cached as an empty 0×0 image.
const Image& ImageAt2x(const std::string& fileName) {
  static std::map<std::string, Image> cache;
  auto it = cache.find(fileName);
  if (it != cache.end()) return it->second;
  const size_t dot = fileName.rfind('.');
  const std::string path =
      std::string(SPANWRIGHT_RESOURCE_DIR) + "/" + fileName.substr(0, dot) + "@2x" + fileName.substr(dot);
  Image image;
  int channels = 0;
  // Four channels are asked for, so rgba is RGBA whatever the file stores.
  unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
  if (data) {
    image.rgba.assign(data, data + static_cast<size_t>(image.width) * image.height * 4);
    stbi_image_free(data);
  }
  return cache.emplace(fileName, std::move(image)).first->second;
}

IColor Over(const IColor& src, const IColor& dst, double weight) {
  const double a = src.A / 255.0 * weight;
  auto ch = [a](int s, int d) { return static_cast<int>(std::lround(s * a + d * (1.0 - a))); };
  return IColor(255, ch(src.R, dst.R), ch(src.G, dst.G), ch(src.B, dst.B));
}

// Alpha counts too, so a transparency difference shows even with equal colours.
int ColorDistance(const IColor& a, const IColor& b) {
  return std::max({std::abs(a.A - b.A), std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
}

}  // namespace editor_test
