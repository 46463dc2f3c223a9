// Value types of the editor toolkit: rectangles in editor units, colours, text styles, blends, pointer state
// and the small enumerations that controls and the context share. Plain values: any thread may copy them,
// but they are used on the main (user-interface) thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "IPlugConstants.h"  // kNoParameter, kNoTag

#ifndef IGRAPHICS_DEFAULT_FONT
#define IGRAPHICS_DEFAULT_FONT "Poppins-Medium"
#endif

namespace iplug {
namespace igraphics {

constexpr int kNoValIdx = -1;
constexpr int kMaxFontIDLen = 64;
constexpr float DEFAULT_TEXT_SIZE = 14.f;
// The value-entry field: a fixed box centred on the control that asked for it.
constexpr float kTextEntryWidth = 40.f;
constexpr float kTextEntryHeight = 16.f;
// Space between the value-entry field's edges and its text and caret.
constexpr float kTextEntryPadding = 2.f;
// Blend weight of a disabled ("greyed") control.
constexpr float kGreyedWeight = 0.25f;

// Orientation of sliders and of a knob's drag.
enum class EDirection { Vertical = 0, Horizontal = 1 };

// What dragging the corner resizer changes: the draw scale, or the editor's size in editor units.
enum class EUIResizerMode { Scale = 0, Size = 1 };

// Horizontal text anchor: left edge, middle, right edge of the text's rectangle.
enum class EAlign { Near = 0, Center = 1, Far = 2 };
// Vertical text anchor: text hangs from the top edge, is centred, or stands on the bottom edge.
enum class EVAlign { Top = 0, Middle = 1, Bottom = 2 };

// Compositing operators (Porter-Duff and friends); Default is source-over.
enum class EBlend { Default = 0, Clobber, SrcOver, SrcIn, SrcOut, SrcAtop, DstOver, DstIn, DstOut, DstAtop, Add, XOR };

// Pointer shapes the platform can show.
enum class ECursor { ARROW, IBEAM, WAIT, CROSS, UPARROW, SIZENWSE, SIZENESW, SIZEWE, SIZENS, SIZEALL, INO, HAND, APPSTARTING, HELP };

using ITouchID = uintptr_t;

// Left/right buttons, Shift, Control, Alt (Option / Mod1), and the touch that made the event (0 = pointer).
struct IMouseMod {
  bool L = false, R = false, S = false, C = false, A = false;
  ITouchID touchID = 0;

  IMouseMod(bool l = false, bool r = false, bool s = false, bool c = false, bool a = false, ITouchID touch = 0)
      : L(l), R(r), S(s), C(c), A(a), touchID(touch) {}
  bool IsTouch() const { return touchID != 0; }
};

// A colour: alpha, red, green, blue, each 0..255 and not premultiplied.
struct IColor {
  int A = 255, R = 0, G = 0, B = 0;

  constexpr IColor(int a = 255, int r = 0, int g = 0, int b = 0) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  bool operator!=(const IColor& o) const { return !(*this == o); }
};

constexpr IColor COLOR_TRANSPARENT(0, 0, 0, 0);
constexpr IColor COLOR_BLACK(255, 0, 0, 0);
constexpr IColor COLOR_WHITE(255, 255, 255, 255);
constexpr IColor COLOR_RED(255, 255, 0, 0);
constexpr IColor COLOR_GREEN(255, 0, 255, 0);
constexpr IColor COLOR_BLUE(255, 0, 0, 255);
constexpr IColor COLOR_GRAY(255, 127, 127, 127);
constexpr IColor COLOR_LIGHT_GRAY(255, 240, 240, 240);
constexpr IColor COLOR_DARK_GRAY(255, 70, 70, 70);
constexpr IColor COLOR_TRANSLUCENT_GRAY(63, 127, 127, 127);
constexpr IColor DEFAULT_TEXT_FGCOLOR = COLOR_BLACK;
constexpr IColor DEFAULT_TEXTENTRY_BGCOLOR = COLOR_WHITE;
constexpr IColor DEFAULT_TEXTENTRY_FGCOLOR = COLOR_BLACK;

// How a drawing is composited: operator and a weight 0..1 that scales its opacity.
struct IBlend {
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;

