// The host side that the editor measuring tools share: the built VST3 bundle loaded through its entry points,
// one processing instance, its editor view attached to a parent window, and the wait of the host's run loop
// for the next deadline or the editor's X connection. The tool's one thread plays the host's threads.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestHost.h"
// Xlib last: its macros (Bool, None, Status) would clash with the names above.
#include <X11/Xlib.h>

namespace testhost {

class EditorToolHost {
 public:
  using Clock = std::chrono::steady_clock;

  EditorToolHost(const std::string& bundle, Display* display, Window parent, double sampleRate, int blockFrames)
      : mModule(bundle), mFactory(mModule.getFactory()), mDisplay(display), mParent(parent) {
    mPlug = std::make_unique<Instance>(mFactory, kClassId);
    if (mPlug->Setup(sampleRate, blockFrames) != kResultOk) throw std::runtime_error("setupProcessing failed");
    mPlug->Start();
  }
  ~EditorToolHost() {
    CloseEditor();
    mPlug.reset();
    mFactory->release();
  }
  EditorToolHost(const EditorToolHost&) = delete;
  EditorToolHost& operator=(const EditorToolHost&) = delete;

  void OpenEditor() {
    if (mView) return;
    mView = mPlug->controller->createView("editor");
    if (!mView || mView->setFrame(&mFrame) != kResultOk ||
        mView->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(mParent)), kX11) != kResultOk)
      throw std::runtime_error("the editor did not open");
  }
  void CloseEditor() {
    if (!mView) return;
    mView->removed();
    mView->setFrame(nullptr);
    mView->release();
    mView = nullptr;
  }

  // Sleeps until `next` unless the editor's connection becomes readable first, whose events it then hands on.
  void WaitFor(Clock::time_point next) {
    const long long waitNs =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(next - Clock::now()).count());
    const timespec wait{static_cast<time_t>(waitNs / 1000000000), static_cast<long>(waitNs % 1000000000)};
    std::vector<pollfd> fds;
    for (const auto& w : mFrame.runLoop.watches) fds.push_back(pollfd{w.fd, POLLIN, 0});
    if (::ppoll(fds.data(), fds.size(), &wait, nullptr) > 0) mFrame.runLoop.FireEvents();
  }

 protected:
  Module mModule;
  IPluginFactory* mFactory;
  std::unique_ptr<Instance> mPlug;
  FakeFrame mFrame;
  IPlugView* mView = nullptr;
  Display* mDisplay;
  Window mParent;
};

}  // namespace testhost
