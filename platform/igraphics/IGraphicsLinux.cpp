// X11 window, presenting and event translation for the Linux editor. Main thread only.
#include "IGraphicsLinux.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace iplug {
namespace igraphics {

// Two presses of one button within this time and distance make a double click.
constexpr unsigned long kDoubleClickMs = 400;
constexpr int kDoubleClickPx = 4;

namespace {

// X errors of the editor's own requests (its window gone with a parent the host destroyed, a parent that is
// no window) must never reach the host's handler, which may be Xlib's default one that ends the process.
// Xlib has one handler per process, and the host may use X on other threads: ours is installed only while a
// thread talks over the editor's own connection, takes the errors of that connection and hands every other
// error to the handler it found. A handler the host installs meanwhile stays in place. A lost connection (the
// server gone) is taken the same way: Xlib's default ends the process there too.
struct OwnErrors {
  bool failed = false;          // a request failed
  bool windowGone = false;      // the window no longer exists
  bool connectionLost = false;  // nothing more can be said to the server
};
struct OwnConnection {
  Display* display;
  Window window;
  OwnErrors* errors;
};

// Which connections are the editor's, and which threads are inside the host's handler, live in small tables
// under one mutex rather than in thread-local storage: a module the host unloads must leave no thread-local
// blocks behind in the host's threads. The handlers take the mutex only to look up; no X call is made under it.
constexpr int kMaxScopes = 16;
std::mutex gHandlerMutex;
int gHandlerUsers = 0;
const OwnConnection* gScopes[kMaxScopes] = {};  // innermost last
int gScopeCount = 0;
pthread_t gForwarding[kMaxScopes] = {};
int gForwardingCount = 0;
std::atomic<XErrorHandler> gHostHandler{nullptr};
std::atomic<XIOErrorHandler> gHostIOHandler{nullptr};

// The innermost of the editor's scopes on this connection, if any.
bool FindOwn(Display* d, OwnConnection& found) {
  std::lock_guard<std::mutex> lock(gHandlerMutex);
  for (int i = gScopeCount - 1; i >= 0; --i)
    if (gScopes[i]->display == d) {
      found = *gScopes[i];
      return true;
    }
  return false;
}

// A host handler that hands unknown errors back to the one it found would come round again: a thread already
// inside the host's handler is not sent there twice.
bool EnterHostHandler() {
  const pthread_t self = pthread_self();
  std::lock_guard<std::mutex> lock(gHandlerMutex);
  for (int i = 0; i < gForwardingCount; ++i)
    if (pthread_equal(gForwarding[i], self)) return false;
  if (gForwardingCount == kMaxScopes) return false;
  gForwarding[gForwardingCount++] = self;
  return true;
}

void LeaveHostHandler() {
  const pthread_t self = pthread_self();
  std::lock_guard<std::mutex> lock(gHandlerMutex);
  for (int i = 0; i < gForwardingCount; ++i)
    if (pthread_equal(gForwarding[i], self)) {
      gForwarding[i] = gForwarding[--gForwardingCount];
      break;
    }
}

int EditorErrorHandler(Display* d, XErrorEvent* e) {
  OwnConnection own{};
  if (FindOwn(d, own)) {
    own.errors->failed = true;
    if (e->resourceid == own.window && (e->error_code == BadWindow || e->error_code == BadDrawable))
      own.errors->windowGone = true;
    return 0;
  }
  const XErrorHandler host = gHostHandler.load();
  if (!host || host == EditorErrorHandler || !EnterHostHandler()) return 0;
  const int result = host(d, e);
  LeaveHostHandler();
  return result;
}

int EditorIOErrorHandler(Display* d) {
  OwnConnection own{};
  if (FindOwn(d, own)) {
    own.errors->connectionLost = own.errors->windowGone = true;
    return 0;  // Xlib then asks the connection's own exit handler, which lets it go quietly
  }
  const XIOErrorHandler host = gHostIOHandler.load();
  if (!host || host == EditorIOErrorHandler || !EnterHostHandler()) return 0;
  const int result = host(d);
  LeaveHostHandler();
  return result;
}

// Called instead of ending the process once the editor's connection is lost.
void LetConnectionGo(Display*, void* errors) {
  OwnErrors& own = *static_cast<OwnErrors*>(errors);
  own.connectionLost = own.windowGone = true;
}

// Our handler for the lifetime of the object, for requests over the editor's connection.
class OwnRequests {
 public:
  OwnRequests(Display* d, Window w, OwnErrors& errors) : mOwn{d, w, &errors} {
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    if (gScopeCount < kMaxScopes) gScopes[gScopeCount++] = &mOwn;
    if (gHandlerUsers++ == 0) {
      const XErrorHandler found = XSetErrorHandler(EditorErrorHandler);
      if (found != EditorErrorHandler) gHostHandler.store(found);
      const XIOErrorHandler foundIO = XSetIOErrorHandler(EditorIOErrorHandler);
      if (foundIO != EditorIOErrorHandler) gHostIOHandler.store(foundIO);
    }
  }
  ~OwnRequests() {
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    for (int i = gScopeCount - 1; i >= 0; --i)
      if (gScopes[i] == &mOwn) {
        for (int j = i; j + 1 < gScopeCount; ++j) gScopes[j] = gScopes[j + 1];
        --gScopeCount;
        break;
      }
    if (--gHandlerUsers == 0) {
      const XErrorHandler current = XSetErrorHandler(gHostHandler.load());
      if (current != EditorErrorHandler) XSetErrorHandler(current);  // the host's newer handler stays
      const XIOErrorHandler currentIO = XSetIOErrorHandler(gHostIOHandler.load());
      if (currentIO != EditorIOErrorHandler) XSetIOErrorHandler(currentIO);
    }
  }
  OwnRequests(const OwnRequests&) = delete;
  OwnRequests& operator=(const OwnRequests&) = delete;