  explicit IBlend(EBlend method = EBlend::Default, float weight = 1.f)
      : mMethod(method), mWeight(std::clamp(weight, 0.f, 1.f)) {}
};

inline float BlendWeight(const IBlend* blend) { return blend ? blend->mWeight : 1.f; }

// A text style. The size is the em size in editor units; the entry colours style the value-entry field.
struct IText {
  char mFont[kMaxFontIDLen];
  float mSize = DEFAULT_TEXT_SIZE;
  IColor mFGColor = DEFAULT_TEXT_FGCOLOR;
  IColor mTEBGColor = DEFAULT_TEXTENTRY_BGCOLOR;
  IColor mTEFGColor = DEFAULT_TEXTENTRY_FGCOLOR;
  float mAngle = 0.f;
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;

  IText(float size = DEFAULT_TEXT_SIZE, const IColor& color = DEFAULT_TEXT_FGCOLOR, const char* fontID = nullptr,
        EAlign align = EAlign::Center, EVAlign valign = EVAlign::Middle, float angle = 0.f,
        const IColor& teBGColor = DEFAULT_TEXTENTRY_BGCOLOR, const IColor& teFGColor = DEFAULT_TEXTENTRY_FGCOLOR)
      : mSize(size), mFGColor(color), mTEBGColor(teBGColor), mTEFGColor(teFGColor), mAngle(angle), mAlign(align),
        mVAlign(valign) {
    SetFont(fontID ? fontID : IGRAPHICS_DEFAULT_FONT);
  }

  void SetFont(const char* fontID) {
    std::strncpy(mFont, fontID ? fontID : "", kMaxFontIDLen - 1);
    mFont[kMaxFontIDLen - 1] = '\0';
  }
};

// A rectangle in editor units: left, top, right, bottom; x grows to the right, y downwards.
struct IRECT {
  float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

  IRECT() = default;
  IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}
  // A rectangle of the given size with its top-left corner at (x, y).
  static IRECT MakeXYWH(float x, float y, float w, float h) { return IRECT(x, y, x + w, y + h); }

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  bool HasArea() const { return R > L && B > T; }

  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }

  // Left and top edges belong to the rectangle, right and bottom ones to its neighbours.
  bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  bool Contains(const IRECT& o) const { return o.L >= L && o.R <= R && o.T >= T && o.B <= B; }
  bool Intersects(const IRECT& o) const { return HasArea() && o.HasArea() && L < o.R && o.L < R && T < o.B && o.T < B; }

  IRECT Intersect(const IRECT& o) const {
    if (!Intersects(o)) return IRECT();
    return IRECT(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
  }
  IRECT Union(const IRECT& o) const {
    if (!HasArea()) return o;
    if (!o.HasArea()) return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }
  // A w x h rectangle with the same centre.
  IRECT GetCentredInside(float w, float h) const {
    const float x = MW() - 0.5f * w, y = MH() - 0.5f * h;
    return IRECT(x, y, x + w, y + h);
  }
  IRECT GetPadded(float pad) const { return IRECT(L - pad, T - pad, R + pad, B + pad); }
  IRECT GetTranslated(float dx, float dy) const { return IRECT(L + dx, T + dy, R + dx, B + dy); }
  IRECT GetScaled(float s) const { return IRECT(L * s, T * s, R * s, B * s); }
  // Clamps a point into the rectangle (inclusive of its far edges).
  void Constrain(float& x, float& y) const {
    x = std::clamp(x, L, R);
    y = std::clamp(y, T, B);
  }
};

}  // namespace igraphics
}  // namespace iplug
