// The software drawing back end of the graphics context: bitmap and font loading (PNG decoding on worker
// threads, stb_truetype), compositing and scaling with pixman into a premultiplied frame of the editor's size x
// draw scale x screen scale, and redrawing of the dirty areas, each control clipped to its drawn area. A
// context is used on its own (user-interface) thread only; the images it loads are shared process-wide with
// the other contexts, which may live on other threads, and each is drawn under its own mutex.
#include <dlfcn.h>
#include <fcntl.h>
#include <pixman.h>
#include <stb_truetype.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "ICornerResizerControl.h"
#include "IGraphics.h"
#include "IGraphicsPNG.h"
#include "ITextEntry.h"

namespace iplug {
namespace igraphics {

struct IFontData {
  std::vector<unsigned char> data;
  stbtt_fontinfo info;
};

// The frame as pixman sees it, with the clip of the redraw in progress.
struct IGraphics::DrawTarget {
  pixman_image_t* image = nullptr;
  ~DrawTarget() {
    if (image) pixman_image_unref(image);
  }
};

// A drawn copy the first frame will want: the shape of the bitmap's frames and where they land, and the copy's
// key (its scale and placement; the pixels come later).
struct IGraphics::PlannedCopy {
  const APIBitmap* api;  // held by the context's bitmap cache while the work on it may run
  int fw, fh, n;         // frame size in editor units, frame count
  bool horizontal;
  IRECT bounds;          // where one frame lands, in editor units
  APIBitmap::DrawnCopy key;
};

namespace {

pixman_op_t ToPixmanOp(const IBlend* blend) {
  switch (blend ? blend->mMethod : EBlend::Default) {
    case EBlend::Clobber: return PIXMAN_OP_SRC;
    case EBlend::SrcIn: return PIXMAN_OP_IN;
    case EBlend::SrcOut: return PIXMAN_OP_OUT;
    case EBlend::SrcAtop: return PIXMAN_OP_ATOP;
    case EBlend::DstOver: return PIXMAN_OP_OVER_REVERSE;
    case EBlend::DstIn: return PIXMAN_OP_IN_REVERSE;
    case EBlend::DstOut: return PIXMAN_OP_OUT_REVERSE;
    case EBlend::DstAtop: return PIXMAN_OP_ATOP_REVERSE;
    case EBlend::Add: return PIXMAN_OP_ADD;
    case EBlend::XOR: return PIXMAN_OP_XOR;
    case EBlend::Default:
    case EBlend::SrcOver: break;
  }
  return PIXMAN_OP_OVER;
}

// Premultiplied 16-bit colour with the blend weight folded into its opacity.
pixman_color_t ToPixmanColor(const IColor& c, float weight) {
  const double a = std::clamp(c.A / 255.0 * weight, 0.0, 1.0);
  auto ch = [a](int v) { return static_cast<uint16_t>(std::lround(std::clamp(v, 0, 255) / 255.0 * a * 65535.0)); };
  pixman_color_t pc;
  pc.red = ch(c.R);
  pc.green = ch(c.G);
  pc.blue = ch(c.B);
  pc.alpha = static_cast<uint16_t>(std::lround(a * 65535.0));
  return pc;
}

// The whole file in one read where the system allows (a byte at a time through a stream buffer took
// milliseconds for the larger images).
bool ReadFile(const char* path, std::vector<unsigned char>& bytes) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && st.st_size > 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t at = 0;
    while (ok && at < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    bytes.resize(at);  // a file that shrank meanwhile
  }
  ::close(fd);
  return ok && !bytes.empty();
}

std::string UpperCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Reads the bytes of a located resource: a file, or an entry of the module's embedded table.
bool ReadResource(const char* located, EResourceLocation location, const char* type, void* moduleHandle,
                  std::vector<unsigned char>& bytes) {
  if (location == kAbsolutePath) return ReadFile(located, bytes);
  if (location == kWinBinary) {
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (!GetEmbeddedResource(moduleHandle, UpperCase(type).c_str(), located, data, size) || !data || !size) return false;
    bytes.assign(data, data + size);
    return true;
  }
  return false;
}

// The bytes of a located image: embedded ones where they lie, a file's read whole into a mapped block (the
// larger images' files are as large as the host heap's mapping threshold may be raised to).
struct ImageBytes {
  ByteBuffer file;
  const unsigned char* data = nullptr;
  size_t size = 0;
};

bool ReadImageResource(const char* located, EResourceLocation location, const char* type, void* moduleHandle,
                       ImageBytes& out) {
  if (location == kWinBinary) {
    return GetEmbeddedResource(moduleHandle, UpperCase(type).c_str(), located, out.data, out.size) && out.data &&
           out.size;
  }
  if (location != kAbsolutePath) return false;
  const int fd = ::open(located, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && st.st_size > 0;
  if (ok) {
    try {
      out.file = ByteBuffer(static_cast<size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  size_t at = 0;
  while (ok && at < out.file.size()) {
    const ssize_t n = ::read(fd, out.file.data() + at, out.file.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  ::close(fd);
  out.file.truncate(at);  // a file that shrank meanwhile
  out.data = out.file.data();
  out.size = out.file.size();
  return ok && out.size > 0;
}

// The first bytes of a located image, enough for a PNG's size (IHDR), read without mapping anything: the
// editor's thread does this while other threads fault in the pages of large images, and a mapping would wait
// for them.
size_t ReadImageHead(const char* located, EResourceLocation location, const char* type, void* moduleHandle,
                     unsigned char* head, size_t capacity) {
  if (location == kWinBinary) {
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (!GetEmbeddedResource(moduleHandle, UpperCase(type).c_str(), located, data, size) || !data) return 0;
    const size_t n = std::min(size, capacity);
    std::memcpy(head, data, n);
    return n;
  }
  if (location != kAbsolutePath) return 0;
  const int fd = ::open(located, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t n = 0;
  do n = ::pread(fd, head, capacity, 0);
  while (n < 0 && errno == EINTR);
  ::close(fd);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

std::vector<int> DecodeUTF8(const char* str) {
  std::vector<int> out;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(str);
  while (s && *s) {
    int cp = *s, extra = 0;
    if (*s >= 0xF0) { cp = *s & 0x07; extra = 3; }
    else if (*s >= 0xE0) { cp = *s & 0x0F; extra = 2; }
    else if (*s >= 0xC0) { cp = *s & 0x1F; extra = 1; }
    ++s;
    for (int k = 0; k < extra && *s; ++k, ++s) cp = (cp << 6) | (*s & 0x3F);
    out.push_back(cp);
  }
  return out;
}

// Horizontal layout of a line of text at a pixel size: pen position of each glyph and the line's width.
struct TextLayout {
  std::vector<int> codepoints;
  std::vector<float> penX;
  float width = 0.f, ascent = 0.f, descent = 0.f, fontScale = 0.f;
};

TextLayout LayoutText(const stbtt_fontinfo& info, const char* str, float pixelSize) {
  TextLayout t;
  t.codepoints = DecodeUTF8(str);
  t.fontScale = stbtt_ScaleForMappingEmToPixels(&info, pixelSize);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  t.ascent = asc * t.fontScale;
  t.descent = desc * t.fontScale;
  float pen = 0.f;
  for (size_t i = 0; i < t.codepoints.size(); ++i) {
    t.penX.push_back(pen);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, t.codepoints[i], &advance, &bearing);
    pen += advance * t.fontScale;
    if (i + 1 < t.codepoints.size())
      pen += stbtt_GetCodepointKernAdvance(&info, t.codepoints[i], t.codepoints[i + 1]) * t.fontScale;
  }
  t.width = pen;
  return t;
}

// Where a line of text goes in pixel space: pen start x and baseline y for the style's alignment codes.
void PlaceText(const IText& text, const TextLayout& t, const IRECT& px, float& x, float& baseline) {
  switch (text.mAlign) {
    case EAlign::Near: x = px.L; break;
    case EAlign::Center: x = px.MW() - 0.5f * t.width; break;
    case EAlign::Far: x = px.R - t.width; break;
  }
  switch (text.mVAlign) {
    case EVAlign::Top: baseline = px.T + t.ascent; break;
    case EVAlign::Middle: baseline = px.MH() + 0.5f * (t.ascent + t.descent); break;
    case EVAlign::Bottom: baseline = px.B + t.descent; break;
  }
}


// pixman sets up its implementations once when it is loaded and never frees them. A plug-in module that brings
// pixman with it would leave them behind at every unload; kept resident, it is set up once per process.
bool KeepDrawingLibraryResident() {
  Dl_info pixman{}, self{};
  if (!::dladdr(reinterpret_cast<void*>(&pixman_image_create_bits), &pixman) || !pixman.dli_fname) return false;
  if (::dladdr(reinterpret_cast<void*>(&KeepDrawingLibraryResident), &self) && self.dli_fbase == pixman.dli_fbase)
    return false;  // linked in statically: nothing separate to keep
  return ::dlopen(pixman.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

[[maybe_unused]] const bool kDrawingLibraryResident = KeepDrawingLibraryResident();

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Construction (here, where the back end's types are complete)

IGraphics::IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : mDelegate(dlg), mWidth(std::max(w, 1)), mHeight(std::max(h, 1)), mFPS(fps),
      mDrawScale(scale > 0.f ? scale : 1.f), mMinScale(0.5f * mDrawScale), mMaxScale(2.f * mDrawScale) {
  ResizeFrame();
}

IGraphics::~IGraphics() {
  // Controls may reach the context while they go; let them go first.
  mTextEntry.reset();
  mTextEntryControl = nullptr;
  mMouseCapture = nullptr;
  mControls.clear();
  mCornerResizer.reset();
  // The copies drawn for this context alone go now; the images go with the last context holding them.
  for (const auto& entry : mBitmapCache) entry.second.second->ForgetUser(this);
}

// ---------------------------------------------------------------------------------------------------------
// Frame

void IGraphics::ResizeFrame() {
  const float s = GetTotalScale();
  mFrameW = std::max(1, static_cast<int>(std::lround(mWidth * s)));
  mFrameH = std::max(1, static_cast<int>(std::lround(mHeight * s)));
  mTarget.reset();
  mFrame = PixelBuffer();  // before the new one: both at once would only raise the peak
  mFrame = PixelBuffer(static_cast<size_t>(mFrameW) * mFrameH);
  mTarget.reset(new DrawTarget);
  mTarget->image = pixman_image_create_bits(PIXMAN_a8r8g8b8, mFrameW, mFrameH, mFrame.data(), mFrameW * 4);
}

std::vector<unsigned char> IGraphics::GetFrameRGBA() const {
  std::vector<unsigned char> rgba(mFrame.size() * 4);
  for (size_t i = 0; i < mFrame.size(); ++i) {
    const uint32_t p = mFrame[i];
    const unsigned a = p >> 24;
    auto un = [a](unsigned v) { return a ? static_cast<unsigned char>(std::min(255u, (v * 255 + a / 2) / a)) : 0; };
    rgba[4 * i + 0] = un((p >> 16) & 0xFF);
    rgba[4 * i + 1] = un((p >> 8) & 0xFF);
    rgba[4 * i + 2] = un(p & 0xFF);
    rgba[4 * i + 3] = static_cast<unsigned char>(a);
  }
  return rgba;
}

IColor IGraphics::GetFramePixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= mFrameW || y >= mFrameH) return COLOR_TRANSPARENT;
  const uint32_t p = mFrame[static_cast<size_t>(y) * mFrameW + x];
  const unsigned a = p >> 24;
  auto un = [a](unsigned v) { return a ? static_cast<int>(std::min(255u, (v * 255 + a / 2) / a)) : 0; };
  return IColor(static_cast<int>(a), un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF));
}

// ---------------------------------------------------------------------------------------------------------
// Dirty drawing

namespace {

// Whole pixels of the frame: [x0, x1) x [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  PixelBox Intersect(const PixelBox& o) const {
    return PixelBox{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

// Every pixel an area in editor units touches, partly or wholly, within the frame.
PixelBox Outward(const IRECT& r, float s, int frameW, int frameH) {
  if (!r.HasArea()) return PixelBox{};
  return PixelBox{std::clamp(static_cast<int>(std::floor(r.L * s)), 0, frameW),
                  std::clamp(static_cast<int>(std::floor(r.T * s)), 0, frameH),
                  std::clamp(static_cast<int>(std::ceil(r.R * s)), 0, frameW),
                  std::clamp(static_cast<int>(std::ceil(r.B * s)), 0, frameH)};
}

// The pixels a filled rectangle covers (its edges rounded to the nearest pixel, as FillRect does).
PixelBox Covered(const IRECT& r, float s, int frameW, int frameH) {
  return PixelBox{std::clamp(static_cast<int>(std::lround(r.L * s)), 0, frameW),
                  std::clamp(static_cast<int>(std::lround(r.T * s)), 0, frameH),
                  std::clamp(static_cast<int>(std::lround(r.R * s)), 0, frameW),
                  std::clamp(static_cast<int>(std::lround(r.B * s)), 0, frameH)};
}

void SetClip(pixman_image_t* image, const PixelBox& box) {
  pixman_region32_t clip;
  pixman_region32_init_rect(&clip, box.x0, box.y0, static_cast<unsigned>(box.x1 - box.x0),
                            static_cast<unsigned>(box.y1 - box.y0));
  pixman_image_set_clip_region32(image, &clip);
  pixman_region32_fini(&clip);
}

bool Touch(const IRECT& a, const IRECT& b) { return a.L <= b.R && b.L <= a.R && a.T <= b.B && b.T <= a.B; }

float Area(const IRECT& r) { return r.W() * r.H(); }

}  // namespace

void IGraphics::DirtyAreas::Add(IRECT r) {
  if (!r.HasArea()) return;
  for (;;) {
    int join = -1;
    for (int i = 0; i < n && join < 0; ++i)
      if (Touch(rects[i], r)) join = i;
    if (join < 0 && n == kMaxDirtyRects) {
      float least = 0.f;
      for (int i = 0; i < n; ++i) {
        const float growth = Area(rects[i].Union(r)) - Area(rects[i]);
        if (join < 0 || growth < least) {
          join = i;
          least = growth;
        }
      }
    }
    if (join < 0) break;
    // The grown rectangle may now reach others: look again.
    r = r.Union(rects[join]);
    rects[join] = rects[--n];
  }
  rects[n++] = r;
}

void IGraphics::CollectDirtyAreas(DirtyAreas& areas) const {
  const IRECT bounds = GetBounds();
  areas.Add(mDirtyExtra.Intersect(bounds));
  for (const auto& c : mControls)
    if (c->IsDirty()) {
      const IRECT drawn = c->GetDrawnRECT();
      areas.Add(drawn.Intersect(bounds));
      // The open field lies over its control: whatever redraws beneath it redraws the field too.
      if (TextEntryIsOpen() && drawn.Intersects(mTextEntryRect)) areas.Add(mTextEntryRect.Intersect(bounds));
    }
  if (mCornerResizer && mCornerResizer->IsDirty()) areas.Add(mCornerResizer->GetDrawnRECT().Intersect(bounds));
}

bool IGraphics::IsDirty(IRECT& rect) const {
  DirtyAreas areas;
  CollectDirtyAreas(areas);
  IRECT all;
  for (int i = 0; i < areas.n; ++i) all = all.Union(areas.rects[i]);
  rect = all;
  return all.HasArea();
}

std::vector<IRECT> IGraphics::GetDirtyRects() const {
  DirtyAreas areas;
  CollectDirtyAreas(areas);
  return std::vector<IRECT>(areas.rects, areas.rects + areas.n);
}

bool IGraphics::DrawIfDirty() {
  DirtyAreas areas;
  CollectDirtyAreas(areas);
  if (!areas.n) return false;
  for (int i = 0; i < areas.n; ++i) DrawArea(areas.rects[i]);
  ClearDirtyFlags();
  return true;
}

void IGraphics::Draw(const IRECT& rect) {
  DrawArea(rect);
  ClearDirtyFlags();
}

void IGraphics::ClearDirtyFlags() {
  for (auto& c : mControls) c->ClearDirty();
  if (mCornerResizer) mCornerResizer->ClearDirty();
  mDirtyExtra = IRECT();
}

void IGraphics::DrawArea(const IRECT& rect) {
  const float s = GetTotalScale();
  const PixelBox area = Outward(rect, s, mFrameW, mFrameH);
  if (area.Empty()) return;
  for (int y = area.y0; y < area.y1; ++y)
    std::fill(&mFrame[static_cast<size_t>(y) * mFrameW + area.x0], &mFrame[static_cast<size_t>(y) * mFrameW + area.x1], 0u);
  // Each control paints only inside its drawn area, so that what a change redraws covers all it ever painted.
  auto drawClipped = [&](IControl& c) {
    if (c.IsHidden()) return;
    const PixelBox box = Outward(c.GetDrawnRECT(), s, mFrameW, mFrameH).Intersect(area);
    if (box.Empty()) return;
    SetClip(mTarget->image, box);
    c.Draw(*this);
  };
  for (auto& c : mControls) drawClipped(*c);
  if (mCornerResizer) drawClipped(*mCornerResizer);
  if (TextEntryIsOpen()) {
    const PixelBox box = Covered(mTextEntryRect, s, mFrameW, mFrameH).Intersect(area);
    if (!box.Empty()) {
      SetClip(mTarget->image, box);
      DrawTextEntry();
    }
  }
  pixman_image_set_clip_region32(mTarget->image, nullptr);
  PlatformFramePresent(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
}

void IGraphics::DrawTextEntry() {
  const IRECT& field = mTextEntryRect;
  FillRect(mTextEntryStyle.mTEBGColor, field);
  IText style = mTextEntryStyle;
  style.mFGColor = mTextEntryStyle.mTEFGColor;
  style.mAlign = EAlign::Near;
  style.mVAlign = EVAlign::Middle;
  const std::string text = GetTextEntryString();
  size_t bytes = 0;  // the text before the cursor, a code point at a time
  for (int cp = 0; cp < mTextEntry->GetCursor() && bytes < text.size(); ++cp) {
    ++bytes;
    while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) ++bytes;
  }
  IRECT box;
  const float textW = MeasureText(style, text.c_str(), box);
  const float caretAt = MeasureText(style, text.substr(0, bytes).c_str(), box);
  // A text that fits is placed as its style aligns it; a longer one slides so that the caret stays in view
  // (the field clips the rest).
  const float inner = field.W() - 2.f * kTextEntryPadding;
  float left = field.L + kTextEntryPadding;
  if (textW > inner)
    left -= std::clamp(caretAt - inner, 0.f, textW - inner);
  else if (mTextEntryStyle.mAlign == EAlign::Center)
    left = field.MW() - 0.5f * textW;
  else if (mTextEntryStyle.mAlign == EAlign::Far)
    left = field.R - kTextEntryPadding - textW;
  DrawText(style, text.c_str(), IRECT(left, field.T, left + textW, field.B));
  // The caret: one pixel wide, as tall as the field less a margin, whatever the font's line height.
  const float pixel = 1.f / GetTotalScale();
  const float x = std::clamp(left + caretAt, field.L, field.R - pixel);
  FillRect(style.mFGColor, IRECT(x, field.T + kTextEntryPadding, x + pixel, field.B - kTextEntryPadding));
}

// ---------------------------------------------------------------------------------------------------------
// Primitives

namespace {

// How a region of an image lands in the frame: the source pixels it reads (kept inside the image, so frames
// never bleed into their neighbours), the frame pixels it covers and the mapping from the centre of a frame
// pixel to a source position, src = k * (d + 0.5) + t, in the sub-image starting at (sx0, sy0).
struct Placement {
  int sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
  int dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0;
  double kx = 1.0, ky = 1.0, tx = 0.0, ty = 0.0;
};

bool Place(int srcWidthPx, int srcHeightPx, float srcX, float srcY, float srcW, float srcH, const IRECT& dest,
           float s, Placement& p) {
  if (srcW <= 0.f || srcH <= 0.f || !dest.HasArea()) return false;
  p.sx0 = std::clamp(static_cast<int>(std::floor(srcX)), 0, srcWidthPx);
  p.sy0 = std::clamp(static_cast<int>(std::floor(srcY)), 0, srcHeightPx);
  p.sx1 = std::clamp(static_cast<int>(std::ceil(srcX + srcW)), 0, srcWidthPx);
  p.sy1 = std::clamp(static_cast<int>(std::ceil(srcY + srcH)), 0, srcHeightPx);
  if (p.sx1 <= p.sx0 || p.sy1 <= p.sy0) return false;
  p.dx0 = static_cast<int>(std::lround(dest.L * s));
  p.dy0 = static_cast<int>(std::lround(dest.T * s));
  p.dx1 = static_cast<int>(std::lround(dest.R * s));
  p.dy1 = static_cast<int>(std::lround(dest.B * s));
  if (p.dx1 <= p.dx0 || p.dy1 <= p.dy0) return false;
  p.kx = srcW / (dest.W() * s);
  p.ky = srcH / (dest.H() * s);
  p.tx = (srcX - p.sx0) - dest.L * s * p.kx;
  p.ty = (srcY - p.sy0) - dest.T * s * p.ky;
  return true;
}

// The sampling's offset as pixman holds it, for a target whose pixel 0 is frame pixel `origin`.
pixman_fixed_t ShiftedOffset(double t, double k, int origin) {
  return pixman_double_to_fixed(t) + pixman_double_to_fixed(k) * origin;
}

// Draws the placed region of the pixels (srcWidthPx per row) into target, whose pixel (0, 0) is frame pixel
// (originX, originY). Touches nothing but the pixels, so helper threads can draw parts of one copy at once.
void Blit(pixman_image_t* target, int originX, int originY, const uint32_t* pixels, int srcWidthPx,
          const Placement& p, pixman_op_t op, float weight) {
  if (!pixels) return;
  uint32_t* bits = const_cast<uint32_t*>(pixels) + static_cast<size_t>(p.sy0) * srcWidthPx + p.sx0;
  pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, p.sx1 - p.sx0, p.sy1 - p.sy0, bits, srcWidthPx * 4);
  if (!img) return;
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(p.kx);
  t.matrix[0][2] = ShiftedOffset(p.tx, p.kx, originX);
  t.matrix[1][1] = pixman_double_to_fixed(p.ky);
  t.matrix[1][2] = ShiftedOffset(p.ty, p.ky, originY);
  pixman_image_set_transform(img, &t);
  pixman_image_set_repeat(img, PIXMAN_REPEAT_PAD);
  pixman_fixed_t* params = nullptr;
  if (p.kx > 2.0001 || p.ky > 2.0001) {
    // Shrinking by more than half: area-averaging convolution, so thin lines and fine detail survive. Up to
    // half, bilinear sampling already averages every source pixel (exactly a 2 x 2 box at half size).
    int nParams = 0;
    params = pixman_filter_create_separable_convolution(
        &nParams, pixman_double_to_fixed(std::max(p.kx, 1.0)), pixman_double_to_fixed(std::max(p.ky, 1.0)),
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 2, 2);
    pixman_image_set_filter(img, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, nParams);
  } else if (std::fabs(p.kx - 1.0) < 1e-9 && std::fabs(p.ky - 1.0) < 1e-9 && p.tx == std::floor(p.tx) &&
             p.ty == std::floor(p.ty)) {
    pixman_image_set_filter(img, PIXMAN_FILTER_NEAREST, nullptr, 0);
  } else {
    pixman_image_set_filter(img, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  }
  pixman_image_t* mask = nullptr;
  if (weight < 1.f) {
    const pixman_color_t m = ToPixmanColor(COLOR_WHITE, weight);
    mask = pixman_image_create_solid_fill(&m);
  }
  pixman_image_composite32(op, img, mask, target, p.dx0 - originX, p.dy0 - originY, 0, 0, p.dx0 - originX,
                           p.dy0 - originY, p.dx1 - p.dx0, p.dy1 - p.dy0);
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(img);
  std::free(params);
}

// The image level drawn from at total scale s: shrinking by more than half starts from a half-size copy, as
// often as that helps (fast and smooth).
const APIBitmap* LevelFor(const APIBitmap* api, float s) {
  while (api->GetScale() > 2.0001f * s) {
    const APIBitmap* half = api->GetHalf();
    if (!half) break;
    api = half;
  }
  return api;
}

// Every frame of a bitmap drawn into key's new pixels from the level's pixels, as one frame at a time would be
// drawn from them at key's scale. A large copy of many frames (a meter strip) is drawn by a few threads at
// once, each taking every k-th frame: they write apart and only read the level's pixels, which the caller
// keeps in place meanwhile. Any thread.
void MakeCopy(const uint32_t* levelPixels, int levelW, int levelH, float levelScale, int fw, int fh, int n,
              bool horizontal, const IRECT& bounds, APIBitmap::DrawnCopy& key) {
  const float s = key.scale, lb = levelScale;
  key.width = horizontal ? key.frameW * n : key.frameW;
  key.height = horizontal ? key.frameH : key.frameH * n;
  key.pixels = PixelBuffer(static_cast<size_t>(key.width) * key.height);
  const int parts = key.pixels.size() >= (size_t{1} << 18) && n >= 8 ? 4 : 1;
  auto drawFrames = [&](int part) {
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, key.width, key.height, key.pixels.data(), key.width * 4);
    if (!target) return;
    for (int f = part; f < n; f += parts) {
      const int fx = horizontal ? f * fw : 0, fy = horizontal ? 0 : f * fh;
      Placement p;
      if (!Place(levelW, levelH, fx * lb, fy * lb, fw * lb, fh * lb, bounds, s, p)) continue;
      const int ox = horizontal ? f * key.frameW : 0, oy = horizontal ? 0 : f * key.frameH;
      Blit(target, p.dx0 - ox, p.dy0 - oy, levelPixels, levelW, p, PIXMAN_OP_SRC, 1.f);
    }
    pixman_image_unref(target);
  };
  std::thread helpers[3];
  bool started[3] = {false, false, false};
  for (int k = 1; k < parts; ++k) started[k - 1] = StartWorker(helpers[k - 1], [&drawFrames, k] { drawFrames(k); });
  drawFrames(0);
  for (int k = 1; k < parts; ++k) {
    if (started[k - 1])
      helpers[k - 1].join();
    else
      drawFrames(k);  // no thread to be had: drawn here
  }
}

bool SameCopy(const APIBitmap::DrawnCopy& a, const APIBitmap::DrawnCopy& b) {
  return a.scale == b.scale && a.phaseX == b.phaseX && a.phaseY == b.phaseY && a.frameW == b.frameW &&
         a.frameH == b.frameH && a.nFrames == b.nFrames && a.framesAreHorizontal == b.framesAreHorizontal;
}

}  // namespace

void IGraphics::Composite(const APIBitmap& src, float srcX, float srcY, float srcW, float srcH, const IRECT& dest,
                          const IBlend* pBlend) {
  const float weight = BlendWeight(pBlend);
  Placement p;
  if (weight <= 0.f || !Place(src.GetWidth(), src.GetHeight(), srcX, srcY, srcW, srcH, dest, GetTotalScale(), p)) return;
  Blit(mTarget->image, 0, 0, src.GetPixels(), src.GetWidth(), p, ToPixmanOp(pBlend), weight);
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* pBlend) {
  int srcX = 0, srcY = 0;
  if (frame > 1) {
    if (bitmap.GetFramesAreHorizontal())
      srcX = bitmap.FW() * (frame - 1);
    else
      srcY = bitmap.FH() * (frame - 1);
  }
  DrawBitmap(bitmap, bounds, srcX, srcY, pBlend);
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY, const IBlend* pBlend) {
  const APIBitmap* api = bitmap.GetAPIBitmap();
  if (!api) return;
  if (mPlanning) {
    DrawFromCopy(bitmap, bounds, srcX, srcY, pBlend);  // reads nothing of the image but its size
    return;
  }
  // Contexts on other threads may draw the same image: it is held for the whole draw.
  std::lock_guard<std::recursive_mutex> lock(api->Mutex());
  if (DrawFromCopy(bitmap, bounds, srcX, srcY, pBlend)) return;
  api = LevelFor(api, GetTotalScale());
  const float b = static_cast<float>(api->GetScale());
  Composite(*api, srcX * b, srcY * b, bounds.W() * b, bounds.H() * b, bounds, pBlend);
}

bool IGraphics::DrawFromCopy(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY, const IBlend* pBlend) {
  // A shrunk image is kept as drawn: every frame sampled once at this scale and placement, then copied pixel
  // for pixel, and the larger found image let go. While the corner is dragged the scale changes at every step:
  // then it is drawn from the found image as it is.
  const APIBitmap& api = *bitmap.GetAPIBitmap();
  const float s = GetTotalScale();
  if (!mPlanning) {
    // Copies made at a scale that no context draws at any more are of no use.
    api.NoteUserScale(this, s);
    api.DropUnusedCopies();
  }
  if (!(s < static_cast<float>(api.GetScale())) || mDragResizing) return false;
  const int fw = bitmap.FW(), fh = bitmap.FH(), n = bitmap.N();
  const bool horizontal = bitmap.GetFramesAreHorizontal();
  if (fw <= 0 || fh <= 0 || bounds.W() != static_cast<float>(fw) || bounds.H() != static_cast<float>(fh)) return false;
  const int frame = horizontal ? srcX / fw : srcY / fh;
  if ((horizontal ? srcY : srcX) != 0 || (horizontal ? srcX % fw : srcY % fh) != 0 || frame < 0 || frame >= n)
    return false;
  const float weight = BlendWeight(pBlend);
  if (weight <= 0.f) return true;

  // Where frame 0 would land here: the copy is keyed by what decides its pixels.
  const float b = static_cast<float>(api.GetScale());
  Placement first;
  if (!Place(api.GetWidth(), api.GetHeight(), 0.f, 0.f, fw * b, fh * b, bounds, s, first)) return true;
  APIBitmap::DrawnCopy key;
  key.scale = s;
  key.phaseX = ShiftedOffset(first.tx, first.kx, first.dx0);
  key.phaseY = ShiftedOffset(first.ty, first.ky, first.dy0);
  key.frameW = first.dx1 - first.dx0;
  key.frameH = first.dy1 - first.dy0;
  key.nFrames = n;
  key.framesAreHorizontal = horizontal;
  // An image drawn at ever new placements (a moving handle) is drawn from the found image instead.
  constexpr size_t kMaxCopies = 2;

  if (mPlanning) {
    size_t planned = 0;
    for (const PlannedCopy& p : mPlannedCopies)
      if (p.api == &api) {
        if (SameCopy(p.key, key)) return true;
        ++planned;
      }
    if (planned < kMaxCopies) mPlannedCopies.push_back(PlannedCopy{&api, fw, fh, n, horizontal, bounds, std::move(key)});
    return true;
  }

  std::vector<APIBitmap::DrawnCopy>& copies = api.DrawnCopies();
  const APIBitmap::DrawnCopy* copy = nullptr;
  size_t atThisScale = 0;
  for (const auto& c : copies) {
    if (c.scale != s) continue;
    ++atThisScale;
    if (SameCopy(c, key)) copy = &c;
  }
  if (!copy) {
    if (atThisScale >= kMaxCopies) return false;
    const APIBitmap* level = LevelFor(&api, s);
    MakeCopy(level->GetPixels(), level->GetWidth(), level->GetHeight(), static_cast<float>(level->GetScale()), fw, fh,
             n, horizontal, bounds, key);
    copies.push_back(std::move(key));
    copy = &copies.back();
    api.ReleasePixels();
  }

  pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, copy->width, copy->height,
                                                 const_cast<uint32_t*>(copy->pixels.data()), copy->width * 4);
  if (!img) return false;
  pixman_image_t* mask = nullptr;
  if (weight < 1.f) {
    const pixman_color_t m = ToPixmanColor(COLOR_WHITE, weight);
    mask = pixman_image_create_solid_fill(&m);
  }
  const int ox = horizontal ? frame * copy->frameW : 0, oy = horizontal ? 0 : frame * copy->frameH;
  pixman_image_composite32(ToPixmanOp(pBlend), img, mask, mTarget->image, ox, oy, 0, 0, first.dx0, first.dy0,
                           copy->frameW, copy->frameH);
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(img);
  return true;
}

void IGraphics::PlanDrawnCopies() {
  mPlannedCopies.clear();
  mPlanning = true;
  for (auto& c : mControls)
    if (!c->IsHidden()) c->Draw(*this);
  mPlanning = false;
  // One work per image, after its decoding: the copies no other context has made yet, then the found pixels
  // let go as the drawing would.
  std::vector<PlannedCopy> planned = std::move(mPlannedCopies);
  mPlannedCopies.clear();
  while (!planned.empty()) {
    const APIBitmap* api = planned.front().api;
    auto mine = std::make_shared<std::vector<PlannedCopy>>();
    for (auto it = planned.begin(); it != planned.end();)
      if (it->api == api) {
        mine->push_back(std::move(*it));
        it = planned.erase(it);
      } else {
        ++it;
      }
    const_cast<APIBitmap*>(api)->ThenInBackground([api, mine] {
      bool made = false;
      for (PlannedCopy& p : *mine) {
        std::vector<APIBitmap::DrawnCopy>& copies = api->CopiesInWork();
        if (std::any_of(copies.begin(), copies.end(), [&p](const APIBitmap::DrawnCopy& c) { return SameCopy(c, p.key); }))
          continue;
        const APIBitmap* level = api->LevelInWork(p.key.scale);
        const uint32_t* pixels = level ? level->PixelsInWork() : nullptr;
        if (!pixels) return;  // nothing decoded: the drawing tries again in place
        MakeCopy(pixels, level->GetWidth(), level->GetHeight(), static_cast<float>(level->GetScale()), p.fw, p.fh, p.n,
                 p.horizontal, p.bounds, p.key);
        copies.push_back(std::move(p.key));
        made = true;
      }
      if (made) api->ReleasePixelsInWork();
    });
  }
}

void IGraphics::FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend) {
  if (mPlanning) return;
  const float s = GetTotalScale();
  const int x0 = static_cast<int>(std::lround(bounds.L * s)), y0 = static_cast<int>(std::lround(bounds.T * s));
  const int x1 = static_cast<int>(std::lround(bounds.R * s)), y1 = static_cast<int>(std::lround(bounds.B * s));
  if (x1 <= x0 || y1 <= y0) return;
  const pixman_color_t c = ToPixmanColor(color, BlendWeight(pBlend));
  pixman_image_t* fill = pixman_image_create_solid_fill(&c);
  pixman_image_composite32(ToPixmanOp(pBlend), fill, nullptr, mTarget->image, 0, 0, 0, 0, x0, y0, x1 - x0, y1 - y0);
  pixman_image_unref(fill);
}

void IGraphics::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend, float thickness) {
  const float t = thickness;
  FillRect(color, IRECT(bounds.L, bounds.T, bounds.R, bounds.T + t), pBlend);
  FillRect(color, IRECT(bounds.L, bounds.B - t, bounds.R, bounds.B), pBlend);
  FillRect(color, IRECT(bounds.L, bounds.T + t, bounds.L + t, bounds.B - t), pBlend);
  FillRect(color, IRECT(bounds.R - t, bounds.T + t, bounds.R, bounds.B - t), pBlend);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* pBlend) {
  if (mPlanning) return;
  const float s = GetTotalScale();
  const pixman_color_t c = ToPixmanColor(color, BlendWeight(pBlend));
  pixman_image_t* fill = pixman_image_create_solid_fill(&c);
  pixman_triangle_t tri;
  tri.p1.x = pixman_double_to_fixed(x1 * s);
  tri.p1.y = pixman_double_to_fixed(y1 * s);
  tri.p2.x = pixman_double_to_fixed(x2 * s);
  tri.p2.y = pixman_double_to_fixed(y2 * s);
  tri.p3.x = pixman_double_to_fixed(x3 * s);
  tri.p3.y = pixman_double_to_fixed(y3 * s);
  pixman_composite_triangles(ToPixmanOp(pBlend), fill, mTarget->image, PIXMAN_a8, 0, 0, 0, 0, 1, &tri);
  pixman_image_unref(fill);
}

// ---------------------------------------------------------------------------------------------------------
// Text

const IFontData* IGraphics::FindFont(const char* fontID) const {
  auto it = mFonts.find(fontID ? fontID : "");
  if (it != mFonts.end()) return it->second.get();
  // A style naming a font that was never loaded still shows its text, in the first font that was.
  return mFonts.empty() ? nullptr : mFonts.begin()->second.get();
}

float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds) const {
  const IFontData* font = FindFont(text.mFont);
  if (!font || !str) {
    bounds = IRECT();
    return 0.f;
  }
  const float s = GetTotalScale();
  const TextLayout t = LayoutText(font->info, str, text.mSize * s);
  float x = 0.f, baseline = 0.f;
  PlaceText(text, t, bounds.GetScaled(s), x, baseline);
  bounds = IRECT(x, baseline - t.ascent, x + t.width, baseline - t.descent).GetScaled(1.f / s);
  return t.width / s;
}

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* pBlend) {
  if (mPlanning) return;
  const IFontData* font = FindFont(text.mFont);
  if (!font || !str || !*str) return;
  const float s = GetTotalScale();
  const TextLayout t = LayoutText(font->info, str, text.mSize * s);
  float penX = 0.f, baseline = 0.f;
  PlaceText(text, t, bounds.GetScaled(s), penX, baseline);
  const int baseY = static_cast<int>(std::lround(baseline));

  // Glyph boxes first, to size one coverage mask for the whole line.
  struct Glyph {
    int x0, y0, x1, y1, ix;
    float shift;
  };
  std::vector<Glyph> glyphs;
  int mx0 = 1 << 30, my0 = 1 << 30, mx1 = -(1 << 30), my1 = -(1 << 30);
  for (size_t i = 0; i < t.codepoints.size(); ++i) {
    const float gx = penX + t.penX[i];
    Glyph g;
    g.ix = static_cast<int>(std::floor(gx));
    g.shift = gx - g.ix;
    stbtt_GetCodepointBitmapBoxSubpixel(&font->info, t.codepoints[i], t.fontScale, t.fontScale, g.shift, 0.f, &g.x0,
                                        &g.y0, &g.x1, &g.y1);
    glyphs.push_back(g);
    if (g.x1 <= g.x0 || g.y1 <= g.y0) continue;
    mx0 = std::min(mx0, g.ix + g.x0);
    mx1 = std::max(mx1, g.ix + g.x1);
    my0 = std::min(my0, baseY + g.y0);
    my1 = std::max(my1, baseY + g.y1);
  }
  if (mx1 <= mx0 || my1 <= my0) return;
  const int mw = mx1 - mx0, mh = my1 - my0, stride = (mw + 3) & ~3;
  std::vector<uint8_t> mask(static_cast<size_t>(stride) * mh, 0);
  std::vector<uint8_t> glyphBuf;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    const int gw = g.x1 - g.x0, gh = g.y1 - g.y0;
    if (gw <= 0 || gh <= 0) continue;
    glyphBuf.assign(static_cast<size_t>(gw) * gh, 0);
    stbtt_MakeCodepointBitmapSubpixel(&font->info, glyphBuf.data(), gw, gh, gw, t.fontScale, t.fontScale, g.shift,
                                      0.f, t.codepoints[i]);
    const int ox = g.ix + g.x0 - mx0, oy = baseY + g.y0 - my0;
    for (int y = 0; y < gh; ++y)
      for (int x = 0; x < gw; ++x) {
        uint8_t& m = mask[static_cast<size_t>(oy + y) * stride + ox + x];
        m = static_cast<uint8_t>(std::min(255, m + glyphBuf[static_cast<size_t>(y) * gw + x]));
      }
  }
  pixman_image_t* maskImg =
      pixman_image_create_bits(PIXMAN_a8, mw, mh, reinterpret_cast<uint32_t*>(mask.data()), stride);
  const pixman_color_t c = ToPixmanColor(text.mFGColor, BlendWeight(pBlend));
  pixman_image_t* fill = pixman_image_create_solid_fill(&c);
  if (text.mAngle == 0.f) {
    pixman_image_composite32(ToPixmanOp(pBlend), fill, maskImg, mTarget->image, 0, 0, 0, 0, mx0, my0, mw, mh);
  } else {
    // Turned about the middle of its rectangle, clockwise for positive angles (degrees).
    const IRECT px = bounds.GetScaled(s);
    const double a = text.mAngle * 3.14159265358979323846 / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double cx = px.MW(), cy = px.MH();
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(ca);
    t.matrix[0][1] = pixman_double_to_fixed(sa);
    t.matrix[0][2] = pixman_double_to_fixed(cx - mx0 - (ca * cx + sa * cy));
    t.matrix[1][0] = pixman_double_to_fixed(-sa);
    t.matrix[1][1] = pixman_double_to_fixed(ca);
    t.matrix[1][2] = pixman_double_to_fixed(cy - my0 - (-sa * cx + ca * cy));
    pixman_image_set_transform(maskImg, &t);
    pixman_image_set_filter(maskImg, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Where the turned mask lands: the bounding box of its turned corners.
    double bx0 = 1e30, by0 = 1e30, bx1 = -1e30, by1 = -1e30;
    for (int k = 0; k < 4; ++k) {
      const double x = (k & 1 ? mx0 + mw : mx0) - cx, y = (k & 2 ? my0 + mh : my0) - cy;
      const double rx = cx + ca * x - sa * y, ry = cy + sa * x + ca * y;
      bx0 = std::min(bx0, rx);
      bx1 = std::max(bx1, rx);
      by0 = std::min(by0, ry);
      by1 = std::max(by1, ry);
    }
    const int ix0 = static_cast<int>(std::floor(bx0)) - 1, iy0 = static_cast<int>(std::floor(by0)) - 1;
    const int ix1 = static_cast<int>(std::ceil(bx1)) + 1, iy1 = static_cast<int>(std::ceil(by1)) + 1;
    pixman_image_composite32(ToPixmanOp(pBlend), fill, maskImg, mTarget->image, 0, 0, ix0, iy0, ix0, iy0, ix1 - ix0,
                             iy1 - iy0);
  }
  pixman_image_unref(fill);
  pixman_image_unref(maskImg);
}

// ---------------------------------------------------------------------------------------------------------
// Resources

EResourceLocation IGraphics::SearchImageResource(const char* name, const char* type, WDL_String& result,
                                                 int targetScale, int& sourceScale) {
  if (!name || !*name) return kNotFound;
  const std::string full = name;
  const size_t dot = full.rfind('.');
  const std::string base = dot == std::string::npos ? full : full.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : full.substr(dot);
  std::vector<int> order{targetScale > 0 ? targetScale : 1};
  for (int sc = 3; sc >= 1; --sc)
    if (std::find(order.begin(), order.end(), sc) == order.end()) order.push_back(sc);
  for (int sc : order) {
    WDL_String candidate;
    if (sc == 1)
      candidate.Set(name);
    else
      candidate.SetFormatted(static_cast<int>(full.size()) + 16, "%s@%dx%s", base.c_str(), sc, ext.c_str());
    const EResourceLocation loc = LocateResource(candidate.Get(), type, result, GetBundleID(), GetWinModuleHandle(),
                                                 GetSharedResourcesSubPath());
    if (loc != kNotFound) {
      sourceScale = sc;
      return loc;
    }
  }
  return kNotFound;
}

namespace {

// Every image that some context of the process holds, by where it was found: a second editor draws from the
// images (and the drawn copies) of the first. An entry lives as long as a context holds its image.
struct SharedImages {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<APIBitmap>> images;
};

SharedImages& Shared() {
  static SharedImages shared;
  return shared;
}

}  // namespace

std::shared_ptr<APIBitmap> IGraphics::LoadAPIBitmap(const char* fileNameOrResID, int scale,
                                                    EResourceLocation location, const char* ext) {
  // The size from the image's head; an image whose head does not tell it (a palette before its size) is read
  // whole.
  int w = 0, h = 0;
  unsigned char head[64];
  const size_t headBytes = ReadImageHead(fileNameOrResID, location, ext, GetWinModuleHandle(), head, sizeof head);
  if (!headBytes) return nullptr;
  if (!ReadPNGSize(head, headBytes, w, h)) {
    ImageBytes whole;
    if (!ReadImageResource(fileNameOrResID, location, ext, GetWinModuleHandle(), whole) ||
        !ReadPNGSize(whole.data, whole.size, w, h))
      return nullptr;
  }
  auto api = std::make_shared<APIBitmap>(w, h, PixelBuffer(), scale);
  // Read and decoded on a worker thread from here on, while the editor is being made; the drawing waits for
  // it. The pixels are let go once drawn copies serve the drawing, and decoded again, from where they were
  // found, whenever the drawing needs them back.
  api->SetDecoder([located = std::string(fileNameOrResID), location, type = std::string(ext ? ext : ""),
                   module = GetWinModuleHandle(), w, h]() {
    ImageBytes source;
    if (!ReadImageResource(located.c_str(), location, type.c_str(), module, source)) return PixelBuffer();
    int w2 = 0, h2 = 0;
    PixelBuffer pixels = DecodePNG(source.data, source.size, w2, h2);
    if (w2 != w || h2 != h) pixels.reset();  // the file changed under us
    return pixels;
  });
  api->DecodeInBackground();
  return api;
}

IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale) {
  if (!name) return IBitmap(nullptr, nStates, framesAreHorizontal, "");
  if (targetScale <= 0) targetScale = GetRoundedScreenScale();
  const auto key = std::make_pair(std::string(name), targetScale);
  auto it = mBitmapCache.find(key);
  if (it != mBitmapCache.end()) return IBitmap(it->second.second.get(), nStates, framesAreHorizontal, name);
  const std::string full = name;
  const size_t dot = full.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string("png") : full.substr(dot + 1);
  WDL_String path;
  int sourceScale = 1;
  const EResourceLocation loc = SearchImageResource(name, ext.c_str(), path, targetScale, sourceScale);
  if (loc == kNotFound) return IBitmap(nullptr, nStates, framesAreHorizontal, name);
  // Another screen scale that finds the same file shares its image (a window moved between screens).
  const std::string found = std::string(path.Get()) + "@" + std::to_string(sourceScale);
  for (const auto& entry : mBitmapCache)
    if (entry.first.first == key.first && entry.second.first == found) {
      const auto shared = entry.second;
      mBitmapCache[key] = shared;
      return IBitmap(shared.second.get(), nStates, framesAreHorizontal, name);
    }
  // So does every other context of the process (embedded resources are told apart by their module).
  const std::string sharedKey =
      found + (loc == kWinBinary ? "|" + std::to_string(reinterpret_cast<uintptr_t>(GetWinModuleHandle())) : "");
  std::shared_ptr<APIBitmap> api;
  {
    SharedImages& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    for (auto it = shared.images.begin(); it != shared.images.end();)
      it = it->second.expired() ? shared.images.erase(it) : std::next(it);
    auto it = shared.images.find(sharedKey);
    if (it != shared.images.end()) api = it->second.lock();
    if (!api) {
      api = LoadAPIBitmap(path.Get(), sourceScale, loc, ext.c_str());
      if (api) shared.images[sharedKey] = api;
    }
  }
  if (!api) return IBitmap(nullptr, nStates, framesAreHorizontal, name);
  mBitmapCache[key] = std::make_pair(found, api);
  return IBitmap(api.get(), nStates, framesAreHorizontal, name);
}

IBitmap IGraphics::GetScaledBitmap(const IBitmap& src) {
  if (!src.IsValid() || !*src.GetResourceName()) return src;
  return LoadBitmap(src.GetResourceName(), src.N(), src.GetFramesAreHorizontal(), GetRoundedScreenScale());
}

bool IGraphics::FontIsLoaded(const char* fontID) const { return fontID && mFonts.count(fontID) > 0; }

bool IGraphics::LoadFont(const char* fontID, const char* fileNameOrResID) {
  if (!fontID) return false;
  if (FontIsLoaded(fontID)) return true;
  WDL_String path;
  const EResourceLocation loc = LocateResource(fileNameOrResID, "ttf", path, GetBundleID(), GetWinModuleHandle(),
                                               GetSharedResourcesSubPath());
  std::vector<unsigned char> bytes;
  if (loc == kNotFound || !ReadResource(path.Get(), loc, "ttf", GetWinModuleHandle(), bytes)) return false;
  return LoadFont(fontID, bytes.data(), static_cast<int>(bytes.size()));
}

bool IGraphics::LoadFont(const char* fontID, const void* data, int dataSize) {
  if (!fontID || !data || dataSize <= 0) return false;
  std::unique_ptr<IFontData> font(new IFontData);
  const unsigned char* p = static_cast<const unsigned char*>(data);
  font->data.assign(p, p + dataSize);
  const int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset)) return false;
  mFonts[fontID] = std::move(font);
  return true;
}

}  // namespace igraphics
}  // namespace iplug
