// spanwright_snapshot: renders Spanwright2's editor headless to a PNG, through the editor snapshot renderer.
//
//   spanwright_snapshot [--resources DIR] OUT.png [--param IDX=VALUE]... [--meter TAG=VALUE]...
//                       [--scale S] [--screen-scale S]
//
// The editor looks its images and font up as the VST3 build does; the resources folder (by default the
// source tree's) is offered to it as the product's shared folder in a private Music folder, so the tool
// works from any current folder. Single-threaded tool.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EditorSnapshot.h"
#include "Spanwright2.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string resources = SPANWRIGHT_RESOURCE_DIR;
  std::vector<const char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc)
      resources = argv[++i];
    else
      rest.push_back(argv[i]);
  }

  char pattern[] = "/tmp/spanwright-snapshot-XXXXXX";
  if (!::mkdtemp(pattern)) {
    std::fprintf(stderr, "%s: cannot make a temporary folder\n", argv[0]);
    return 1;
  }
  const fs::path music = fs::path(pattern) / "Music";
  std::error_code ec;
  fs::create_directories(music / spanwright::Identity::kPluginName, ec);
  fs::create_directory_symlink(fs::absolute(resources), music / spanwright::Identity::kPluginName / "Resources", ec);
  ::setenv("XDG_MUSIC_DIR", music.c_str(), 1);

  const int status = snapshot::RunSnapshot(static_cast<int>(rest.size()), rest.data(), [] {
    return std::unique_ptr<iplug::IPlugAPIBase>(new Spanwright2(iplug::InstanceInfo()));
  });
  fs::remove_all(pattern, ec);
  return status;
}
