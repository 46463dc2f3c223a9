// Renders a plug-in's editor to a PNG without a window: makes an instance through a factory, applies
// parameter values and meter values, opens the editor headlessly, draws one frame and writes it out.
// Generic over the plug-in: each snapshot program passes its own factory. Single-threaded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IPlugAPIBase.h"

namespace snapshot {

using PlugFactory = std::function<std::unique_ptr<iplug::IPlugAPIBase>()>;

struct Options {
  std::string outPath;
  std::vector<std::pair<int, double>> params;  // parameter index, plain value
  std::vector<std::pair<int, double>> meters;  // control tag, normalised value
  float drawScale = 0.f;                       // 0: the editor's own
  float screenScale = 1.f;
};

// Reads "OUT.png [--param IDX=VALUE]... [--meter TAG=VALUE]... [--scale S] [--screen-scale S]".
bool ParseArgs(int argc, const char* const* argv, Options& options, std::string& error);
std::string Usage(const char* program);

// Renders and writes the PNG; the frame's pixel size comes back in width and height.
bool RenderSnapshot(iplug::IPlugAPIBase& plug, const Options& options, int& width, int& height, std::string& error);

// A whole snapshot program: parse, make the instance, render, report. Returns the process exit code.
int RunSnapshot(int argc, const char* const* argv, const PlugFactory& makePlug);

}  // namespace snapshot
