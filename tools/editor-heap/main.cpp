// spanwright_editor_heap: how much memory Spanwright2's editor holds while it is open: the heap, measured with
// glibc's allocator statistics (bytes in use, small and mapped blocks alike), plus the blocks the editor toolkit
// maps for its pixels itself (decoded images, drawn copies, the frame). For each case it opens the real editor
// headless at a screen scale, sets a draw scale, draws every control once with the meters moving, and reports
// the heap added over the plug-in alone: after opening, after a frame, after later scale changes, and the
// highest figure seen. Closing must give everything back. What the process keeps resident beyond this (freed
// memory that the allocator does not give back) is what tools/editor-cpu/editor_opening measures.
//
//   spanwright_editor_heap [--resources DIR]
//
// Single-threaded tool.
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "IControl.h"
#include "IGraphics.h"
#include "IGraphicsHeadless.h"
#include "IGraphicsMemory.h"
#include "Spanwright2.h"

namespace fs = std::filesystem;
using iplug::igraphics::IGraphics;
using iplug::igraphics::IGraphicsHeadless;

namespace {

double HeapMB() {
  const struct mallinfo2 m = mallinfo2();
  const size_t mapped = iplug::igraphics::MappedBytesInUse();
  return static_cast<double>(m.uordblks + m.hblkhd + mapped) / (1024.0 * 1024.0);
}

// Every control drawn, the two meters at a few values each, as a running editor draws them.
void DrawFrames(IGraphics& ui, double& peak, double base) {
  for (double v : {0.0, 0.3, 0.7, 1.0}) {
    for (int tag : {0, 2})
      if (auto* meter = ui.GetControlWithTag(tag)) meter->SetValueFromDelegate(v);
    ui.SetAllControlsDirty();
    ui.DrawIfDirty();
    peak = std::max(peak, HeapMB() - base);
  }
}

struct Case {
  float drawScale, screenScale;
  float laterDrawScale, laterScreenScale;  // a corner drag or a move to another screen afterwards
};

}  // namespace

int main(int argc, char** argv) {
  std::string resources = SPANWRIGHT_RESOURCE_DIR;
  if (argc == 3 && std::strcmp(argv[1], "--resources") == 0) resources = argv[2];
  char pattern[] = "/tmp/spanwright-heap-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path music = fs::path(pattern) / "Music";
  std::error_code ec;
  fs::create_directories(music / spanwright::Identity::kPluginName, ec);
  fs::create_directory_symlink(fs::absolute(resources), music / spanwright::Identity::kPluginName / "Resources", ec);
  ::setenv("XDG_MUSIC_DIR", music.c_str(), 1);

  std::printf("%-22s %10s %10s %14s %10s %10s\n", "draw/screen scale", "open MB", "frame MB", "then", "MB",
              "peak MB");
  for (const Case c : {Case{1.f, 1.f, 1.5f, 1.f}, Case{1.5f, 1.f, 1.f, 1.f}, Case{1.f, 2.f, 0.67f, 2.f},
                       Case{0.67f, 1.f, 1.f, 1.f}, Case{1.f, 1.f, 1.f, 2.f}, Case{1.f, 2.f, 1.f, 1.f}}) {
    auto plug = std::make_unique<Spanwright2>(iplug::InstanceInfo());
    auto make = plug->mMakeGraphicsFunc;
    const float screen = c.screenScale;
    plug->mMakeGraphicsFunc = [make, screen]() {
      IGraphics* g = make();
      static_cast<IGraphicsHeadless*>(g)->SetOpenScreenScale(screen);
      return g;
    };
    malloc_trim(0);
    const double base = HeapMB();
    double peak = 0.0;
    if (!plug->OpenWindow(nullptr)) {
      std::fprintf(stderr, "the editor did not open (resources in %s?)\n", resources.c_str());
      return 1;
    }
    IGraphics& ui = *plug->GetUI();
    ui.Resize(ui.Width(), ui.Height(), c.drawScale);
    const double opened = HeapMB() - base;
    peak = std::max(peak, opened);
    const auto start = std::chrono::steady_clock::now();
    ui.DrawIfDirty();
    const double firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    DrawFrames(ui, peak, base);
    const double framed = HeapMB() - base;
    ui.SetScreenScale(c.laterScreenScale);
    ui.Resize(ui.Width(), ui.Height(), c.laterDrawScale);
    DrawFrames(ui, peak, base);
    const double later = HeapMB() - base;
    plug->CloseWindow();
    const double closed = HeapMB() - base;
    char label[32], then[16];
    std::snprintf(label, sizeof label, "%.2f / %.0f", c.drawScale, c.screenScale);
    std::snprintf(then, sizeof then, "-> %.2f / %.0f", c.laterDrawScale, c.laterScreenScale);
    std::printf("%-22s %10.1f %10.1f %14s %10.1f %10.1f   (closed: %.1f; first frame %.0f ms)\n", label, opened,
                framed, then, later, peak, closed, firstFrameMs);
  }
  fs::remove_all(pattern, ec);
  return 0;
}
