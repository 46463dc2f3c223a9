// A small plug-in of the tests' own with a headless editor, plus helpers that write test images and find a
// test font. Records what the framework tells the plug-in and the host. Test thread only.
#pragma once

#include <stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "IControls.h"
#include "IGraphicsHeadless.h"
#include "IPlugHeadless.h"
#include "IPlugParameter.h"

namespace fixture {

using namespace iplug;
using namespace iplug::igraphics;

// kNumParams stays last, since it gives the parameter count that MakeConfig passes on and the
// constructor initialises each index below it.
enum EParams { kGain = 0, kMode, kAmount, kNumParams };

inline Config MakeConfig() {
  return Config(kNumParams, 1, "2-2", "Fixture", "Fixture", "Tests", 0x00010000, 0x46787472, 0x54657374, 0, false, false,
                false, false, 0, true, 600, 290, 300, 1200, 145, 580, false, "org.tests.fixture");
}

struct Call {
  int paramIdx;
  EParamSource source;
};

class Plug : public IPlugHeadless {
 public:
  // Parameters are set up before the factory and layout functions are stored; screenScale is read
  // only when the factory runs, so it must be set before the window opens.
  Plug() : IPlugHeadless(InstanceInfo(), MakeConfig()) {
    GetParam(kGain)->InitDouble("Gain", 0.0, -12.0, 12.0, 0.1, "dB");
    GetParam(kMode)->InitEnum("Mode", 0, 2, "", 0, "", "Off", "On");
    GetParam(kAmount)->InitDouble("Amount", 50.0, 0.0, 100.0, 1.0, "%");
    mMakeGraphicsFunc = [this]() -> IGraphics* {
      ++factoryCalls;
      return new IGraphicsHeadless(*this, 600, 290, 60, 1.f, screenScale);
    };
    // Records the draw scale the layout sees, then runs the test's layout if one is set; with
    // none, the editor stays empty.
    mLayoutFunc = [this](IGraphics* g) {
      ++layoutCalls;
      scaleSeenByLayout = g->GetDrawScale();
      if (layout) layout(g);
    };
  }

  // Records the change and then forwards it, so the base class's handling still runs.
  void OnParamChange(int paramIdx, EParamSource source, int sampleOffset) override {
    changes.push_back({paramIdx, source});
    IPlugHeadless::OnParamChange(paramIdx, source, sampleOffset);
  }
  void OnParamChangeUI(int paramIdx, EParamSource source) override { uiChanges.push_back({paramIdx, source}); }
  void OnUIClose() override {
    ++uiCloses;
    // Lets a test close the window again from inside the close callback.
    if (closeAgainOnClose) CloseWindow();
  }
  // Begin and end gestures share one list: begin stores index + 1000, end stores its negative, so
  // kGain gives 1000 then -1000 and index 0 stays distinguishable.
  void BeginInformHostOfParamChange(int paramIdx) override { gestures.push_back(paramIdx + 1000); }
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override {
    hostValues.push_back({paramIdx, normalizedValue});
  }
  void EndInformHostOfParamChange(int paramIdx) override { gestures.push_back(-(paramIdx + 1000)); }
  bool PopupHostContextMenuForParam(int paramIdx, int x, int y) override {
    menus.push_back({paramIdx, x, y});
    // Reports the menu as handled.
    return true;
  }

  IGraphicsHeadless* UI() const { return static_cast<IGraphicsHeadless*>(GetUI()); }

  std::function<void(IGraphics*)> layout;
  float screenScale = 1.f;
  int factoryCalls = 0, layoutCalls = 0, uiCloses = 0;
  float scaleSeenByLayout = 0.f;
  bool closeAgainOnClose = false;
  std::vector<Call> changes, uiChanges;
  std::vector<std::pair<int, double>> hostValues;
  std::vector<int> gestures;
  struct Menu {
    int paramIdx, x, y;
  };
  std::vector<Menu> menus;
};

// A fresh temporary folder, removed with its contents at the end of the test.
class TempDir {
 public:
  TempDir() {
    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array.
    char tmpl[] = "/tmp/igraphics-test-XXXXXX";
    const char* p = ::mkdtemp(tmpl);
    mPath = p ? p : "/tmp";
  }
  ~TempDir() { std::system(("rm -rf '" + mPath + "'").c_str()); }
  const std::string& Path() const { return mPath; }
  std::string operator/(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

// Writes a w x h RGBA PNG; fill(x, y) gives each pixel as 0xAARRGGBB.
inline bool WritePNG(const std::string& path, int w, int h, const std::function<uint32_t(int, int)>& fill) {
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = fill(x, y);
      // Pixels are stored row by row, four bytes each; 0xAARRGGBB is reordered to R, G, B, A, so
      // 0xFFFF0000 becomes 255, 0, 0, 255.
      unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = (c >> 16) & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = c & 0xFF;
      p[3] = (c >> 24) & 0xFF;
    }
  // The stride is w * 4 bytes, and stbi_write_png returns 0 on failure, which becomes false.
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

inline bool WriteSolidPNG(const std::string& path, int w, int h, uint32_t argb) {
  return WritePNG(path, w, h, [argb](int, int) { return argb; });
}

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file yields an empty vector, which the tests check before use.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The font path comes from a macro defined outside the file.
inline const char* TestFontPath() { return SPANWRIGHT_TEST_FONT; }

}  // namespace fixture