 private:
  OwnConnection mOwn;
};

}  // namespace

struct IGraphicsLinux::X11 {
  Display* display = nullptr;
  Window window = 0;
  OwnErrors errors;  // once the window or the connection is gone, nothing more is drawn or asked
  bool stopEvents = false;
  Cursor cursor = 0;
  Cursor blank = 0;
  bool cursorHidden = false;
  ECursor shape = ECursor::ARROW;
  // Pointer bookkeeping in window pixels.
  int lastX = 0, lastY = 0;
  unsigned lastButton = 0;
  Time lastPressTime = 0;
  int lastPressX = -1000, lastPressY = -1000;
};

IGraphicsLinux::IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphics(dlg, w, h, fps, scale), mX(new X11) {}

IGraphicsLinux::~IGraphicsLinux() { ClosePlatformWindow(); }

float IGraphicsLinux::ScreenScaleFromResources(const char* resources) {
  if (!resources) return 1.f;
  const char* p = std::strstr(resources, "Xft.dpi:");
  if (!p) return 1.f;
  const double dpi = std::strtod(p + 8, nullptr);
  if (!(dpi >= 48.0 && dpi <= 960.0)) return 1.f;
  return static_cast<float>(dpi / 96.0);
}

void* IGraphicsLinux::OpenPlatformWindow(void* pParent) {
  if (!pParent) return this;  // no parent: drawn offscreen only
  Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  SetScreenScale(ScreenScaleFromResources(XResourceManagerString(d)));
  const Window parent = static_cast<Window>(reinterpret_cast<uintptr_t>(pParent));
  XSetWindowAttributes attrs;
  std::memset(&attrs, 0, sizeof attrs);
  attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                     KeyPressMask | StructureNotifyMask;
  attrs.background_pixel = BlackPixel(d, DefaultScreen(d));
  Window w = 0;
  {
    OwnErrors errors;
    XSetIOErrorExitHandler(d, LetConnectionGo, &errors);
    OwnRequests requests(d, 0, errors);
    w = XCreateWindow(d, parent, 0, 0, static_cast<unsigned>(FrameWidth()), static_cast<unsigned>(FrameHeight()), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attrs);
    XSync(d, False);
    if (errors.failed || errors.connectionLost || !w) {  // a parent that is no window: no editor
      XCloseDisplay(d);
      return nullptr;
    }
  }
  mX->display = d;
  mX->window = w;
  mX->errors = OwnErrors();
  XSetIOErrorExitHandler(d, LetConnectionGo, &mX->errors);
  OwnRequests requests(d, w, mX->errors);
  // XEmbed: the host's embedder reads protocol version 0 and "mapped" from this property; hosts built on the
  // protocol refuse a server where its atoms do not exist yet.
  XInternAtom(d, "_XEMBED", False);
  const Atom xembedInfo = XInternAtom(d, "_XEMBED_INFO", False);
  const long info[2] = {0, 1};
  XChangeProperty(d, w, xembedInfo, xembedInfo, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(info), 2);
  XMapWindow(d, w);
  XFlush(d);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(w));
}

