// The test host: loads a built VST3 bundle as Linux hosts do (dlopen of Contents/x86_64-linux/<name>.so, then
// ModuleEntry and GetPluginFactory) and provides the host-side objects a plug-in talks to: a memory stream,
// a component handler that records restart requests (and one that also makes context menus) and
// parameter-change queues. Single-threaded unless a test says otherwise.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "HostInterfaces.h"

namespace testhost {

using namespace Steinberg;
using namespace Steinberg::Vst;

inline bool SameId(const void* tuid, const Uid& id) { return std::memcmp(tuid, id.b, 16) == 0; }

// The plug-in's class as its factory lists it.
inline const Uid kClassId(0xF2AEE70D, 0x00DE4F4E, 0x4F6D6272 /* "Ombr" */, 0x61757774 /* "auwt" */);
// The two parameters after the seven: the host's bypass and the program list's selector.
constexpr uint32_t kHostBypassId = 65536;
constexpr uint32_t kPresetId = 65537;
// The window type a Linux host attaches a view to, and the periods of the editor's two timers on the run loop.
constexpr const char* kX11 = "X11EmbedWindowID";
constexpr uint64_t kIdleMs = 20;
constexpr uint64_t kFrameMs = 16;  // 60 frames per second, rounded down

// A String128 as ASCII, up to its terminator.
inline std::string Text(const char16* s) {
  std::string out;
  for (int i = 0; i < 128 && s[i]; ++i) out += static_cast<char>(s[i]);
  return out;
}

// The saved state as a host stores it: the seven values (Width, Correlation Limiter, Bypass, Speed, Frequency,
// BassMono, GainTrim) as little-endian doubles, then the host-bypass flag as a little-endian int32.
inline std::vector<uint8_t> StateBytes(const std::array<double, 7>& values, int32_t hostBypass = 0) {
  std::vector<uint8_t> bytes(60);
  for (int i = 0; i < 7; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &values[i], 8);
    for (int b = 0; b < 8; ++b) bytes[i * 8 + b] = static_cast<uint8_t>(bits >> (8 * b));
  }
  for (int b = 0; b < 4; ++b) bytes[56 + b] = static_cast<uint8_t>(static_cast<uint32_t>(hostBypass) >> (8 * b));
  return bytes;
}

// The three entry points, resolved from a loaded module.
class Module {
 public:
  using GetFactoryFunc = IPluginFactory* (*)();
  using EntryFunc = bool (*)(void*);
  using ExitFunc = bool (*)();

  explicit Module(const std::string& bundlePath, bool enter = true) {
    const std::string stem = bundlePath.substr(bundlePath.find_last_of('/') + 1, bundlePath.size() - bundlePath.find_last_of('/') - 1 - 5);
    const std::string so = bundlePath + "/Contents/x86_64-linux/" + stem + ".so";
    mHandle = dlopen(so.c_str(), RTLD_LOCAL | RTLD_NOW);
    if (!mHandle) throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
    getFactory = reinterpret_cast<GetFactoryFunc>(dlsym(mHandle, "GetPluginFactory"));
    moduleEntry = reinterpret_cast<EntryFunc>(dlsym(mHandle, "ModuleEntry"));
    moduleExit = reinterpret_cast<ExitFunc>(dlsym(mHandle, "ModuleExit"));
    if (!getFactory || !moduleEntry || !moduleExit) throw std::runtime_error("entry points missing");
    if (enter && !moduleEntry(mHandle)) throw std::runtime_error("ModuleEntry refused");
    mEntered = enter;
  }
  ~Module() {
    if (mEntered) moduleExit();
    dlclose(mHandle);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  void* Symbol(const char* name) const { return dlsym(mHandle, name); }
  void* Handle() const { return mHandle; }

  GetFactoryFunc getFactory = nullptr;
  EntryFunc moduleEntry = nullptr;
  ExitFunc moduleExit = nullptr;

 private:
  void* mHandle = nullptr;
  bool mEntered = false;
};

// Host objects live on the test's stack: reference counting is tracked but never deletes.
template <class Interface>
class HostObject : public Interface {
 public:
  tresult queryInterface(const TUID iid, void** obj) override {
    if (SameId(iid, Iids::FUnknown) || SameId(iid, mIid)) {
      addRef();
      *obj = static_cast<Interface*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  uint32_t addRef() override { return ++refs; }
  uint32_t release() override { return --refs; }
  std::atomic<uint32_t> refs{1};

 protected:
  explicit HostObject(const Uid& iid) : mIid(iid) {}
  Uid mIid;
};

class MemoryStream : public HostObject<IBStream> {
 public:
  MemoryStream() : HostObject(Iids::IBStream) {}
  explicit MemoryStream(std::vector<uint8_t> content) : HostObject(Iids::IBStream), bytes(std::move(content)) {}

  tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override {
    const int64_t available = static_cast<int64_t>(bytes.size()) - pos;
    const int32_t n = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(numBytes, available)));
    if (n > 0) std::memcpy(buffer, bytes.data() + pos, static_cast<size_t>(n));
    pos += n;
    if (numBytesRead) *numBytesRead = n;
    return kResultOk;
  }
  tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override {
    if (numBytes < 0) return kInvalidArgument;
    if (bytes.size() < static_cast<size_t>(pos + numBytes)) bytes.resize(static_cast<size_t>(pos + numBytes));
    std::memcpy(bytes.data() + pos, buffer, static_cast<size_t>(numBytes));
    pos += numBytes;
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
  }
  tresult seek(int64_t to, int32_t mode, int64_t* result) override {
    const int64_t base = mode == 0 ? 0 : mode == 1 ? pos : static_cast<int64_t>(bytes.size());
    if (base + to < 0) return kInvalidArgument;
    pos = base + to;
    if (result) *result = pos;
    return kResultOk;
  }
  tresult tell(int64_t* where) override {
    if (where) *where = pos;
    return kResultOk;
  }

