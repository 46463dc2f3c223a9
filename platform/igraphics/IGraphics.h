// The editor's graphics context: owns the controls (background at the front, the corner resizer apart), the
// bitmap cache and the fonts, dispatches pointer events to controls, resizes and rescales, keeps the value-
// entry field and draws whatever is dirty into an RGBA frame of the editor's size x draw scale x screen scale
// with the software back end. A platform subclass adds a window by overriding the protected platform hooks;
// without a parent window the context runs headless. Main (user-interface) thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IControl.h"
#include "IGraphicsBitmap.h"
#include "IGraphicsStructs.h"
#include "IPlugPaths.h"
#include "wdl.h"

namespace iplug {
namespace igraphics {

class IGEditorDelegate;
class ICornerResizerControl;
class ITextEntry;
struct IFontData;

class IGraphics {
 public:
  IGraphics(IGEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // --- Window lifecycle (called by IGEditorDelegate) ---
  // Makes the platform view (none without a parent), takes the screen scale, runs the layout, then OnUIOpen.
  void* OpenWindow(void* pParent);
  void CloseWindow();
  bool WindowIsOpen() const { return mWindowOpen; }

  IGEditorDelegate* GetDelegate() const { return &mDelegate; }

  // --- Settings handed over by the graphics factory ---
  void SetBundleID(const char* id) { mBundleID = id ? id : ""; }
  const char* GetBundleID() const { return mBundleID.c_str(); }
  void SetSharedResourcesSubPath(const char* subPath) { mSharedResourcesSubPath = subPath ? subPath : ""; }
  const char* GetSharedResourcesSubPath() const { return mSharedResourcesSubPath.c_str(); }
  void SetWinModuleHandle(void* handle) { mWinModuleHandle = handle; }
  void* GetWinModuleHandle() const { return mWinModuleHandle; }
  int FPS() const { return mFPS; }
  // Redraw interval the platform's frame timer uses, in milliseconds.
  double FrameIntervalMs() const { return mFPS > 0 ? 1000.0 / mFPS : 0.0; }

  // --- Size and scale ---
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; }
  // The smallest whole scale not below the screen's: the scale bitmaps are wanted at.
  int GetRoundedScreenScale() const;
  int WindowWidth() const;   // window size in points: editor size x draw scale
  int WindowHeight() const;
  IRECT GetBounds() const { return IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)); }
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  // Draw-scale limits that every resize clamps into (a new context: half and twice its initial scale).
  void SetScaleConstraints(float lo, float hi);
  // Size limits (editor units) for a corner resizer in size mode.
  void SetSizeConstraints(int widthLo, int widthHi, int heightLo, int heightHi);
  void Resize(int w, int h, float scale, bool needsPlatformResize = true);
  void SetScreenScale(float scale);
  // A corner-resizer drag reached (x, y): scale mode sets the draw scale to min(x*s/x0, y*s/y0), (x0, y0) being
  // where the drag began; size mode makes (x, y) the new bottom-right corner.
  void OnDragResize(float x, float y);
  EUIResizerMode GetResizerMode() const { return mGUISizeMode; }
  void SetLayoutOnResize(bool layoutOnResize) { mLayoutOnResize = layoutOnResize; }
  bool GetLayoutOnResize() const { return mLayoutOnResize; }

