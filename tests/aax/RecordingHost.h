// A recording AAX host for tests: implements the library's host table, writes every call it receives as one
// line of text, can refuse chosen operations with a chosen result or give no descriptor / property map, and
// keeps the trace lines, failed-check reports and the procedures it was handed. Also a host controller that
// records latency reports. Single-threaded test code.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AAX_Host.h"

namespace aaxtest {

// Formats a value as lowercase hex with a 0x prefix, e.g. 65538 gives "0x10002"; 32 characters
// hold any 64-bit value.
inline std::string Hex(unsigned long long v) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", v);
  return text;
}

// One failed-check report, kept as the library passed it.
struct Assertion {
  std::string file;
  int32_t line;
  std::string expression;
  int32_t flags;
};

// The table's entries are captureless lambdas, so they convert to plain function pointers; each
// recovers this object from the context pointer through Self.
class RecordingHost {
 public:
  RecordingHost() {
    table.context = this;
    table.Trace = [](void* c, int32_t, const char* text) { Self(c)->traces.emplace_back(text); };
    table.AssertionFailure = [](void* c, const char* file, int32_t line, const char* expression, int32_t flags) {
      Self(c)->assertions.push_back({file, line, expression, flags});
      // Also logged among the calls, so a failed check's position relative to the other host calls
      // can be checked.
      Self(c)->Log("Assert " + std::string(expression));
    };
    table.NewEffectDescriptor = [](void* c) -> AAX_HostHandle {
      return Self(c)->Make("NewEffectDescriptor", Self(c)->noEffectDescriptor, "E");
    };
    table.RegisterEffect = [](void* c, const char* id, AAX_HostHandle e) {
      // RegisterEffect, AddComponent and AddProcessProc only name their handles and never Check
      // them, so a bad handle here shows as "(foreign)" or "(null)" in the line but adds no
      // BadHandle line.
      return Self(c)->Call("RegisterEffect", std::string(id) + " " + Self(c)->Name(e));
    };
    table.SetVendorName = [](void* c, const char* name) { return Self(c)->Call("SetVendorName", name); };
    table.AddPackageTitle = [](void* c, const char* title) { return Self(c)->Call("AddPackageTitle", title); };
    table.SetPackageVersionNumber = [](void* c, uint32_t v) { return Self(c)->Call("SetPackageVersionNumber", Hex(v)); };
    table.NewComponentDescriptor = [](void* c, AAX_HostHandle e) -> AAX_HostHandle {
      Self(c)->Check(e, "E");
      return Self(c)->Make("NewComponentDescriptor", Self(c)->noComponentDescriptor, "C");
    };
    table.AddComponent = [](void* c, AAX_HostHandle e, AAX_HostHandle comp) {
      return Self(c)->Call("AddComponent", Self(c)->Name(e) + " " + Self(c)->Name(comp));
    };
    table.AddName = [](void* c, AAX_HostHandle e, const char* name) {
      Self(c)->Check(e, "E");
      return Self(c)->Call("AddName", name);
    };
    table.AddCategory = [](void* c, AAX_HostHandle e, uint32_t category) {
      Self(c)->Check(e, "E");
      return Self(c)->Call("AddCategory", Hex(category));
    };
    table.AddProcPtr = [](void* c, AAX_HostHandle e, void* proc, uint32_t kind) {
      Self(c)->Check(e, "E");
      // Stored before Call, so a refused AddProcPtr still keeps the procedure; a later one of the
      // same kind replaces it.
      Self(c)->procs[kind] = proc;
      return Self(c)->Call("AddProcPtr", std::to_string(kind));
    };
    table.AddAudioIn = [](void* c, AAX_HostHandle comp, int32_t f) { return Self(c)->Field(comp, "AddAudioIn", f); };
    table.AddAudioOut = [](void* c, AAX_HostHandle comp, int32_t f) { return Self(c)->Field(comp, "AddAudioOut", f); };
    table.AddAudioBufferLength = [](void* c, AAX_HostHandle comp, int32_t f) {
      return Self(c)->Field(comp, "AddAudioBufferLength", f);
    };
    table.AddClock = [](void* c, AAX_HostHandle comp, int32_t f) { return Self(c)->Field(comp, "AddClock", f); };
    table.AddSideChainIn = [](void* c, AAX_HostHandle comp, int32_t f) {
      return Self(c)->Field(comp, "AddSideChainIn", f);
    };
    table.AddMIDINode = [](void* c, AAX_HostHandle comp, int32_t f, int32_t type, const char* name, uint32_t mask) {
      return Self(c)->Field(comp, "AddMIDINode", f,
                            std::to_string(type) + " " + (name ? name : "(null)") + " " + Hex(mask));
    };
    table.AddPrivateData = [](void* c, AAX_HostHandle comp, int32_t f, int32_t size, int32_t options) {
      return Self(c)->Field(comp, "AddPrivateData", f, std::to_string(size) + " " + std::to_string(options));
    };
    table.AddMeters = [](void* c, AAX_HostHandle comp, int32_t f, const uint32_t* ids, uint32_t count) {
      std::string text = std::to_string(count);
      // With a null ids array only the count is recorded.
      for (uint32_t i = 0; ids && i < count; ++i) text += " " + Hex(ids[i]);
      return Self(c)->Field(comp, "AddMeters", f, text);
    };
    table.AddDataInPort = [](void* c, AAX_HostHandle comp, int32_t f, uint32_t size, int32_t type) {
      return Self(c)->Field(comp, "AddDataInPort", f, std::to_string(size) + " " + std::to_string(type));
    };
    table.AddAuxOutputStem = [](void* c, AAX_HostHandle comp, int32_t format, const char* name) {
      Self(c)->Check(comp, "C");
      return Self(c)->Call("AddAuxOutputStem",
                           Hex(static_cast<uint32_t>(format)) + " " + (name ? name : "(null)"));
    };
    table.NewPropertyMap = [](void* c, AAX_HostHandle comp) -> AAX_HostHandle {
      Self(c)->Check(comp, "C");
      return Self(c)->Make("NewPropertyMap", Self(c)->noPropertyMap, "P");
    };
    table.AddProcessProc = [](void* c, AAX_HostHandle comp, AAX_RenderProc proc, AAX_HostHandle map) {
      // Kept even when AddProcessProc is refused; the last one handed over wins.
      Self(c)->renderProc = proc;
      return Self(c)->Call("AddProcessProc", Self(c)->Name(comp) + " " + Self(c)->Name(map));
    };
    table.AddProperty = [](void* c, AAX_HostHandle map, uint32_t id, int32_t value) {
      Self(c)->Check(map, "P");
      // Recorded before the result is known, so refused properties are kept too.
      Self(c)->properties.emplace_back(id, value);
      return Self(c)->Call("AddProperty", std::to_string(id) + " " + Hex(static_cast<uint32_t>(value)));
    };
  }
  // Copying is deleted because table.context points at this object; a copy would route every call
  // to the original.
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  // Calls made to the host, in order ("AddName Spanwright2", "AddProperty 51 0x10002", ...).
  std::vector<std::string> calls;
  // Trace text only; Trace calls never enter the calls list.
  std::vector<std::string> traces;
  std::vector<Assertion> assertions;
  std::vector<std::pair<uint32_t, int32_t>> properties;
  // Procedures by the kind given to AddProcPtr; the tests read kinds 0 and 1.
  std::map<uint32_t, void*> procs;
  AAX_RenderProc renderProc = nullptr;

