// Built only into the test copy of the bundle: observes constructions from inside MakePlug's locked region
// and, on request, slows one down, makes one throw or makes one ask for a nested construction; and plays the
// plug-in's editor, which does not exist yet, for one gesture. The controls are exported for the test host;
// they are set before the constructions they affect start. Editor gestures come from the host's main thread.
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "Spanwright2MakePlug.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::atomic<int> gInFlight{0};
std::atomic<int> gMaxInFlight{0};
std::atomic<int> gSleepMs{0};
std::atomic<int> gNested{0};
std::atomic<bool> gThrowNext{false};
std::atomic<bool> gNestNext{false};
}  // namespace

void ConstructionProbeEnter() {
  const int now = ++gInFlight;
  int seen = gMaxInFlight.load();
  while (now > seen && !gMaxInFlight.compare_exchange_weak(seen, now)) {
  }
  if (gNestNext.exchange(false)) {
    Spanwright2Base* inner = iplug::MakePlug(iplug::InstanceInfo());
    inner->release();
    ++gNested;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(gSleepMs.load()));
  if (gThrowNext.exchange(false)) {
    --gInFlight;
    throw std::runtime_error("construction failed on request");
  }
}

void ConstructionProbeLeave() { --gInFlight; }

PROBE_EXPORT void SpanwrightProbeSet(int sleepMs, bool throwNext, bool nestNext) {
  gSleepMs = sleepMs;
  gThrowNext = throwNext;
  gNestNext = nestNext;
  gMaxInFlight = 0;
  gNested = 0;
}
PROBE_EXPORT int SpanwrightProbeMaxOverlap() { return gMaxInFlight.load(); }
PROBE_EXPORT int SpanwrightProbeNested() { return gNested.load(); }

// One editor gesture on an instance the host holds through its component interface.
PROBE_EXPORT void SpanwrightProbeEditorGesture(void* component, int paramIdx, double normalizedValue) {
  auto* plug = static_cast<Spanwright2Base*>(static_cast<Steinberg::Vst::IComponent*>(component));
  plug->BeginInformHostOfParamChangeFromUI(paramIdx);
  plug->SendParameterValueFromUI(paramIdx, normalizedValue);
  plug->EndInformHostOfParamChangeFromUI(paramIdx);
}