void IGraphicsLinux::ClosePlatformWindow() {
  if (!mX || !mX->display) return;
  {
    OwnRequests requests(mX->display, mX->window, mX->errors);
    if (mX->cursor) XFreeCursor(mX->display, mX->cursor);
    if (mX->blank) XFreeCursor(mX->display, mX->blank);
    // A window that went with its parent is not destroyed again.
    if (mX->window && !mX->errors.windowGone) XDestroyWindow(mX->display, mX->window);
    XCloseDisplay(mX->display);  // reads what the server still has to say inside the guard
  }
  *mX = X11();
}

int IGraphicsLinux::GetConnectionFd() const { return mX->display ? ConnectionNumber(mX->display) : -1; }

unsigned long IGraphicsLinux::GetWindow() const { return mX->window; }

void IGraphicsLinux::PlatformResize() {
  if (!mX->display || mX->errors.windowGone) return;
  OwnRequests requests(mX->display, mX->window, mX->errors);
  XResizeWindow(mX->display, mX->window, static_cast<unsigned>(FrameWidth()), static_cast<unsigned>(FrameHeight()));
  XFlush(mX->display);
}

void IGraphicsLinux::PlatformFramePresent(int x, int y, int w, int h) {
  if (!mX->display || mX->errors.windowGone || w <= 0 || h <= 0) return;
  Display* d = mX->display;
  OwnRequests requests(d, mX->window, mX->errors);
  const int screen = DefaultScreen(d);
  // The frame's 32-bit pixels are what a 24-bit TrueColor visual reads (alpha ignored).
  XImage* image = XCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint32_t*>(GetFrameData())),
                               static_cast<unsigned>(FrameWidth()), static_cast<unsigned>(FrameHeight()), 32,
                               FrameWidth() * 4);
  if (!image) return;
  XPutImage(d, mX->window, DefaultGC(d, screen), image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
  image->data = nullptr;  // the pixels stay the context's
  XDestroyImage(image);
  XFlush(d);
}

void IGraphicsLinux::SetPlatformCursor(ECursor cursor) {
  mX->shape = cursor;
  if (!mX->display || mX->errors.windowGone || mX->cursorHidden) return;
  OwnRequests requests(mX->display, mX->window, mX->errors);
  unsigned shape = XC_left_ptr;
  switch (cursor) {
    case ECursor::IBEAM: shape = XC_xterm; break;
    case ECursor::WAIT: shape = XC_watch; break;
    case ECursor::CROSS: shape = XC_crosshair; break;
    case ECursor::UPARROW: shape = XC_sb_up_arrow; break;
    case ECursor::SIZENWSE: shape = XC_bottom_right_corner; break;
    case ECursor::SIZENESW: shape = XC_bottom_left_corner; break;
    case ECursor::SIZEWE: shape = XC_sb_h_double_arrow; break;
    case ECursor::SIZENS: shape = XC_sb_v_double_arrow; break;
    case ECursor::SIZEALL: shape = XC_fleur; break;
    case ECursor::INO: shape = XC_X_cursor; break;
    case ECursor::HAND: shape = XC_hand2; break;
    case ECursor::APPSTARTING: shape = XC_watch; break;
    case ECursor::HELP: shape = XC_question_arrow; break;
    case ECursor::ARROW: break;
  }
  if (mX->cursor) XFreeCursor(mX->display, mX->cursor);
  mX->cursor = XCreateFontCursor(mX->display, shape);
  XDefineCursor(mX->display, mX->window, mX->cursor);
  XFlush(mX->display);
}

void IGraphicsLinux::HidePlatformCursor(bool hide, bool lock) {
  (void)lock;
  mX->cursorHidden = hide;
  if (!mX->display || mX->errors.windowGone) return;
  if (hide) {
    OwnRequests requests(mX->display, mX->window, mX->errors);
    if (!mX->blank) {
      static const char empty[8] = {0};
      const Pixmap bits = XCreateBitmapFromData(mX->display, mX->window, empty, 8, 8);
      XColor black;
      std::memset(&black, 0, sizeof black);
      mX->blank = XCreatePixmapCursor(mX->display, bits, bits, &black, &black, 0, 0);
      XFreePixmap(mX->display, bits);
    }
    XDefineCursor(mX->display, mX->window, mX->blank);
    XFlush(mX->display);
  } else {
    SetPlatformCursor(mX->shape);
  }
}

void IGraphicsLinux::OnFrameTimer() {
  DrawIfDirty();  // presents what it drew
}

