// Artwork generator: the editor's eight images. Each is drawn at twice the editor's scale, and a
// multi-frame image is one vertical strip with frame 1 at the top. Build-time tool, single-threaded.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "typeface.h"

namespace artwork {

// One image the editor loads: its file name as the lookup forms it at scale 2, its whole size in
// pixels and how many frames are stacked in it.
struct ImageEntry {
  std::string fileName;
  int widthPx;
  int heightPx;
  int frames;
  int FrameHeightPx() const { return heightPx / frames; }
};

const std::vector<ImageEntry>& EditorImages();

// Draws the named image (one of EditorImages()) at its full size.
Canvas DrawImage(const ImageEntry& entry, const Typeface& face);

// The background with every control placed over it at its editor rectangle, the meters and knobs
// at the frames of typical values and the value texts drawn roughly as the editor draws them:
// a check that the artwork lines up with the layout. Drawn at scale 2.
Canvas DrawPreview(const Typeface& face);

}  // namespace artwork