  // Operations to refuse (by name) and the result to refuse them with.
  std::map<std::string, int32_t> failures;
  // When set, the matching Make still logs the operation but returns a null handle.
  bool noEffectDescriptor = false;
  bool noComponentDescriptor = false;
  bool noPropertyMap = false;
  // Called with each operation's name after it is recorded (a test may throw from here).
  std::function<void(const std::string& op)> onCall;

  // Value-initialised, so any entry the constructor does not set stays null.
  AAX_HostInterface table{};

  // Counts calls that start with the prefix, e.g. "AddProperty" counts every AddProperty line
  // whatever its arguments.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& call : calls) n += call.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  // Exact match only, searching from index from; -1 when absent.
  int IndexOf(const std::string& call, int from = 0) const {
    for (int i = from; i < static_cast<int>(calls.size()); ++i)
      if (calls[i] == call) return i;
    return -1;
  }

 private:
  static RecordingHost* Self(void* context) { return static_cast<RecordingHost*>(context); }

  void Log(const std::string& line) { calls.push_back(line); }

  // Log first, then onCall, then the refusal lookup: if onCall throws, the call is already
  // recorded and no result is returned.
  int32_t Call(const std::string& op, const std::string& args) {
    Log(op + " " + args);
    if (onCall) onCall(op);
    auto failure = failures.find(op);
    return failure == failures.end() ? 0 : failure->second;
  }