namespace {
IMouseMod ModFromState(unsigned state, bool left, bool right) {
  return IMouseMod(left, right, (state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0);
}
}  // namespace

void IGraphicsLinux::StopEvents() { mX->stopEvents = true; }

void IGraphicsLinux::ProcessEvents() {
  if (!mX->display || mX->errors.connectionLost) return;
  Display* d = mX->display;
  OwnRequests requests(d, mX->window, mX->errors);
  mX->stopEvents = false;
  while (mX && mX->display && !mX->stopEvents && XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.xany.window != mX->window) continue;
    // Window pixels to editor units, at the scale the previous event may just have changed (a corner drag).
    const float toUnits = 1.f / GetTotalScale();
    switch (e.type) {
      case Expose:
        if (e.xexpose.count == 0) {
          DrawIfDirty();
          PlatformFramePresent(0, 0, FrameWidth(), FrameHeight());
        }
        break;
      case ButtonPress: {
        const XButtonEvent& b = e.xbutton;
        const float x = b.x * toUnits, y = b.y * toUnits;
        if (b.button == Button4 || b.button == Button5) {
          OnMouseWheel(x, y, ModFromState(b.state, false, false), b.button == Button4 ? 1.f : -1.f);
          break;
        }
        if (b.button != Button1 && b.button != Button3) break;
        const IMouseMod mod = ModFromState(b.state, b.button == Button1, b.button == Button3);
        const bool dbl = b.button == mX->lastButton && b.time - mX->lastPressTime <= kDoubleClickMs &&
                         std::abs(b.x - mX->lastPressX) <= kDoubleClickPx &&
                         std::abs(b.y - mX->lastPressY) <= kDoubleClickPx;
        mX->lastButton = b.button;
        mX->lastPressTime = dbl ? 0 : b.time;  // a third click starts a new pair
        mX->lastPressX = b.x;
        mX->lastPressY = b.y;
        mX->lastX = b.x;
        mX->lastY = b.y;
        if (dbl)
          OnMouseDblClick(x, y, mod);
        else
          OnMouseDown(x, y, mod);
        // The value-entry field needs the keyboard.
        if (TextEntryIsOpen()) XSetInputFocus(d, mX->window, RevertToParent, CurrentTime);
        break;
      }
      case ButtonRelease: {
        const XButtonEvent& b = e.xbutton;
        if (b.button != Button1 && b.button != Button3) break;
        OnMouseUp(b.x * toUnits, b.y * toUnits, ModFromState(b.state, b.button == Button1, b.button == Button3));
        break;
      }
      case MotionNotify: {
        const XMotionEvent& m = e.xmotion;
        const float x = m.x * toUnits, y = m.y * toUnits;
        const bool left = (m.state & Button1Mask) != 0, right = (m.state & Button3Mask) != 0;
        if (left || right)
          OnMouseDrag(x, y, (m.x - mX->lastX) * toUnits, (m.y - mX->lastY) * toUnits, ModFromState(m.state, left, right));
        else
          OnMouseOver(x, y, ModFromState(m.state, false, false));
        mX->lastX = m.x;
        mX->lastY = m.y;
        break;
      }
      case DestroyNotify:
        if (e.xdestroywindow.window == mX->window) mX->errors.windowGone = true;  // with the host's parent
        break;
      case LeaveNotify:
        if (!(e.xcrossing.state & (Button1Mask | Button3Mask))) OnMouseOut();
        break;
      case KeyPress: {
        if (!TextEntryIsOpen()) break;
        char text[16] = {0};
        KeySym sym = 0;
        const int n = XLookupString(&e.xkey, text, sizeof text - 1, &sym, nullptr);
        const bool shift = (e.xkey.state & ShiftMask) != 0;
        switch (sym) {
          case XK_Return: case XK_KP_Enter: OnTextEntryKey(kKeyReturn); break;
          case XK_Escape: OnTextEntryKey(kKeyEscape); break;
          case XK_BackSpace: OnTextEntryKey(kKeyBackspace); break;
          case XK_Delete: case XK_KP_Delete: OnTextEntryKey(kKeyDelete); break;
          case XK_Left: case XK_KP_Left: OnTextEntryKey(kKeyLeft, shift); break;
          case XK_Right: case XK_KP_Right: OnTextEntryKey(kKeyRight, shift); break;
          case XK_Home: case XK_KP_Home: OnTextEntryKey(kKeyHome, shift); break;
          case XK_End: case XK_KP_End: OnTextEntryKey(kKeyEnd, shift); break;
          default:
            if (n == 1 && static_cast<unsigned char>(text[0]) >= 32) OnTextEntryChar(static_cast<unsigned char>(text[0]));
            break;
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace igraphics
}  // namespace iplug
