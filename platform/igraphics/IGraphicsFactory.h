// The framework's graphics-making function. The plug-in defines it: it constructs the platform context that
// its deliverable uses and hands it whatever that context needs to find the editor's resources. Main thread.
#pragma once

namespace iplug {
namespace igraphics {

class IGraphics;
class IGEditorDelegate;

// A new context of width x height editor units at draw scale `scale`, redrawn `fps` times a second, bound to
// the delegate. The caller owns it.
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale);

}  // namespace igraphics
}  // namespace iplug