  // Produces lines such as "AddAudioIn 0", or "AddPrivateData 23 8 0" when arguments follow the
  // field number.
  int32_t Field(AAX_HostHandle component, const std::string& op, int32_t field, const std::string& args = "") {
    Check(component, "C");
    return Call(op, std::to_string(field) + (args.empty() ? "" : " " + args));
  }

  // Handles are addresses of strings in mHandles; deque push_back leaves earlier elements where
  // they are, which Name relies on. Names count per kind: E1, E2, C1, P1. The operation is logged
  // even when none is set.
  AAX_HostHandle Make(const std::string& op, bool none, const std::string& kind) {
    Log(op);
    if (none) return nullptr;
    mHandles.push_back(kind + std::to_string(++mCounts[kind]));
    return &mHandles.back();
  }

  // Linear search by address; a non-null address this host did not make reads "(foreign)".
  std::string Name(AAX_HostHandle handle) const {
    for (const std::string& h : mHandles)
      if (&h == handle) return h;
    return handle ? "(foreign)" : "(null)";
  }

  // Every handle the library hands back must be one this host made, of the right kind.
  void Check(AAX_HostHandle handle, const std::string& kind) {
    // "(foreign)" and "(null)" never start with E, C or P, so both are logged as bad; the check
    // only logs and never changes the operation's result.
    const std::string name = Name(handle);
    if (name.compare(0, kind.size(), kind) != 0) Log("BadHandle " + name + " for " + kind);
  }

  std::deque<std::string> mHandles;
  // Per-kind counters behind the handle names.
  std::map<std::string, int> mCounts;
};

// A host controller that gives a sample rate and records latency reports and automation requests.
class RecordingController {
 public:
  // Same context pattern as the host; every entry here returns 0.
  explicit RecordingController(double sampleRate) : rate(sampleRate) {
    controller.context = this;
    controller.GetSampleRate = [](void* c, double* r) {
      *r = static_cast<RecordingController*>(c)->rate;
      return int32_t{0};
    };
    controller.SetSignalLatency = [](void* c, int32_t samples) {
      // Latency reports, in the order they arrive.
      static_cast<RecordingController*>(c)->latencies.push_back(samples);
      return int32_t{0};
    };
    controller.TouchParameter = [](void* c, const char* id) {
      static_cast<RecordingController*>(c)->automation.push_back(std::string("Touch ") + id);
      return int32_t{0};
    };
    controller.SetParameterNormalizedValue = [](void* c, const char* id, double value) {
      // std::to_string prints six decimals, e.g. "Set 1 0.750000".
      static_cast<RecordingController*>(c)->automation.push_back(std::string("Set ") + id + " " +
                                                                 std::to_string(value));
      return int32_t{0};
    };
    controller.ReleaseParameter = [](void* c, const char* id) {
      static_cast<RecordingController*>(c)->automation.push_back(std::string("Release ") + id);
      return int32_t{0};
    };
  }
  RecordingController(const RecordingController&) = delete;
  RecordingController& operator=(const RecordingController&) = delete;

  // Read on each GetSampleRate call, so a change takes effect at the next call.
  double rate;
  std::vector<int32_t> latencies;
  std::vector<std::string> automation;
  // Value-initialised like the host table; only the five entries above are set.
  AAX_HostController controller{};
};

}  // namespace aaxtest
