// Snapshot of the fixture editor: "snapshot_fixture OUT.png [options]" (see EditorSnapshot.h). Single-threaded.
#include "EditorSnapshot.h"
#include "FixturePlug.h"

int main(int argc, char** argv) {
  return snapshot::RunSnapshot(argc, argv, [] { return std::unique_ptr<iplug::IPlugAPIBase>(new snapshot::FixturePlug); });
}
