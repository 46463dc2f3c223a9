// The editor snapshot: headless editor opening, value application, one frame, PNG out. Single-threaded.
#include "EditorSnapshot.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "IControl.h"
#include "IGraphics.h"
#include "IPlugParameter.h"

namespace snapshot {
namespace {

// Reads "KEY=NUMBER". The key must be digits that end exactly at the '=', so "3.5=1" fails. The
// number must fill the rest of the text and be finite: "3=0.5" gives key 3 and value 0.5, while
// "3=0.5x" and "3=1e999" (infinite) fail. On failure, key and value are left as they were.
bool ParsePair(const char* text, int& key, double& value) {
  const char* eq = std::strchr(text, '=');
  if (!eq) return false;
  char* end = nullptr;
  const long k = std::strtol(text, &end, 10);
  if (end != eq) return false;
  const double v = std::strtod(eq + 1, &end);
  if (end == eq + 1 || *end != '\0' || !std::isfinite(v)) return false;
  key = static_cast<int>(k);
  value = v;
  return true;
}

// Accepts only a complete, finite number above zero. "0", "-1", "nan", "inf" and "1.5x" all fail;
// the test !(v > 0.0) also catches NaN.
bool ParseScale(const char* text, float& scale) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v > 0.0) || !std::isfinite(v)) return false;
  scale = static_cast<float>(v);
  return true;
}

}  // namespace

std::string Usage(const char* program) {
  return std::string("usage: ") + program +
         " OUT.png [--param IDX=VALUE]... [--meter TAG=VALUE]... [--scale S] [--screen-scale S]\n"
         "  --param   parameter index and plain value (as the editor displays it)\n"
         "  --meter   control tag and normalised value 0..1, set as the plug-in's idle hook would\n"
         "  --scale   editor draw scale (clamped to the editor's limits)\n"
         "  --screen-scale  pixels per point of the imagined screen (default 1)\n";
}

// Options may come in any order. --param and --meter pairs pile up in the order given, and a
// repeated --scale or --screen-scale keeps its last value. The single argument not starting with
// '-' becomes the output path. The first error stops parsing and leaves its message in error.
bool ParseArgs(int argc, const char* const* argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as this option's value and moves i past it, so that value is never
    // read again as an option or as the path.
    auto next = [&](const char*& value) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      value = argv[++i];
      return true;
    };
    const char* value = nullptr;
    if (arg == "--param" || arg == "--meter") {
      if (!next(value)) return false;
      int key = 0;
      double v = 0.0;
      if (!ParsePair(value, key, v)) {
        error = "bad " + arg + " value '" + value + "' (want INDEX=NUMBER)";
        return false;
      }
      (arg == "--param" ? options.params : options.meters).emplace_back(key, v);
    } else if (arg == "--scale" || arg == "--screen-scale") {
      if (!next(value)) return false;
      if (!ParseScale(value, arg == "--scale" ? options.drawScale : options.screenScale)) {
        error = "bad " + arg + " value '" + std::string(value) + "'";
        return false;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    } else if (options.outPath.empty()) {
      options.outPath = arg;
    } else {
      error = "more than one output file given";
      return false;
    }
  }
  if (options.outPath.empty()) {
    error = "no output file given";
    return false;
  }
  return true;
}

bool RenderSnapshot(iplug::IPlugAPIBase& plug, const Options& options, int& width, int& height, std::string& error) {
  using namespace iplug::igraphics;
  // Each plain value is converted to a normalised one by its parameter and set before the editor
  // opens. A repeated index is applied in turn, so the last one wins.
  for (const auto& [idx, value] : options.params) {
    const iplug::IParam* param = plug.GetParam(idx);
    if (!param) {
      error = "no parameter " + std::to_string(idx);
      return false;
    }
    plug.SetParameterValue(idx, param->ToNormalized(value));
  }
  if (!plug.OpenWindow(nullptr)) {
    error = "the plug-in opened no editor";
    return false;
  }
  IGraphics* g = plug.GetUI();
  bool ok = true;
  // The screen scale is set first. Resize then keeps the editor's size in units and changes only
  // its draw scale; a draw scale of 0 keeps the editor's own.
  if (options.screenScale > 0.f) g->SetScreenScale(options.screenScale);
  if (options.drawScale > 0.f) g->Resize(g->Width(), g->Height(), options.drawScale);
  for (const auto& [tag, value] : options.meters) {
    IControl* c = g->GetControlWithTag(tag);
    // An unknown tag stops the meters but still reaches CloseWindow, so the editor opened above is
    // closed on every path.
    if (!c) {
      error = "no control with tag " + std::to_string(tag);
      ok = false;
      break;
    }
    c->SetValueFromDelegate(value, 0);
  }
  if (ok) {
    // Every control is marked dirty and the whole bounds are drawn, so the frame is complete. Its
    // size is in pixels, at 4 bytes per pixel, with rows width * 4 bytes apart.
    g->SetAllControlsDirty();
    g->Draw(g->GetBounds());
    width = g->FrameWidth();
    height = g->FrameHeight();
    const std::vector<unsigned char> rgba = g->GetFrameRGBA();
    if (!stbi_write_png(options.outPath.c_str(), width, height, 4, rgba.data(), width * 4)) {
      error = "cannot write " + options.outPath;
      ok = false;
    }
  }
  plug.CloseWindow();
  return ok;
}

// Returns 2 for bad arguments, printed with the usage text. Returns 1 when making, rendering or
// writing fails. Returns 0 only once the PNG reads back at the size just rendered.
int RunSnapshot(int argc, const char* const* argv, const PlugFactory& makePlug) {
  const char* program = argc > 0 ? argv[0] : "snapshot";
  Options options;
  std::string error;
  if (!ParseArgs(argc, argv, options, error)) {
    std::fprintf(stderr, "%s: %s\n%s", program, error.c_str(), Usage(program).c_str());
    return 2;
  }
  std::unique_ptr<iplug::IPlugAPIBase> plug = makePlug();
  if (!plug) {
    std::fprintf(stderr, "%s: the plug-in could not be made\n", program);
    return 1;
  }
  int width = 0, height = 0;
  if (!RenderSnapshot(*plug, options, width, height, error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 1;
  }
  // Read the file back so a report of success means a readable PNG of that size.
  int w = 0, h = 0, comp = 0;
  if (!stbi_info(options.outPath.c_str(), &w, &h, &comp) || w != width || h != height) {
    std::fprintf(stderr, "%s: %s is not the PNG just written\n", program, options.outPath.c_str());
    return 1;
  }
  std::printf("wrote %s (%dx%d)\n", options.outPath.c_str(), w, h);
  return 0;
}

}  // namespace snapshot
