// Editor delegate for graphics editors: the graphics-factory and layout slots that a plug-in fills in its
// constructor, the editor's lifecycle (open, layout, close, remembering size and scale for the next opening)
// and the traffic between parameters and controls. Main thread only.
#pragma once

#include <functional>

#include "IPlugEditorDelegate.h"

namespace iplug {
namespace igraphics {

class IGraphics;

class IGEditorDelegate : public IEditorDelegate {
 public:
  using MakeGraphicsFunc = std::function<IGraphics*()>;
  using LayoutFunc = std::function<void(IGraphics* pGraphics)>;

  explicit IGEditorDelegate(int nParams);
  ~IGEditorDelegate() override;

  // Opens the editor in the host's parent view: a new context from the factory, restored to the size and
  // scale of the last closing, its window, the layout, then OnUIOpen. Returns the view, or null without one.
  void* OpenWindow(void* pParent);
  // OnUIClose, remember width, height and draw scale, close the window and delete the context.
  void CloseWindow();
  // A new context from the factory, or null when none is installed.
  IGraphics* CreateGraphics();
  // Runs the layout slot on a context.
  virtual void LayoutUI(IGraphics* pGraphics);

  IGraphics* GetUI() const { return mGraphics; }

  // A parameter's value for its controls (plain unless normalized), then OnParamChangeUI with source kDelegate.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;
  // The same value for the controls only, without the hook; nothing happens while no editor is open.
  void UpdateControlsFromParam(int paramIdx, double value, bool normalized);

  // The host's context menu for a parameter at (x, y) in the editor window's pixels; wrappers whose host
  // offers one override it. Returns true when the host showed a menu.
  virtual bool PopupHostContextMenuForParam(int paramIdx, int x, int y) {
    (void)paramIdx; (void)x; (void)y;
    return false;
  }
  // The editor changed its window size (points); wrappers tell the host.
  virtual bool EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize) {
    (void)viewWidth; (void)viewHeight; (void)needsPlatformResize;
    return false;
  }

  // What the last closing remembered (0 before any).
  int GetLastWidth() const { return mLastWidth; }
  int GetLastHeight() const { return mLastHeight; }
  float GetLastScale() const { return mLastScale; }

  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;

 protected:
  IGraphics* mGraphics = nullptr;

 private:
  int mLastWidth = 0, mLastHeight = 0;
  float mLastScale = 0.f;
  bool mClosing = false;
};

}  // namespace igraphics
}  // namespace iplug
