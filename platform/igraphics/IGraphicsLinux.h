// The Linux editor window: an X11 child window inside the host's parent window ("X11EmbedWindowID"), showing
// the context's software-drawn frame and turning X pointer and key events into the context's events. Without
// a parent it runs headless like IGraphicsHeadless. The host's run loop drives it: ProcessEvents when the X
// connection is readable, OnFrameTimer every FrameIntervalMs(). Main (user-interface) thread only.
#pragma once

#include <memory>

#include "IGraphics.h"

namespace iplug {
namespace igraphics {

class IGraphicsLinux : public IGraphics {
 public:
  IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);
  ~IGraphicsLinux() override;

  // The X connection's file descriptor for the host's run loop, or -1 without a window.
  int GetConnectionFd() const;
  // Handles every pending X event, until StopEvents() is called from inside one of them.
  void ProcessEvents();
  // The window is being taken down by whoever handles an event: the events still queued are left unhandled.
  void StopEvents();
  // One frame: draws what is dirty and shows it.
  void OnFrameTimer();
  // The editor's X window (0 without one).
  unsigned long GetWindow() const;
  // Pixels per point the X server reports (Xft.dpi / 96), 1 when it reports none.
  static float ScreenScaleFromResources(const char* resourceString);

 protected:
  void* OpenPlatformWindow(void* pParent) override;
  void ClosePlatformWindow() override;
  void PlatformResize() override;
  void SetPlatformCursor(ECursor cursor) override;
  void HidePlatformCursor(bool hide, bool lock) override;
  void PlatformFramePresent(int x, int y, int w, int h) override;

 private:
  struct X11;
  std::unique_ptr<X11> mX;
};

}  // namespace igraphics
}  // namespace iplug