  std::vector<uint8_t> bytes;
  int64_t pos = 0;
};

class RecordingHandler : public HostObject<IComponentHandler> {
 public:
  RecordingHandler() : HostObject(Iids::IComponentHandler) {}
  tresult beginEdit(uint32_t id) override {
    edits.push_back("begin " + std::to_string(id));
    return kResultOk;
  }
  tresult performEdit(uint32_t id, double value) override {
    edits.push_back("perform " + std::to_string(id) + " " + std::to_string(value));
    return kResultOk;
  }
  tresult endEdit(uint32_t id) override {
    edits.push_back("end " + std::to_string(id));
    return kResultOk;
  }
  tresult restartComponent(int32_t flags) override {
    restarts.push_back(flags);
    return kResultOk;
  }
  std::vector<int32_t> restarts;
  std::vector<std::string> edits;
};

// Context menus as a host makes them for a parameter: the menu starts with one item of the host's own, keeps the
// items a plug-in adds and writes each popup and its last release into the handler's log.
class MenuItemTarget : public HostObject<IContextMenuTarget> {
 public:
  MenuItemTarget() : HostObject(Iids::IContextMenuTarget) {}
  tresult executeMenuItem(int32_t tag) override {
    executed.push_back(tag);
    return kResultOk;
  }
  std::vector<int32_t> executed;
};

class RecordingMenu : public HostObject<IContextMenu> {
 public:
  RecordingMenu(std::vector<std::string>& log, std::string param, MenuItemTarget& hostTarget)
      : HostObject(Iids::IContextMenu), mLog(log), mParam(std::move(param)) {
    IContextMenuItem automation{};
    const char* name = "Automation";
    for (int i = 0; name[i]; ++i) automation.name[i] = static_cast<char16>(name[i]);
    automation.tag = 1;
    items.push_back({automation, &hostTarget});
  }
  uint32_t release() override {
    const uint32_t left = HostObject::release();
    if (left == 0) mLog.push_back("release " + mParam);
    return left;
  }
  int32_t getItemCount() override { return static_cast<int32_t>(items.size()); }
  tresult getItem(int32_t index, IContextMenuItem& item, IContextMenuTarget** target) override {
    if (index < 0 || index >= getItemCount()) return kInvalidArgument;
    item = items[index].first;
    if (target) *target = items[index].second;
    return kResultOk;
  }
  tresult addItem(const IContextMenuItem& item, IContextMenuTarget* target) override {
    items.emplace_back(item, target);
    return kResultOk;
  }
  tresult removeItem(const IContextMenuItem& item, IContextMenuTarget* target) override {
    for (auto it = items.begin(); it != items.end(); ++it)
      if (it->first.tag == item.tag && it->second == target) {
        items.erase(it);
        return kResultOk;
      }
    return kResultFalse;
  }
  tresult popup(int32_t x, int32_t y) override {
    mLog.push_back("popup " + mParam + " " + std::to_string(x) + " " + std::to_string(y));
    if (whileShown) whileShown();  // what a host's own event loop may do while its menu is up
    return kResultOk;
  }
  std::vector<std::pair<IContextMenuItem, IContextMenuTarget*>> items;
  std::function<void()> whileShown;

