// Editor delegate for graphics editors: holds the graphics-factory and layout slots that a plug-in fills in its
// constructor and the graphics context while the editor is open. Main thread only.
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

  explicit IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

  IGraphics* GetUI() const { return mGraphics; }

  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;

 protected:
  IGraphics* mGraphics = nullptr;
};

}  // namespace igraphics
}  // namespace iplug
