// The VST3 editor view: puts the instance's editor into the host's X11 window and lets the host's run loop
// drive it (X events, the frame timer and the framework's 20 ms timer) while it is attached.
// Threads: every call comes from the host's user-interface thread, as do the run loop's callbacks.
#pragma once

#include <atomic>

#include "Vst3Interfaces.h"

namespace iplug {
namespace igraphics {
class IGraphicsLinux;
}

class IPlugVST3;

class IPlugVST3View final : public Steinberg::IPlugView {
 public:
  // Holds a reference to the instance for as long as the view lives. Making a view opens nothing: hosts
  // create and release views only to learn whether an editor exists.
  explicit IPlugVST3View(IPlugVST3& plug);
  IPlugVST3View(const IPlugVST3View&) = delete;
  IPlugVST3View& operator=(const IPlugVST3View&) = delete;

  // FUnknown
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 addRef() override;
  Steinberg::uint32 release() override;

  // IPlugView
  Steinberg::tresult isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult removed() override;
  Steinberg::tresult onWheel(float distance) override;
  Steinberg::tresult onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
  Steinberg::tresult onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
  Steinberg::tresult getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult onFocus(Steinberg::TBool state) override;
  Steinberg::tresult setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult canResize() override;
  Steinberg::tresult checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // The editor changed its own window size (corner resizer): asks the host's frame to follow.
  bool RequestHostResize();

  // Period of the timer that draws the editor's frames, from the editor's frame rate; never 0 (hosts refuse it).
  static Steinberg::uint64 FramePeriodMs(double frameIntervalMs);

 private:
  ~IPlugVST3View();

  // The run loop's callbacks, each its own host-visible object; their references count on the view.
  class EventHandler : public Steinberg::Linux::IEventHandler {
   public:
    explicit EventHandler(IPlugVST3View& view) : mView(view) {}
    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override { return mView.addRef(); }
    Steinberg::uint32 release() override { return mView.release(); }
    void onFDIsSet(Steinberg::Linux::FileDescriptor fd) override;

   private:
    IPlugVST3View& mView;
  };
  class TimerHandler : public Steinberg::Linux::ITimerHandler {
   public:
    using Tick = void (IPlugVST3View::*)();
    TimerHandler(IPlugVST3View& view, Tick tick) : mView(view), mTick(tick) {}
    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override { return mView.addRef(); }
    Steinberg::uint32 release() override { return mView.release(); }
    void onTimer() override { (mView.*mTick)(); }

   private:
    IPlugVST3View& mView;
    Tick mTick;
  };

  void OnWindowEvents();
  void OnFrameTick();
  // The window's pending events; false when the view was taken down meanwhile.
  bool ProcessWindowEvents(igraphics::IGraphicsLinux& window);
  void OnIdleTick();
  // Takes the host's run loop from the frame and registers the handlers; without a run loop the editor shows
  // but is not redrawn periodically.
  void ConnectRunLoop();
  void DisconnectRunLoop();
  void Detach();
  // The editor's window size in pixels: the open editor's frame, else the size it will open at.
  Steinberg::ViewRect CurrentRect() const;

  std::atomic<Steinberg::uint32> mRefCount{1};
  IPlugVST3& mPlug;
  Steinberg::IPlugFrame* mFrame = nullptr;              // held with a reference
  Steinberg::Linux::IRunLoop* mRunLoop = nullptr;       // from the frame, held with a reference while attached
  EventHandler mEvents{*this};
  TimerHandler mFrameTimer{*this, &IPlugVST3View::OnFrameTick};
  TimerHandler mIdleTimer{*this, &IPlugVST3View::OnIdleTick};
  bool mEventsRegistered = false, mFrameTimerRegistered = false, mIdleTimerRegistered = false;
  bool mAttached = false;
  bool mInHostResize = false;  // onSize resizing the editor: no request goes back to the host
  bool mRequestingResize = false;
  // An event may reach the host (its context menu runs an event loop of its own), and the host may take the
  // view down from there: the window is then closed once its events are done with.
  int mInWindowEvents = 0;
  bool mCloseDeferred = false;
};

}  // namespace iplug
