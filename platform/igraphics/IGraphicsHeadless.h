// A graphics context with no window: draws offscreen into its frame, takes pointer events injected by tests
// and tools, and records what a window would have been asked to show (pointer shape, hidden pointer).
// Main thread only.
#pragma once

#include "IGraphics.h"

namespace iplug {
namespace igraphics {

class IGraphicsHeadless : public IGraphics {
 public:
  // screenScale: the scale the "screen" reports when the window opens.
  IGraphicsHeadless(IGEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f, float screenScale = 1.f)
      : IGraphics(dlg, w, h, fps, scale), mOpenScreenScale(screenScale) {}

  void SetOpenScreenScale(float scale) { mOpenScreenScale = scale; }
  ECursor GetPlatformCursor() const { return mPlatformCursor; }
  bool PlatformCursorHidden() const { return mPlatformCursorHidden; }
  int PlatformResizes() const { return mPlatformResizes; }

 protected:
  void* OpenPlatformWindow(void* pParent) override {
    (void)pParent;
    SetScreenScale(mOpenScreenScale);
    return this;
  }
  void PlatformResize() override { ++mPlatformResizes; }
  void SetPlatformCursor(ECursor cursor) override { mPlatformCursor = cursor; }
  void HidePlatformCursor(bool hide, bool lock) override {
    (void)lock;
    mPlatformCursorHidden = hide;
  }

 private:
  float mOpenScreenScale;
  ECursor mPlatformCursor = ECursor::ARROW;
  bool mPlatformCursorHidden = false;
  int mPlatformResizes = 0;
};

}  // namespace igraphics
}  // namespace iplug