  // --- Controls ---
  // A bitmap control without parameter at (0, 0), one frame in size, put at the front of the list.
  IControl* AttachBackground(const char* fileName);
  // Takes ownership; tag and group identify it later.
  IControl* AttachControl(IControl* pControl, int ctrlTag = kNoTag, const char* group = "");
  void AttachCornerResizer(EUIResizerMode sizeMode = EUIResizerMode::Scale, bool layoutOnResize = false,
                           const IColor& color = COLOR_TRANSLUCENT_GRAY, const IColor& mouseOverColor = COLOR_BLACK,
                           const IColor& dragColor = COLOR_BLACK, float size = 20.f);
  void AttachCornerResizer(ICornerResizerControl* pControl, EUIResizerMode sizeMode = EUIResizerMode::Scale,
                           bool layoutOnResize = false);
  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int idx) const;
  int GetControlIdx(const IControl* pControl) const;
  IControl* GetBackgroundControl() const { return mHasBackground && !mControls.empty() ? mControls[0].get() : nullptr; }
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
  IControl* GetControlWithTag(int ctrlTag) const;
  void RemoveAllControls();
  // Greys or restores every control bound to the parameter.
  void DisableControl(int paramIdx, bool disable);
  void SetAllControlsDirty();
  // Hover reports to controls (the corner resizer always hears of them).
  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  bool MouseOverEnabled() const { return mEnableMouseOver; }

  // --- Pointer events, in editor units (platforms convert) ---
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  bool OnMouseDblClick(float x, float y, const IMouseMod& mod);
  bool OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  // The topmost enabled, visible control whose pointer area holds (x, y); for hovering, never the background.
  int GetMouseControlIdx(float x, float y, bool mouseOver = false) const;
  int GetMouseOverIdx() const { return mMouseOverIdx; }
  bool ControlIsCaptured(const IControl* pControl) const { return pControl && mMouseCapture == pControl; }
  IControl* GetCapturedControl() const { return mMouseCapture; }
  void ReleaseMouseCapture();

  // --- Pointer shape ---
  // Returns the previous shape.
  ECursor SetMouseCursor(ECursor cursor);
  ECursor GetMouseCursor() const { return mCursor; }
  void HideMouseCursor(bool hide = true, bool lock = true);
  bool MouseCursorIsHidden() const { return mCursorHidden; }

  // Right-button press on a parameter's control: the host's context menu for that parameter, placed at the
  // press (x, y in editor units) in the window's pixels.
  void PopupHostContextMenuForParam(IControl* pControl, int paramIdx, float x, float y);

  // --- Value entry ---
  // Opens a kTextEntryWidth x kTextEntryHeight field centred on bounds, holding the parameter's display value
  // without label and styled with a copy of the control's text style.
  void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx = 0);
  // Reads str as a value of the field's parameter, limits it to the range, sets it and closes the field.
  void SetControlValueAfterTextEdit(const char* str);
  bool TextEntryIsOpen() const { return mTextEntryControl != nullptr; }
  IControl* GetTextEntryControl() const { return mTextEntryControl; }
  const IRECT& GetTextEntryRect() const { return mTextEntryRect; }
  const IText& GetTextEntryStyle() const { return mTextEntryStyle; }
  std::string GetTextEntryString() const;
  // Typing into the open field: a character, or one of the editing keys below. Returns false with no field.
  enum ETextEntryKey { kKeyLeft = 1, kKeyRight, kKeyHome, kKeyEnd, kKeyBackspace, kKeyDelete, kKeyReturn, kKeyEscape };
  bool OnTextEntryChar(int codepoint);
  bool OnTextEntryKey(ETextEntryKey key, bool shift = false);
  void CommitTextEntry();
  void CancelTextEntry();

  // --- Resources ---
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0);
  // The same bitmap as wanted at the context's current screen scale.
  IBitmap GetScaledBitmap(const IBitmap& src);
  // Wanted scale, then 3, then each lower scale not yet tried; names other than scale 1 follow "%s@%dx%s".
  EResourceLocation SearchImageResource(const char* name, const char* type, WDL_String& result, int targetScale,
                                        int& sourceScale);
  bool LoadFont(const char* fontID, const char* fileNameOrResID);
  bool LoadFont(const char* fontID, const void* data, int dataSize);
  bool FontIsLoaded(const char* fontID) const;

  // --- Drawing ---
  // A frame redraws at most this many separate areas; more are merged.
  static constexpr int kMaxDirtyRects = 8;
  // True (and the union of the dirty areas) when something must be redrawn.
  bool IsDirty(IRECT& rect) const;
  // The areas the next frame redraws (editor units): the drawn areas of the dirty controls, kept apart unless
  // they overlap or touch or there are more than kMaxDirtyRects.
  std::vector<IRECT> GetDirtyRects() const;
  // Redraws everything that intersects rect (editor units) and clears the dirty flags.
  void Draw(const IRECT& rect);
  // One frame tick: redraws and presents each dirty area, if any. True when something was drawn.
  bool DrawIfDirty();

  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame = 1, const IBlend* pBlend = nullptr);
  // Draws the part of the bitmap starting at (srcX, srcY) editor units, unscaled in editor units.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY, const IBlend* pBlend = nullptr);
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* pBlend = nullptr);
  // Width in editor units; bounds becomes the text's box as DrawText would place it.
  float MeasureText(const IText& text, const char* str, IRECT& bounds) const;
  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr);
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* pBlend = nullptr);
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr, float thickness = 1.f);

  // The drawn frame: size in pixels and its pixels as straight (not premultiplied) RGBA bytes.
  int FrameWidth() const { return mFrameW; }
  int FrameHeight() const { return mFrameH; }
  std::vector<unsigned char> GetFrameRGBA() const;
  // One pixel of the frame; x and y in pixels.
  IColor GetFramePixel(int x, int y) const;

 protected:
  // Platform hooks. Without a parent there is no window: the context draws offscreen.
  virtual void* OpenPlatformWindow(void* pParent) { (void)pParent; return this; }
  virtual void ClosePlatformWindow() {}
  virtual void PlatformResize() {}
  virtual void SetPlatformCursor(ECursor cursor) { (void)cursor; }
  virtual void HidePlatformCursor(bool hide, bool lock) { (void)hide; (void)lock; }
  // Called after the drawn frame changed within the given pixel rectangle.
  virtual void PlatformFramePresent(int x, int y, int w, int h) { (void)x; (void)y; (void)w; (void)h; }
  // The drawn frame's premultiplied pixels (alpha in the top byte), FrameWidth() per row, for presenting.
  const uint32_t* GetFrameData() const { return mFrame.data(); }

 private:
  struct DrawTarget;
  // A few rectangles, each added one merged with those it overlaps or touches; when the list is full, with the
  // one whose union grows least.
  struct DirtyAreas {
    IRECT rects[kMaxDirtyRects];
    int n = 0;
    void Add(IRECT r);
  };
  void CollectDirtyAreas(DirtyAreas& areas) const;
  // Redraws the pixels the area touches and presents them; every control is clipped to its drawn area.
  void DrawArea(const IRECT& rect);
  void ClearDirtyFlags();
  void ResizeFrame();
  void SendControlValue(IControl& control, int valIdx);
  void BeginGesture(IControl& control);
  void EndGesture(IControl& control);
  void UpdateTextEntryDirty();
  void EndDragResize();
  void DrawTextEntry();
  // A new image for the file, its decoding started on a worker thread; null when it cannot be read.
  std::shared_ptr<APIBitmap> LoadAPIBitmap(const char* fileNameOrResID, int scale, EResourceLocation location,
                                           const char* ext);
  const IFontData* FindFont(const char* fontID) const;
  void Composite(const APIBitmap& src, float srcX, float srcY, float srcW, float srcH, const IRECT& dest,
                 const IBlend* pBlend);
  // Draws one whole frame from the bitmap's copy at the current scale, making the copy if needed. False when
  // this draw is not one a copy serves. While planning, notes the copy the draw will want instead.
  bool DrawFromCopy(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY, const IBlend* pBlend);
  // Runs every control's drawing once without drawing (mPlanning), noting the drawn copies the first frame
  // will want, and has each image's copies made on a worker thread right after its decoding.
  void PlanDrawnCopies();

  friend class IControl;

  IGEditorDelegate& mDelegate;
  int mWidth, mHeight, mFPS;
  float mDrawScale, mScreenScale = 1.f;
  float mMinScale, mMaxScale;
  int mMinWidth = 0, mMaxWidth = 1 << 20, mMinHeight = 0, mMaxHeight = 1 << 20;
  std::string mBundleID, mSharedResourcesSubPath;
  void* mWinModuleHandle = nullptr;
  bool mWindowOpen = false;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  bool mHasBackground = false;
  EUIResizerMode mGUISizeMode = EUIResizerMode::Scale;
  bool mLayoutOnResize = false;
  bool mEnableMouseOver = false;

  IControl* mMouseCapture = nullptr;
  int mMouseOverIdx = -1;
  bool mResizerOver = false;
  float mMouseDownX = 0.f, mMouseDownY = 0.f;
  bool mDragResizing = false;  // a corner drag is changing the scale: images are drawn as found meanwhile
  ECursor mCursor = ECursor::ARROW;
  bool mCursorHidden = false;

  IControl* mTextEntryControl = nullptr;
  int mTextEntryValIdx = 0;
  IRECT mTextEntryRect;
  IText mTextEntryStyle;
  std::unique_ptr<ITextEntry> mTextEntry;
  IRECT mDirtyExtra;  // areas to repaint that no control covers by itself (a closed entry field)

  // By name and wanted scale: where the image was found (path and scale) and the image, shared between the
  // wanted scales that find the same file, and with every other context of the process that found it.
  std::map<std::pair<std::string, int>, std::pair<std::string, std::shared_ptr<APIBitmap>>> mBitmapCache;
  std::map<std::string, std::unique_ptr<IFontData>> mFonts;

  PixelBuffer mFrame;  // premultiplied pixels, alpha in the top byte
  struct PlannedCopy;
  bool mPlanning = false;  // the controls' drawing is being rehearsed: nothing is drawn
  std::vector<PlannedCopy> mPlannedCopies;
  int mFrameW = 0, mFrameH = 0;
  std::unique_ptr<DrawTarget> mTarget;
};

// The graphics-making function: each product defines it, making its platform context for the delegate with that
// base size, frame rate and initial draw scale, and handing over where its resources lie.
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale);

}  // namespace igraphics
}  // namespace iplug
