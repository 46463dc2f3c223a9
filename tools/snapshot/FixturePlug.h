// A small stand-in plug-in whose editor exercises the toolkit (background, meter, knob, switch, value text,
// corner resizer), so the snapshot tool can be tried before a real product uses it. Its artwork is drawn at
// start-up into a temporary folder. Single-threaded.
#pragma once

#include <string>

#include "IPlugHeadless.h"

namespace snapshot {

class FixturePlug : public iplug::IPlugHeadless {
 public:
  enum EParams { kGain = 0, kBypass, kNumParams };
  enum ECtrlTags { kCtrlTagMeter = 0 };

  FixturePlug();
  ~FixturePlug() override;

 private:
  void Layout(iplug::igraphics::IGraphics* g);
  std::string mArtFolder;
};

}  // namespace snapshot