 private:
  std::vector<std::string>& mLog;
  std::string mParam;
};

// A component handler that also makes context menus (IComponentHandler3), as hosts with menus for parameters
// do. Logs "create <parameter>" (or "create none" without one), then what the menu logs; keeps the views asked
// for and every menu it made.
class MenuHandler : public RecordingHandler, public IComponentHandler3 {
 public:
  tresult queryInterface(const TUID iid, void** obj) override {
    if (SameId(iid, Iids::IComponentHandler3)) {
      addRef();
      *obj = static_cast<IComponentHandler3*>(this);
      return kResultOk;
    }
    return RecordingHandler::queryInterface(iid, obj);
  }
  uint32_t addRef() override { return RecordingHandler::addRef(); }
  uint32_t release() override { return RecordingHandler::release(); }
  IContextMenu* createContextMenu(IPlugView* view, const uint32_t* paramID) override {
    const std::string param = paramID ? std::to_string(*paramID) : "none";
    log.push_back("create " + param);
    views.push_back(view);
    menus.push_back(std::make_unique<RecordingMenu>(log, param, hostTarget));
    menus.back()->whileShown = whileMenuShown;
    return menus.back().get();
  }
  std::function<void()> whileMenuShown;
  std::vector<std::string> log;
  std::vector<IPlugView*> views;
  std::vector<std::unique_ptr<RecordingMenu>> menus;
  MenuItemTarget hostTarget;
};

class ParamQueue : public HostObject<IParamValueQueue> {
 public:
  ParamQueue(uint32_t paramId, std::vector<std::pair<int32_t, double>> pts)
      : HostObject(Iids::IParamValueQueue), id(paramId), points(std::move(pts)) {}
  ParamQueue(const ParamQueue& other) : HostObject(Iids::IParamValueQueue), id(other.id), points(other.points) {}
  uint32_t getParameterId() override { return id; }
  int32_t getPointCount() override { return static_cast<int32_t>(points.size()); }
  tresult getPoint(int32_t index, int32_t& sampleOffset, double& value) override {
    if (index < 0 || index >= getPointCount()) return kInvalidArgument;
    sampleOffset = points[index].first;
    value = points[index].second;
    return kResultOk;
  }
  tresult addPoint(int32_t sampleOffset, double value, int32_t& index) override {
    points.emplace_back(sampleOffset, value);
    index = getPointCount() - 1;
    return kResultOk;
  }
  uint32_t id;
  std::vector<std::pair<int32_t, double>> points;
};

class ParamChanges : public HostObject<IParameterChanges> {
 public:
  ParamChanges() : HostObject(Iids::IParameterChanges) {}
  // Reserve first so that queue addresses stay put.
  void Add(uint32_t id, std::vector<std::pair<int32_t, double>> points) {
    queues.reserve(16);
    queues.emplace_back(id, std::move(points));
  }
  int32_t getParameterCount() override { return static_cast<int32_t>(queues.size()); }
  IParamValueQueue* getParameterData(int32_t index) override {
    return (index >= 0 && index < getParameterCount()) ? &queues[index] : nullptr;
  }
  IParamValueQueue* addParameterData(const uint32_t& id, int32_t& index) override {
    Add(id, {});
    index = getParameterCount() - 1;
    return &queues.back();
  }
  std::vector<ParamQueue> queues;
};

// The host's user-interface loop as a view sees it: keeps what is registered (with a reference, as hosts built
// on the SDK's smart pointers do) and lets the test fire the callbacks the way a host's loop would. Like
// Ardour's, it refuses a 0 ms timer.
class FakeRunLoop : public HostObject<Linux::IRunLoop> {
 public:
  struct Timer {
    Linux::ITimerHandler* handler;
    uint64_t ms;
  };
  struct Watch {
    Linux::IEventHandler* handler;
    int fd;
  };
  FakeRunLoop() : HostObject(Iids::IRunLoop) {}
  ~FakeRunLoop() {
    for (auto& t : timers) t.handler->release();
    for (auto& w : watches) w.handler->release();
  }

  tresult registerEventHandler(Linux::IEventHandler* handler, int fd) override {
    if (!handler || fd < 0) return kInvalidArgument;
    handler->addRef();
    watches.push_back({handler, fd});
    return kResultOk;
  }
  tresult unregisterEventHandler(Linux::IEventHandler* handler) override {
    for (auto it = watches.begin(); it != watches.end(); ++it)
      if (it->handler == handler) {
        // A host polls the descriptor until it hears otherwise: it must still be open here.
        if (::fcntl(it->fd, F_GETFD) == -1) closedBeforeUnregister = true;
        watches.erase(it);
        handler->release();
        return kResultOk;
      }
    return kInvalidArgument;
  }
  tresult registerTimer(Linux::ITimerHandler* handler, uint64_t ms) override {
    if (!handler || ms == 0) return kInvalidArgument;
    handler->addRef();
    timers.push_back({handler, ms});
    return kResultOk;
  }
  tresult unregisterTimer(Linux::ITimerHandler* handler) override {
    for (auto it = timers.begin(); it != timers.end(); ++it)
      if (it->handler == handler) {
        timers.erase(it);
        handler->release();
        return kResultOk;
      }
    return kInvalidArgument;
  }

