// The VST3 editor view and its run-loop handlers. User-interface thread only.
#include "IPlugVST3View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "IGraphics.h"
#include "IGraphicsLinux.h"
#include "IPlugVST3.h"

using namespace Steinberg;

namespace iplug {

namespace {

// The framework's own clock, which ends in OnIdle.
constexpr uint64 kIdleTimerMs = static_cast<uint64>(kTimerPeriodMs);
// Frame period for an editor that names no frame rate: 60 frames per second.
constexpr uint64 kDefaultFramePeriodMs = 16;

bool SameRect(const ViewRect& a, const ViewRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

uint64 IPlugVST3View::FramePeriodMs(double frameIntervalMs) {
  // Rounded down, so that the host's timer never draws fewer frames than the editor asks for.
  if (!(frameIntervalMs >= 1.0)) return frameIntervalMs > 0.0 ? 1 : kDefaultFramePeriodMs;
  return static_cast<uint64>(std::min(frameIntervalMs, 1000.0));
}

IPlugVST3View::IPlugVST3View(IPlugVST3& plug) : mPlug(plug) { mPlug.addRef(); }

IPlugVST3View::~IPlugVST3View() {
  // A host that releases an attached view still gets its window back and its handlers unregistered.
  Detach();
  if (mFrame) mFrame->release();
  mFrame = nullptr;
  mPlug.release();
}

// ---- FUnknown ----

tresult IPlugVST3View::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (IdEquals(iid, FUnknown::iid) || IdEquals(iid, IPlugView::iid)) {
    addRef();
    *obj = static_cast<IPlugView*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 IPlugVST3View::addRef() { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 IPlugVST3View::release() {
  const uint32 remaining = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (remaining == 0) delete this;
  return remaining;
}

tresult IPlugVST3View::EventHandler::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (IdEquals(iid, FUnknown::iid) || IdEquals(iid, Linux::IEventHandler::iid)) {
    addRef();
    *obj = static_cast<Linux::IEventHandler*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

void IPlugVST3View::EventHandler::onFDIsSet(Linux::FileDescriptor fd) {
  (void)fd;
  mView.OnWindowEvents();
}

tresult IPlugVST3View::TimerHandler::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (IdEquals(iid, FUnknown::iid) || IdEquals(iid, Linux::ITimerHandler::iid)) {
    addRef();
    *obj = static_cast<Linux::ITimerHandler*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

// ---- IPlugView ----

tresult IPlugVST3View::isPlatformTypeSupported(FIDString type) {
  return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult IPlugVST3View::attached(void* parent, FIDString type) {
  if (!parent) return kInvalidArgument;
  if (isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
  // One editor per instance: a second attach, or a second view while one shows the editor, is refused.
  if (mAttached || mPlug.GetActiveView() || mPlug.GetUI()) return kResultFalse;
  try {
    const ViewRect announced = CurrentRect();
    if (!mPlug.OpenWindow(parent)) return kResultFalse;
    mAttached = true;
    mPlug.SetActiveView(this);
    ConnectRunLoop();
    // The window may have opened larger than announced (a high-density screen): the host's frame follows.
    if (!SameRect(CurrentRect(), announced)) RequestHostResize();
  } catch (...) {
    Detach();
    mPlug.CloseWindow();
    return kInternalError;
  }
  return kResultOk;
}

tresult IPlugVST3View::removed() {
  if (!mAttached) return kResultFalse;
  Detach();
  return kResultOk;
}

void IPlugVST3View::Detach() {
  if (!mAttached) return;
  DisconnectRunLoop();
  mAttached = false;
  if (mPlug.GetActiveView() == this) mPlug.SetActiveView(nullptr);
  if (mInWindowEvents > 0) {
    if (auto* xui = dynamic_cast<igraphics::IGraphicsLinux*>(mPlug.GetUI())) xui->StopEvents();
    mCloseDeferred = true;
    return;
  }
  mPlug.CloseWindow();
}

tresult IPlugVST3View::onWheel(float distance) {
  (void)distance;
  return kResultFalse;  // the editor's window takes its pointer events from the X server itself
}

tresult IPlugVST3View::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
  (void)key; (void)keyCode; (void)modifiers;
  return kResultFalse;
}

tresult IPlugVST3View::onKeyUp(char16 key, int16 keyCode, int16 modifiers) {
  (void)key; (void)keyCode; (void)modifiers;
  return kResultFalse;
}

ViewRect IPlugVST3View::CurrentRect() const {
  if (mAttached) {
    if (const igraphics::IGraphics* ui = mPlug.GetUI()) return ViewRect(0, 0, ui->FrameWidth(), ui->FrameHeight());
  }
  return ViewRect(0, 0, mPlug.GetEditorWidth(), mPlug.GetEditorHeight());
}

tresult IPlugVST3View::getSize(ViewRect* size) {
  if (!size) return kInvalidArgument;
  *size = CurrentRect();
  return kResultOk;
}

tresult IPlugVST3View::onSize(ViewRect* newSize) {
  if (!newSize) return kInvalidArgument;
  // Only a host allowed to resize changes the editor; otherwise this is the host confirming the editor's size.
  if (!mPlug.GetHostResizeEnabled() || !mAttached || mRequestingResize) return kResultOk;
  igraphics::IGraphics* ui = mPlug.GetUI();
  if (!ui || SameRect(*newSize, CurrentRect())) return kResultOk;
  const float toUnits = 1.f / ui->GetTotalScale();
  mInHostResize = true;
  ui->Resize(static_cast<int>(std::lround(newSize->getWidth() * toUnits)),
             static_cast<int>(std::lround(newSize->getHeight() * toUnits)), ui->GetDrawScale());
  mInHostResize = false;
  return kResultOk;
}

tresult IPlugVST3View::onFocus(TBool state) {
  (void)state;
  return kResultOk;
}

tresult IPlugVST3View::setFrame(IPlugFrame* frame) {
  if (frame == mFrame) return kResultOk;
  // The old frame's run loop goes with it; a host may also set the frame only after attaching.
  DisconnectRunLoop();
  if (frame) frame->addRef();
  if (mFrame) mFrame->release();
  mFrame = frame;
  if (mAttached) ConnectRunLoop();
  return kResultOk;
}

tresult IPlugVST3View::canResize() { return mPlug.GetHostResizeEnabled() ? kResultTrue : kResultFalse; }

tresult IPlugVST3View::checkSizeConstraint(ViewRect* rect) {
  if (!rect) return kInvalidArgument;
  const ViewRect current = CurrentRect();
  int width = current.getWidth(), height = current.getHeight();
  if (mPlug.GetHostResizeEnabled()) {
    const igraphics::IGraphics* ui = mAttached ? mPlug.GetUI() : nullptr;
    const float scale = ui ? ui->GetTotalScale() : 1.f;
    const auto pixels = [scale](int units) { return static_cast<int>(std::lround(units * scale)); };
    width = std::clamp(rect->getWidth(), pixels(mPlug.GetMinWidth()), pixels(mPlug.GetMaxWidth()));
    height = std::clamp(rect->getHeight(), pixels(mPlug.GetMinHeight()), pixels(mPlug.GetMaxHeight()));
  }
  // A host that may not resize is held to the editor's own size.
  rect->right = rect->left + width;
  rect->bottom = rect->top + height;
  return kResultTrue;
}

bool IPlugVST3View::RequestHostResize() {
  if (!mAttached || !mFrame || mInHostResize || mRequestingResize) return false;
  ViewRect rect = CurrentRect();
  mRequestingResize = true;
  const tresult result = mFrame->resizeView(this, &rect);
  mRequestingResize = false;
  return result == kResultOk;
}

// ---- run loop ----

void IPlugVST3View::ConnectRunLoop() {
  if (mRunLoop || !mFrame || !mAttached) return;
  void* obj = nullptr;
  if (mFrame->queryInterface(Linux::IRunLoop::iid.bytes, &obj) != kResultOk || !obj) return;
  mRunLoop = static_cast<Linux::IRunLoop*>(obj);
  const igraphics::IGraphics* ui = mPlug.GetUI();
  if (const auto* xui = dynamic_cast<const igraphics::IGraphicsLinux*>(ui)) {
    const int fd = xui->GetConnectionFd();
    if (fd >= 0) mEventsRegistered = mRunLoop->registerEventHandler(&mEvents, fd) == kResultOk;
  }
  const uint64 framePeriod = FramePeriodMs(ui ? ui->FrameIntervalMs() : 0.0);
  mFrameTimerRegistered = mRunLoop->registerTimer(&mFrameTimer, framePeriod) == kResultOk;
  mIdleTimerRegistered = mRunLoop->registerTimer(&mIdleTimer, kIdleTimerMs) == kResultOk;
}

void IPlugVST3View::DisconnectRunLoop() {
  if (!mRunLoop) return;
  if (mEventsRegistered) mRunLoop->unregisterEventHandler(&mEvents);
  if (mFrameTimerRegistered) mRunLoop->unregisterTimer(&mFrameTimer);
  if (mIdleTimerRegistered) mRunLoop->unregisterTimer(&mIdleTimer);
  mEventsRegistered = mFrameTimerRegistered = mIdleTimerRegistered = false;
  // Some hosts' run loops ignore counting: the pointer is not used again after this.
  mRunLoop->release();
  mRunLoop = nullptr;
}

bool IPlugVST3View::ProcessWindowEvents(igraphics::IGraphicsLinux& window) {
  ++mInWindowEvents;
  window.ProcessEvents();
  --mInWindowEvents;
  if (mInWindowEvents == 0 && mCloseDeferred) {
    mCloseDeferred = false;
    mPlug.CloseWindow();
  }
  return mAttached && mPlug.GetUI() == &window;
}

void IPlugVST3View::OnWindowEvents() {
  if (!mAttached) return;
  auto* xui = dynamic_cast<igraphics::IGraphicsLinux*>(mPlug.GetUI());
  if (!xui) return;
  addRef();  // the host may release the view from inside an event
  ProcessWindowEvents(*xui);
  release();
}

void IPlugVST3View::OnFrameTick() {
  if (!mAttached) return;
  igraphics::IGraphics* ui = mPlug.GetUI();
  if (auto* xui = dynamic_cast<igraphics::IGraphicsLinux*>(ui)) {
    // Events Xlib has already read from the connection leave nothing for the descriptor to signal.
    addRef();
    if (ProcessWindowEvents(*xui)) xui->OnFrameTimer();
    release();
  } else if (ui) {
    ui->DrawIfDirty();
  }
}

void IPlugVST3View::OnIdleTick() {
  if (mAttached) mPlug.OnTimer();
}

}  // namespace iplug
