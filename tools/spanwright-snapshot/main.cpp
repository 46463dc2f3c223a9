// spanwright_snapshot: opens Spanwright2's editor headless, as a host would open it, optionally sets
// parameters and meter values, draws one frame and writes it as an RGBA PNG. Single-threaded tool.
//
//   spanwright_snapshot --resources DIR --out FILE.png [--screen-scale S] [--param INDEX=VALUE]...
//                       [--width-meter V] [--correlation-meter V]
//
// The editor finds its images and font through the literal-path lookup, so the tool runs in DIR.
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "IGraphics.h"
#include "IGraphicsHeadless.h"
#include "Spanwright2.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: spanwright_snapshot --resources DIR --out FILE.png [--screen-scale S] "
               "[--param INDEX=VALUE]... [--width-meter V] [--correlation-meter V]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string resources, out;
  float screenScale = 1.f;
  std::vector<std::pair<int, double>> params;
  double widthMeter = -1.0, correlationMeter = -1.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--resources" && hasValue) {
      resources = argv[++i];
    } else if (arg == "--out" && hasValue) {
      out = argv[++i];
    } else if (arg == "--screen-scale" && hasValue) {
      screenScale = std::strtof(argv[++i], nullptr);
    } else if (arg == "--param" && hasValue) {
      const std::string spec = argv[++i];
      const size_t eq = spec.find('=');
      if (eq == std::string::npos) return Usage();
      params.emplace_back(std::atoi(spec.substr(0, eq).c_str()), std::strtod(spec.c_str() + eq + 1, nullptr));
    } else if (arg == "--width-meter" && hasValue) {
      widthMeter = std::strtod(argv[++i], nullptr);
    } else if (arg == "--correlation-meter" && hasValue) {
      correlationMeter = std::strtod(argv[++i], nullptr);
    } else {
      return Usage();
    }
  }
  if (resources.empty() || out.empty()) return Usage();
  const std::string outPath = std::filesystem::absolute(out).string();
  if (::chdir(resources.c_str()) != 0) {
    std::fprintf(stderr, "spanwright_snapshot: cannot enter %s\n", resources.c_str());
    return 1;
  }

  Spanwright2 plug{iplug::InstanceInfo()};
  for (const auto& [index, value] : params) {
    iplug::IParam* param = plug.GetParam(index);
    if (!param) {
      std::fprintf(stderr, "spanwright_snapshot: no parameter %d\n", index);
      return 2;
    }
    param->Set(value);
    plug.OnParamChange(index, iplug::kHost);
  }

  if (!plug.OpenWindow(nullptr)) {
    std::fprintf(stderr, "spanwright_snapshot: the editor did not open\n");
    return 1;
  }
  iplug::igraphics::IGraphics* ui = plug.GetUI();
  if (screenScale != 1.f) ui->SetScreenScale(screenScale);
  using iplug::igraphics::IControl;
  if (IControl* meter = ui->GetControlWithTag(spanwright::kCtrlTagWidthMeter); meter && widthMeter >= 0.0)
    meter->SetValueFromDelegate(widthMeter, 0);
  if (IControl* meter = ui->GetControlWithTag(spanwright::kCtrlTagCorrelationMeter); meter && correlationMeter >= 0.0)
    meter->SetValueFromDelegate(correlationMeter, 0);
  ui->DrawIfDirty();

  const std::vector<unsigned char> rgba = ui->GetFrameRGBA();
  const int w = ui->FrameWidth(), h = ui->FrameHeight();
  plug.CloseWindow();
  if (!stbi_write_png(outPath.c_str(), w, h, 4, rgba.data(), w * 4)) {
    std::fprintf(stderr, "spanwright_snapshot: cannot write %s\n", outPath.c_str());
    return 1;
  }
  return 0;
}