  // Fires every timer of that period; a callback may change the registrations.
  void FireTimers(uint64_t ms) {
    const std::vector<Timer> due = timers;
    for (const auto& t : due)
      if (t.ms == ms && Registered(t.handler)) t.handler->onTimer();
  }
  void FireEvents() {
    const std::vector<Watch> ready = watches;
    for (const auto& w : ready) w.handler->onFDIsSet(w.fd);
  }
  // n rounds of the loop as a host runs it while idle: the framework's timer, a frame, the events waiting on
  // the connections, and a short pause in which the X server catches up.
  void Rounds(int n) {
    for (int i = 0; i < n; ++i) {
      FireTimers(kIdleMs);
      FireTimers(kFrameMs);
      FireEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  bool Registered(const Linux::ITimerHandler* handler) const {
    return std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
  }
  std::vector<uint64_t> Periods() const {
    std::vector<uint64_t> periods;
    for (const auto& t : timers) periods.push_back(t.ms);
    std::sort(periods.begin(), periods.end());
    return periods;
  }

  std::vector<Timer> timers;
  std::vector<Watch> watches;
  bool closedBeforeUnregister = false;
};

// The host's frame around a view: answers the run loop (unless told not to) and records resize requests,
// confirming each with onSize as hosts do.
class FakeFrame : public HostObject<IPlugFrame> {
 public:
  explicit FakeFrame(bool offerRunLoop = true) : HostObject(Iids::IPlugFrame), mOfferRunLoop(offerRunLoop) {}
  tresult queryInterface(const TUID iid, void** obj) override {
    if (mOfferRunLoop && SameId(iid, Iids::IRunLoop)) {
      runLoop.addRef();
      *obj = static_cast<Linux::IRunLoop*>(&runLoop);
      return kResultOk;
    }
    return HostObject::queryInterface(iid, obj);
  }
  tresult resizeView(IPlugView* view, ViewRect* newSize) override {
    if (!view || !newSize) return kInvalidArgument;
    resizes.push_back(*newSize);
    view->onSize(newSize);
    return kResultOk;
  }

  FakeRunLoop runLoop;
  std::vector<ViewRect> resizes;

 private:
  bool mOfferRunLoop;
};

// One instance as Ardour drives it: created as IComponent, initialised, used as processor and controller.
struct Instance {
  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;

  explicit Instance(IPluginFactory* factory, const Uid& classId) {
    void* obj = nullptr;
    if (factory->createInstance(classId.id(), Iids::IComponent.id(), &obj) != kResultOk || !obj)
      throw std::runtime_error("createInstance failed");
    component = static_cast<IComponent*>(obj);
    if (component->initialize(nullptr) != kResultOk) throw std::runtime_error("initialize failed");
    component->queryInterface(Iids::IAudioProcessor.id(), &obj);
    processor = static_cast<IAudioProcessor*>(obj);
    component->queryInterface(Iids::IEditController.id(), &obj);
    controller = static_cast<IEditController*>(obj);
    if (!processor || !controller) throw std::runtime_error("processor or controller missing");
  }
  ~Instance() {
    controller->setComponentHandler(nullptr);
    controller->terminate();
    controller->release();
    processor->release();
    component->terminate();
    component->release();
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  tresult Setup(double sampleRate, int32_t maxBlock, int32_t sampleSize = 0) {
    ProcessSetup setup{0, sampleSize, maxBlock, sampleRate};
    return processor->setupProcessing(setup);
  }
  void Start() {
    component->activateBus(0, 0, 0, 1);
    component->activateBus(0, 1, 0, 1);
    component->setActive(1);
    processor->setProcessing(1);
  }
  std::vector<uint8_t> State() {
    MemoryStream stream;
    component->getState(&stream);
    return stream.bytes;
  }
};

// A stereo block in either sample size, processed through the binary interface.
template <class T>
struct StereoBlock {
  std::vector<T> inL, inR, outL, outR;
  T* ins[2];
  T* outs[2];
  AudioBusBuffers inBus{}, outBus{};
  ProcessData data{};

  explicit StereoBlock(int frames) : inL(frames), inR(frames), outL(frames), outR(frames) {
    ins[0] = inL.data();
    ins[1] = inR.data();
    outs[0] = outL.data();
    outs[1] = outR.data();
    inBus.numChannels = 2;
    inBus.channelBuffers = reinterpret_cast<void**>(ins);
    outBus.numChannels = 2;
    outBus.channelBuffers = reinterpret_cast<void**>(outs);
    data.symbolicSampleSize = sizeof(T) == 8 ? 1 : 0;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
  }
  tresult Process(IAudioProcessor* processor, IParameterChanges* changes = nullptr) {
    data.inputParameterChanges = changes;
    return processor->process(data);
  }
};

}  // namespace testhost
