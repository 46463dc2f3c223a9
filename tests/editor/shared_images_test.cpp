// Several Spanwright2 editors in one process, as a host with the plug-in on several tracks has them: they draw
// from one set of images, opened and drawn from several threads at once they each draw what a single editor
// draws, and closing some leaves the others drawing as before. Test thread, plus the threads a test starts.
#include <atomic>
#include <thread>
#include <vector>

#include "EditorFixture.h"
#include "IControl.h"
#include "IGraphicsHeadless.h"

namespace editor_test {
namespace {

using iplug::igraphics::IBitmapBase;

struct Scales {
  float draw, screen;
};

// An instance with its editor open at the given scales, the meters and two knobs away from their first frame.
std::unique_ptr<Spanwright2> OpenEditor(const Scales& s) {
  auto plug = std::make_unique<Spanwright2>(iplug::InstanceInfo());
  auto make = plug->mMakeGraphicsFunc;
  plug->mMakeGraphicsFunc = [make, s]() {
    IGraphics* g = make();
    static_cast<iplug::igraphics::IGraphicsHeadless*>(g)->SetOpenScreenScale(s.screen);
    return g;
  };
  if (!plug->OpenWindow(nullptr)) return nullptr;
  IGraphics& ui = *plug->GetUI();
  ui.Resize(ui.Width(), ui.Height(), s.draw);
  ui.GetControlWithTag(0)->SetValueFromDelegate(0.7);
  ui.GetControlWithTag(2)->SetValueFromDelegate(0.2);
  return plug;
}

std::vector<unsigned char> FullFrame(IGraphics& ui) {
  ui.SetAllControlsDirty();
  ui.DrawIfDirty();
  return ui.GetFrameRGBA();
}

const iplug::igraphics::APIBitmap* KnobImage(IGraphics& ui) {
  return dynamic_cast<IBitmapBase&>(*ui.GetControl(kSpeedKnobIdx)).GetBitmap().GetAPIBitmap();
}

TEST(SharedImages, ASecondEditorDrawsFromTheFirstOnesImages) {
  auto first = OpenEditor({1.f, 1.f});
  auto second = OpenEditor({1.f, 1.f});
  ASSERT_TRUE(first && second);
  EXPECT_EQ(KnobImage(*first->GetUI()), KnobImage(*second->GetUI()));
  const std::vector<unsigned char> picture = FullFrame(*first->GetUI());
  EXPECT_EQ(FullFrame(*second->GetUI()), picture);
  // The first one goes; the second draws on from the same images, and a third one opened now shares them.
  first.reset();
  EXPECT_EQ(FullFrame(*second->GetUI()), picture);
  auto third = OpenEditor({1.f, 1.f});
  EXPECT_EQ(KnobImage(*third->GetUI()), KnobImage(*second->GetUI()));
  EXPECT_EQ(FullFrame(*third->GetUI()), picture);
}

TEST(SharedImages, EditorsOpenedFromSeveralThreadsAtOnceDrawWhatOneDrawsAlone) {
  const Scales scales[] = {{1.f, 1.f}, {1.5f, 1.f}, {0.67f, 1.f}, {1.f, 2.f}};
  std::vector<std::vector<unsigned char>> expected;
  for (const Scales& s : scales) expected.push_back(FullFrame(*OpenEditor(s)->GetUI()));
  // Two threads per scale start together; each opens an editor, draws it a few times, closes it, twice over.
  std::atomic<int> ready{0}, wrong{0}, failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < 8) std::this_thread::yield();
      for (int round = 0; round < 2; ++round) {
        auto plug = OpenEditor(scales[t % 4]);
        if (!plug) {
          ++failed;
          continue;
        }
        for (int frame = 0; frame < 3; ++frame) wrong += FullFrame(*plug->GetUI()) != expected[t % 4];
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace editor_test
