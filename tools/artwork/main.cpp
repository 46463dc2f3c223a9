// spanwright_artwork: draws the editor's images as scale-2 PNG files from nothing but the editor's
// typeface. The output is deterministic, so the committed images can be regenerated and compared.
//   spanwright_artwork --font resources/Poppins-Medium.ttf --out resources [--preview editor.png]
// Build-time tool, single-threaded.
#include <cstdio>
#include <cstring>
#include <string>

#include "images.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: spanwright_artwork --font FILE.ttf --out DIR [--preview FILE.png]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fontPath, outDir, previewPath;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--font") && hasValue) fontPath = argv[++i];
    else if (!std::strcmp(argv[i], "--out") && hasValue) outDir = argv[++i];
    else if (!std::strcmp(argv[i], "--preview") && hasValue) previewPath = argv[++i];
    else return Usage();
  }
  if (fontPath.empty() || (outDir.empty() && previewPath.empty())) return Usage();

  artwork::Typeface face;
  if (!face.Load(fontPath)) {
    std::fprintf(stderr, "spanwright_artwork: cannot read the font %s\n", fontPath.c_str());
    return 1;
  }
  if (!outDir.empty()) {
    for (const artwork::ImageEntry& entry : artwork::EditorImages()) {
      const artwork::Canvas image = artwork::DrawImage(entry, face);
      const std::string path = outDir + "/" + entry.fileName;
      if (image.Width() != entry.widthPx || image.Height() != entry.heightPx || !image.WritePng(path)) {
        std::fprintf(stderr, "spanwright_artwork: cannot write %s\n", path.c_str());
        return 1;
      }
      std::printf("%s  %d x %d, %d frame%s\n", path.c_str(), entry.widthPx, entry.heightPx, entry.frames,
                  entry.frames == 1 ? "" : "s");
    }
  }
  if (!previewPath.empty() && !artwork::DrawPreview(face).WritePng(previewPath)) {
    std::fprintf(stderr, "spanwright_artwork: cannot write %s\n", previewPath.c_str());
    return 1;
  }
  return 0;
}
