// The VST3 wrapper's host calls. Threads as in IPlugVST3.h.
#include "IPlugVST3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "IPlugVST3View.h"
#include "Vst3Strings.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug {

namespace {

// Hosts may announce absurd block sizes; longer blocks than this are processed in chunks instead of
// sizing the conversion scratch for them.
constexpr int kMaxScratchBlockFrames = 16384;
// A state larger than this is not something this wrapper wrote.
constexpr int32 kMaxChunkStateBytes = 16 * 1024 * 1024;

// One channel maps to the SDK's mono arrangement, zero or fewer to the empty one, and any other
// count to its lowest nChans bits set; for example, 2 channels give binary 11, which is 3. From 64
// channels on, all bits are set, because shifting the 64-bit arrangement by 64 or more is
// undefined.
SpeakerArrangement ArrangementForChannels(int nChans) {
  if (nChans == 1) return SpeakerArr::kMono;
  if (nChans <= 0) return SpeakerArr::kEmpty;
  return nChans >= 64 ? ~SpeakerArrangement(0) : (SpeakerArrangement(1) << nChans) - 1;
}

// Counts the set speaker bits, so a host arrangement matches a bus whenever its speaker count
// equals the bus's channel count, whichever speakers it names. The mono arrangement's single bit
// counts as 1.
int ChannelsInArrangement(SpeakerArrangement arr) { return __builtin_popcountll(arr); }

}  // namespace

// Sizes the four channel-pointer lists once, to the largest channel counts, so that GatherChannels
// only overwrites them on the audio thread and never grows them. The process setup holds defaults
// until setupProcessing replaces it.
IPlugVST3::IPlugVST3(const InstanceInfo& info, const Config& config)
    : IPlugAPIBase(config, kAPIVST3), IPlugProcessor(config, kAPIVST3) {
  (void)info;
  // These lengths cap how many host channels a block can carry; any channel beyond them is dropped
  // by GatherChannels.
  mInputs32.assign(MaxNChannels(kInput), nullptr);
  mOutputs32.assign(MaxNChannels(kOutput), nullptr);
  mInputs64.assign(MaxNChannels(kInput), nullptr);
  mOutputs64.assign(MaxNChannels(kOutput), nullptr);
  mProcessSetup.processMode = kRealtime;
  mProcessSetup.symbolicSampleSize = kSample32;
  // Stays 0 until the host calls setupProcessing.
  mProcessSetup.maxSamplesPerBlock = 0;
  mProcessSetup.sampleRate = GetSampleRate();
}

// Drops the reference taken in setComponentHandler, if terminate has not already dropped it and
// nulled the pointer.
IPlugVST3::~IPlugVST3() {
  if (mComponentHandler) mComponentHandler->release();
}

// Stores the new latency, then asks the host to restart so that it reads getLatencySamples again;
// without a handler, the host sees the value only when it next asks.
void IPlugVST3::SetLatency(int latency) {
  IPlugProcessor::SetLatency(latency);
  if (mComponentHandler) mComponentHandler->restartComponent(kLatencyChanged);
}

// Parameter ids equal parameter indices, as getParameterInfo reports them; the GetParam check
// keeps an index with no parameter from reaching the host.
void IPlugVST3::BeginInformHostOfParamChange(int paramIdx) {
  if (mComponentHandler && GetParam(paramIdx)) mComponentHandler->beginEdit(static_cast<ParamID>(paramIdx));
}

void IPlugVST3::InformHostOfParamChange(int paramIdx, double normalizedValue) {
  if (mComponentHandler && GetParam(paramIdx))
    mComponentHandler->performEdit(static_cast<ParamID>(paramIdx), normalizedValue);
}

void IPlugVST3::EndInformHostOfParamChange(int paramIdx) {
  if (mComponentHandler && GetParam(paramIdx)) mComponentHandler->endEdit(static_cast<ParamID>(paramIdx));
}

// kParamValuesChanged makes the host read every value again through getParamNormalized.
void IPlugVST3::InformHostOfPresetChange() {
  if (mComponentHandler) mComponentHandler->restartComponent(kParamValuesChanged);
}

// The size is stored first, so that the view's resize request carries the new size; with no open
// view there is nothing to resize, and success is reported.
bool IPlugVST3::EditorResize(int width, int height) {
  SetEditorSize(width, height);
  return mActiveView ? mActiveView->RequestHostResize() : true;
}

// Needs a handler, an open view and a real parameter. The successful queryInterface adds a
// reference, which is dropped right after the menu is made; the menu's own reference is dropped
// after the popup. Returns true only when the popup returns kResultOk.
bool IPlugVST3::PopupHostContextMenuForParam(int paramIdx, int x, int y) {
  if (!mComponentHandler || !mActiveView || !GetParam(paramIdx)) return false;
  void* obj = nullptr;
  if (mComponentHandler->queryInterface(IComponentHandler3::iid.bytes, &obj) != kResultOk || !obj) return false;
  auto* menuHost = static_cast<IComponentHandler3*>(obj);
  const ParamID id = static_cast<ParamID>(paramIdx);
  IContextMenu* menu = menuHost->createContextMenu(mActiveView, &id);
  menuHost->release();
  if (!menu) return false;
  const bool shown = menu->popup(x, y) == kResultOk;
  menu->release();
  return shown;
}

// ---- FUnknown ----

tresult IPlugVST3::queryInterface(const TUID iid, void** obj) {
  // Each interface returned points into this one object. FUnknown, IPluginBase and IComponent all
  // resolve to the IComponent base, so every request for the base interface yields the same
  // pointer.
  if (!obj) return kInvalidArgument;
  void* found = nullptr;
  if (IdEquals(iid, FUnknown::iid) || IdEquals(iid, Steinberg::IPluginBase::iid) || IdEquals(iid, IComponent::iid))
    found = static_cast<IComponent*>(this);
  else if (IdEquals(iid, IAudioProcessor::iid))
    found = static_cast<IAudioProcessor*>(this);
  else if (IdEquals(iid, IProcessContextRequirements::iid))
    found = static_cast<IProcessContextRequirements*>(this);
  else if (IdEquals(iid, IEditController::iid))
    found = static_cast<IEditController*>(this);
  else if (IdEquals(iid, IEditController2::iid))
    found = static_cast<IEditController2*>(this);
  else if (IdEquals(iid, IUnitInfo::iid))
    found = static_cast<IUnitInfo*>(this);
  else if (IdEquals(iid, IMidiMapping::iid))
    found = static_cast<IMidiMapping*>(this);
  else if (IdEquals(iid, ChannelContext::IInfoListener::iid))
    found = static_cast<ChannelContext::IInfoListener*>(this);
  // IConnectionPoint is deliberately not offered: processor and controller are already one object.
  if (!found) {
    *obj = nullptr;
    return kNoInterface;
  }
  // Each successful query adds one reference, which the caller must release.
  addRef();
  *obj = found;
  return kResultOk;
}

// A relaxed increment suffices because the caller already holds a reference; the acq_rel decrement
// in release orders all earlier writes before the delete.
uint32 IPlugVST3::addRef() { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 IPlugVST3::release() {
  const uint32 remaining = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  // At zero the object deletes itself, and no caller may touch it afterwards.
  if (remaining == 0) delete this;
  return remaining;
}

// ---- IPluginBase ----

tresult IPlugVST3::initialize(FUnknown* context) {
  (void)context;
  // Resets the parameters to their defaults; the host context is not used.
  OnParamReset(kReset);
  return kResultOk;
}

// Drops the handler reference here, so the host's handler does not have to outlive this object's
// last reference.
tresult IPlugVST3::terminate() {
  if (mComponentHandler) {
    mComponentHandler->release();
    mComponentHandler = nullptr;
  }
  return kResultOk;
}

// ---- IComponent ----

tresult IPlugVST3::getControllerClassId(TUID classId) {
  (void)classId;
  // This object is its own controller; the host reaches IEditController through queryInterface.
  return kNotImplemented;  // no separate controller class
}

tresult IPlugVST3::setIoMode(IoMode mode) {
  (void)mode;
  return kResultOk;
}

// Only audio buses in the input or output direction have entries, all taken from I/O configuration
// 0. MIDI, any other direction or a missing configuration yield null.
const IBusInfo* IPlugVST3::GetBus(MediaType type, BusDirection dir, int32 index) const {
  if (type != kAudio || (dir != Steinberg::Vst::kInput && dir != Steinberg::Vst::kOutput)) return nullptr;
  const IOConfig* config = GetIOConfig(0);
  if (!config) return nullptr;
  return config->GetBusInfo(dir == Steinberg::Vst::kInput ? kInput : kOutput, index);
}

int32 IPlugVST3::getBusCount(MediaType type, BusDirection dir) {
  // Event buses are never reported, so the host sends no MIDI.
  if (type != kAudio) return 0;  // no MIDI
  if (dir == Steinberg::Vst::kInput) return MaxNBuses(kInput);
  if (dir == Steinberg::Vst::kOutput) return MaxNBuses(kOutput);
  return 0;
}

// Zeroes the whole record first, so that fields not set here reach the host as zero. An empty
// label falls back to "Input" or "Output". Bus 0 is main and active by default; every other bus is
// auxiliary with no flags, so index 1 gives kAux and flags 0.
tresult IPlugVST3::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) {
  const IBusInfo* info = GetBus(type, dir, index);
  if (!info) return kInvalidArgument;
  std::memset(&bus, 0, sizeof bus);
  bus.mediaType = kAudio;
  bus.direction = dir;
  bus.channelCount = info->mNChans;
  const char* name = !info->mLabel.empty() ? info->mLabel.c_str() : (dir == Steinberg::Vst::kInput ? "Input" : "Output");
  CopyUtf8ToUtf16(bus.name, 128, name);
  bus.busType = index == 0 ? kMain : kAux;
  bus.flags = index == 0 ? BusInfo::kDefaultActive : 0;
  return kResultOk;
}

tresult IPlugVST3::getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) {
  (void)inInfo;
  (void)outInfo;
  return kNotImplemented;
}

// Any existing bus may be switched; the requested state is ignored, and processing does not change
// with it.
tresult IPlugVST3::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
  (void)state;
  return GetBus(type, dir, index) ? kResultTrue : kInvalidArgument;
}

// OnActivate hears both activation and deactivation; the pass-through is reset only on activation.
tresult IPlugVST3::setActive(TBool state) {
  OnActivate(state != 0);
  if (state) ResetPassThrough();
  return kResultOk;
}

// Writes SerializeState's bytes followed by an int32 bypass flag, the layout ReadState expects.
// The loop writes until every byte is out; a failed or zero-length write returns kResultFalse
// rather than looping forever.
tresult IPlugVST3::getState(IBStream* state) {
  if (!state) return kInvalidArgument;
  IByteChunk chunk;
  if (!SerializeState(chunk)) return kResultFalse;
  chunk.PutInt32(GetBypassed() ? 1 : 0);
  int32 written = 0;
  // For example, 10000 bytes to a stream that takes at most 4096 per call go out in writes of
  // 4096, 4096 and 1808.
  while (written < chunk.Size()) {
    int32 n = 0;
    const tresult result = state->write(const_cast<uint8_t*>(chunk.GetData()) + written, chunk.Size() - written, &n);
    if (result != kResultOk || n <= 0) return kResultFalse;
    written += n;
  }
  return kResultOk;
}

// setState and setComponentState share ReadState, so the same bytes have the same effect on either
// path.
tresult IPlugVST3::setState(IBStream* state) { return ReadState(state); }

tresult IPlugVST3::ReadState(IBStream* state) {
  if (!state) return kInvalidArgument;
  // Read from the current position: a host may hand a window of a larger stream. A parameter state has a
  // known size; a chunk state runs to the end of the stream.
  const int32 wanted = DoesStateChunks() ? kMaxChunkStateBytes : ParamsStateSize() + 4;
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  // Reads in pieces of at most 4096 bytes, never asking past what is still wanted, and stops at
  // the first failed or empty read. Taking min(n, ask) keeps a stream that reports more than it
  // was asked for within the buffer.
  while (static_cast<int32>(bytes.size()) < wanted) {
    int32 n = 0;
    // For example, with 10000 bytes wanted, the requests are 4096, 4096 and 1808.
    const int32 ask = std::min<int32>(static_cast<int32>(sizeof buffer), wanted - static_cast<int32>(bytes.size()));
    if (state->read(buffer, ask, &n) != kResultOk || n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + std::min(n, ask));
  }
  IByteChunk chunk;
  chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
  // The length is checked before anything is applied, so that a short stream changes nothing.
  if (!DoesStateChunks() && chunk.Size() < ParamsStateSize() + 4) return kResultFalse;
  // UnserializeState returns the position after the parameter data, or a negative value on
  // failure. If no bypass int32 follows, the bypass state is left as it was.
  const int pos = UnserializeState(chunk, 0);
  if (pos < 0) return kResultFalse;
  int32 bypassed = 0;
  if (chunk.GetInt32(bypassed, pos) >= 0) SetBypassed(bypassed != 0);
  return kResultOk;
}

// ---- IAudioProcessor ----

tresult IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                      int32 numOuts) {
  // Rejects negative counts and null arrays first. The bus counts must then match exactly, and
  // each bus's speaker count must equal its channel count; for example, a host's two-speaker
  // stereo arrangement matches a 2-channel bus.
  if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return kInvalidArgument;
  if (numIns != MaxNBuses(kInput) || numOuts != MaxNBuses(kOutput)) return kResultFalse;
  for (int32 i = 0; i < numIns; ++i)
    if (ChannelsInArrangement(inputs[i]) != GetIOConfig(0)->NChansOnBusSAFE(kInput, i)) return kResultFalse;
  for (int32 i = 0; i < numOuts; ++i)
    if (ChannelsInArrangement(outputs[i]) != GetIOConfig(0)->NChansOnBusSAFE(kOutput, i)) return kResultFalse;
  return kResultTrue;
}

// Reports the low-bits arrangement from ArrangementForChannels, or mono for one channel.
tresult IPlugVST3::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
  const IBusInfo* info = GetBus(kAudio, dir, index);
  if (!info) return kInvalidArgument;
  arr = ArrangementForChannels(info->mNChans);
  return kResultTrue;
}

tresult IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize) {
  // Both sizes are supported; process chooses the matching buffer lists from the block's
  // symbolicSampleSize.
  return (symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64) ? kResultTrue : kResultFalse;
}

// A negative latency is clamped to 0 before the unsigned cast; -5 gives 0, not 4294967291.
uint32 IPlugVST3::getLatencySamples() { return static_cast<uint32>(std::max(GetLatency(), 0)); }

// Refuses unknown sample sizes and non-finite or non-positive rates before storing anything. The
// block size is clamped to 0..16384, so an announced 1,000,000 becomes 16384. The processing state
// is reset after the rate change.
tresult IPlugVST3::setupProcessing(ProcessSetup& setup) {
  if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64) return kResultFalse;
  if (!std::isfinite(setup.sampleRate) || setup.sampleRate <= 0.0) return kResultFalse;
  mProcessSetup = setup;
  SetSampleRate(setup.sampleRate);
  SetBlockSize(std::clamp(setup.maxSamplesPerBlock, 0, kMaxScratchBlockFrames));
  OnReset();
  ResetPassThrough();
  return kResultOk;
}

tresult IPlugVST3::setProcessing(TBool state) {
  // Stopping resets the processing state; starting does nothing.
  if (!state) OnReset();
  return kResultOk;
}

// No tail is reported.
uint32 IPlugVST3::getTailSamples() { return kNoTail; }

uint32 IPlugVST3::getProcessContextRequirements() { return 0; }  // no transport or tempo needed

tresult IPlugVST3::process(ProcessData& data) {
  // Parameter changes are applied before the audio, so that the block is rendered with them, and
  // they are applied even when the block has no samples.
  ApplyParameterChanges(data.inputParameterChanges);
  if (data.numSamples <= 0) return kResultOk;  // a flush call carries only parameter changes
  // The 64-bit lists are used only when the block says so; any other size takes the 32-bit path.
  if (data.symbolicSampleSize == kSample64)
    ProcessAudio(data, mInputs64, mOutputs64);
  else
    ProcessAudio(data, mInputs32, mOutputs32);
  return kResultOk;
}

namespace {

// Only declared: the two specializations pick the buffer member that matches T, and any other T
// fails to link.
template <class T>
T** ChannelBuffers(AudioBusBuffers& bus);
template <>
float** ChannelBuffers<float>(AudioBusBuffers& bus) { return bus.channelBuffers32; }
template <>
double** ChannelBuffers<double>(AudioBusBuffers& bus) { return bus.channelBuffers64; }

// Lays the host's buses one after the other into the channel list; missing buses or channels stay null.
template <class T>
void GatherChannels(AudioBusBuffers* buses, int32 numBuses, std::vector<T*>& channels) {
  // Clearing first keeps pointers from the previous block from being used for channels the host
  // did not send this time.
  std::fill(channels.begin(), channels.end(), nullptr);
  if (!buses) return;
  size_t next = 0;
  // For example, buses of 2 and 1 channels fill a list of 4 as bus 0 into slots 0 and 1, bus 1
  // into slot 2, and slot 3 stays null. With a list of 2, bus 1 is dropped.
  for (int32 b = 0; b < numBuses && next < channels.size(); ++b) {
    T** buffers = ChannelBuffers<T>(buses[b]);
    for (int32 c = 0; c < buses[b].numChannels && next < channels.size(); ++c, ++next)
      channels[next] = buffers ? buffers[c] : nullptr;
  }
}

}  // namespace

template <class T>
void IPlugVST3::ProcessAudio(ProcessData& data, std::vector<T*>& inputs, std::vector<T*>& outputs) {
  GatherChannels(data.inputs, data.numInputs, inputs);
  GatherChannels(data.outputs, data.numOutputs, outputs);
  if (GetBypassed())
    PassThroughBuffers(inputs.data(), outputs.data(), data.numSamples);
  else
    ProcessBuffers(inputs.data(), outputs.data(), data.numSamples);
  // Clearing every output's silence flags tells the host that any output channel may carry signal.
  if (data.outputs)
    for (int32 b = 0; b < data.numOutputs; ++b) data.outputs[b].silenceFlags = 0;
}

// Each queue contributes only its last point, whose sample offset is passed to OnParamChange. For
// example, points (0, 0.2) and (128, 0.7) set the parameter to 0.7 at offset 128. Failed reads and
// non-finite values are skipped. Ids of the bypass or preset parameter act only while that
// parameter exists, and any other unknown id is ignored.
void IPlugVST3::ApplyParameterChanges(IParameterChanges* changes) {
  if (!changes) return;
  const int32 nQueues = changes->getParameterCount();
  for (int32 q = 0; q < nQueues; ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (!queue) continue;
    const int32 nPoints = queue->getPointCount();
    if (nPoints <= 0) continue;
    // The block is processed with the parameter's last value.
    int32 offset = 0;
    ParamValue value = 0.0;
    if (queue->getPoint(nPoints - 1, offset, value) != kResultOk || !std::isfinite(value)) continue;
    const ParamID id = queue->getParameterId();
    if (id < static_cast<ParamID>(NParams())) {
      GetParam(static_cast<int>(id))->SetNormalized(value);
      OnParamChange(static_cast<int>(id), kHost, offset);
      // The controller side heard of this change before the processing took it; what the editor derives
      // from the processing's state (greying) is brought up to date on the main thread's next tick.
      RequestParamChangeUI(static_cast<int>(id));
    } else if (id == kBypassParamId && HasHostBypassParam()) {
      // The same 0.5 threshold as getParamStringByValue and normalizedParamToPlain.
      SetBypassed(value >= 0.5);
    } else if (id == kPresetParamId && HasPresetParam()) {
      RecallPresetInBlock(ProgramIndexFromNormalized(value));
    }
  }
}

// Works in two passes: the first checks that every value can be read and is finite, so that a
// damaged preset changes nothing. The second applies the values through Set rather than
// SetNormalized. The program index is stored last, for getParamNormalized.
void IPlugVST3::RecallPresetInBlock(int presetIdx) {
  const IPreset* preset = GetPreset(presetIdx);
  // Chunk states cannot be applied without allocating; they are recalled from the controller side only.
  if (!preset || !preset->mInitialized || DoesStateChunks()) return;
  double value = 0.0;
  for (int i = 0, pos = 0; i < NParams(); ++i) {
    pos = preset->mChunk.GetDouble(value, pos);
    if (pos < 0 || !std::isfinite(value)) return;
  }
  // Reads the same values again; the first pass has shown that each read succeeds.
  for (int i = 0, pos = 0; i < NParams(); ++i) {
    pos = preset->mChunk.GetDouble(value, pos);
    GetParam(i)->Set(value);
    OnParamChange(i, kPresetRecall, 0);
    RequestParamChangeUI(i);  // the editor hears of it on the main thread
  }
  mProgramIdx.store(presetIdx, std::memory_order_relaxed);
}

// ---- IEditController ----

tresult IPlugVST3::setComponentState(IBStream* state) { return ReadState(state); }

// For example, 10 parameters with both extras give 12: index 10 is bypass and index 11 is the
// preset.
int32 IPlugVST3::getParameterCount() {
  return NParams() + (HasHostBypassParam() ? 1 : 0) + (HasPresetParam() ? 1 : 0);
}

// Indices below NParams() are the plugin's parameters, with id equal to index. The rest map first
// to bypass, if present, then to the preset parameter.
tresult IPlugVST3::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
  if (paramIndex < 0 || paramIndex >= getParameterCount()) return kInvalidArgument;
  std::memset(&info, 0, sizeof info);
  info.unitId = kRootUnitId;
  if (paramIndex < NParams()) {
    const IParam* param = GetParam(paramIndex);
    info.id = static_cast<ParamID>(paramIndex);
    CopyUtf8ToUtf16(info.title, 128, param->GetName());
    CopyUtf8ToUtf16(info.shortTitle, 128, param->GetName());
    CopyUtf8ToUtf16(info.units, 128, param->GetLabel());
    info.stepCount = param->GetStepCount();
    info.defaultNormalizedValue = param->GetDefault(true);
    info.flags = param->GetCanAutomate() ? ParameterInfo::kCanAutomate : 0;
    // Enum and bool parameters are marked as lists, so the host offers their value names.
    if (param->Type() == IParam::kTypeEnum || param->Type() == IParam::kTypeBool) info.flags |= ParameterInfo::kIsList;
    return kResultOk;
  }
  paramIndex -= NParams();
  // The post-decrement leaves index 0 for bypass and shifts the preset to 0 when bypass exists. If
  // it is missing, the index stays 0; the range check means the preset must then exist.
  if (HasHostBypassParam() && paramIndex-- == 0) {
    info.id = kBypassParamId;
    CopyUtf8ToUtf16(info.title, 128, "Bypass");
    CopyUtf8ToUtf16(info.shortTitle, 128, "Bypass");
    info.stepCount = 1;
    info.defaultNormalizedValue = 0.0;
    info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
    return kResultOk;
  }
  info.id = kPresetParamId;
  CopyUtf8ToUtf16(info.title, 128, "Preset");
  CopyUtf8ToUtf16(info.shortTitle, 128, "Preset");
  // For example, 8 presets give 7 steps, each 1/7 of the normalized range.
  info.stepCount = NPresets() - 1;
  info.defaultNormalizedValue = 0.0;
  info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
  return kResultOk;
}

// Rounds normalized × last to the nearest index and caps it at last. With at most one preset, or a
// value that is NaN or not above 0, the result is 0, since !(x > 0) holds for NaN. For example,
// with 8 presets, 0.5 × 7 = 3.5 rounds to 4.
int IPlugVST3::ProgramIndexFromNormalized(double normalized) const {
  const int last = NPresets() - 1;
  if (last <= 0 || !(normalized > 0.0)) return 0;
  return std::min(last, static_cast<int>(std::lround(normalized * last)));
}

// Inverse of ProgramIndexFromNormalized: index 3 of 8 presets gives 3/7 ≈ 0.4286, which maps back
// to 3.
double IPlugVST3::ProgramIndexToNormalized(int programIdx) const {
  const int last = NPresets() - 1;
  return last > 0 ? std::clamp(static_cast<double>(programIdx) / last, 0.0, 1.0) : 0.0;
}

tresult IPlugVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
  if (!string) return kInvalidArgument;
  if (id < static_cast<ParamID>(NParams())) {
    std::string text;
    GetParam(static_cast<int>(id))->GetDisplay(valueNormalized, true, text);
    CopyUtf8ToUtf16(string, 128, text.c_str());
    return kResultOk;
  }
  if (id == kBypassParamId && HasHostBypassParam()) {
    CopyUtf8ToUtf16(string, 128, valueNormalized >= 0.5 ? "On" : "Off");
    return kResultOk;
  }
  if (id == kPresetParamId && HasPresetParam()) {
    CopyUtf8ToUtf16(string, 128, GetPresetName(ProgramIndexFromNormalized(valueNormalized)));
    return kResultOk;
  }
  return kInvalidArgument;
}

// The host text is read as at most 128 UTF-16 units. Bypass accepts exactly "On", "1", "Off" or
// "0". A preset is found by exact name, and with duplicate names the lowest index wins.
tresult IPlugVST3::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
  if (!string) return kInvalidArgument;
  const std::string text = Utf16ToUtf8(string, 128);
  if (id < static_cast<ParamID>(NParams())) {
    const IParam* param = GetParam(static_cast<int>(id));
    double plain = 0.0;
    if (!param->StringToValue(text.c_str(), plain)) return kResultFalse;
    valueNormalized = param->ToNormalized(plain);
    return kResultOk;
  }
  if (id == kBypassParamId && HasHostBypassParam()) {
    if (text == "On" || text == "1") valueNormalized = 1.0;
    else if (text == "Off" || text == "0") valueNormalized = 0.0;
    else return kResultFalse;
    return kResultOk;
  }
  if (id == kPresetParamId && HasPresetParam()) {
    for (int i = 0; i < NPresets(); ++i)
      if (text == GetPresetName(i)) {
        valueNormalized = ProgramIndexToNormalized(i);
        return kResultOk;
      }
    return kResultFalse;
  }
  return kInvalidArgument;
}

// Bypass and preset ids convert whether or not those parameters exist; any other unknown id passes
// through unchanged.
ParamValue IPlugVST3::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
  if (id < static_cast<ParamID>(NParams())) return GetParam(static_cast<int>(id))->FromNormalized(valueNormalized);
  if (id == kBypassParamId) return valueNormalized >= 0.5 ? 1.0 : 0.0;
  if (id == kPresetParamId) return ProgramIndexFromNormalized(valueNormalized);
  return valueNormalized;
}

ParamValue IPlugVST3::plainParamToNormalized(ParamID id, ParamValue plainValue) {
  if (id < static_cast<ParamID>(NParams())) return GetParam(static_cast<int>(id))->ToNormalized(plainValue);
  if (id == kBypassParamId) return plainValue >= 0.5 ? 1.0 : 0.0;
  // A non-finite plain value gives 0. Any other value is rounded to the nearest index, and
  // ProgramIndexToNormalized clamps the result to 0..1.
  if (id == kPresetParamId) return std::isfinite(plainValue) ? ProgramIndexToNormalized(static_cast<int>(std::lround(plainValue))) : 0.0;
  return plainValue;
}

ParamValue IPlugVST3::getParamNormalized(ParamID id) {
  if (id < static_cast<ParamID>(NParams())) return GetParam(static_cast<int>(id))->GetNormalized();
  if (id == kBypassParamId) return GetBypassed() ? 1.0 : 0.0;
  // The preset value comes from the index stored by the last recall on either side.
  if (id == kPresetParamId) return ProgramIndexToNormalized(mProgramIdx.load(std::memory_order_relaxed));
  return 0.0;
}

tresult IPlugVST3::setParamNormalized(ParamID id, ParamValue value) {
  // Non-finite values are refused before any state changes.
  if (!std::isfinite(value)) return kInvalidArgument;
  if (id < static_cast<ParamID>(NParams())) {
    // The controller's copy only: OnParamChange follows on the audio thread when the host sends the change
    // with a block.
    const int paramIdx = static_cast<int>(id);
    GetParam(paramIdx)->SetNormalized(value);
    OnParamChangeUI(paramIdx, kHost);
    SendParameterValueFromDelegate(paramIdx, value, true);
    return kResultOk;
  }
  if (id == kBypassParamId && HasHostBypassParam()) {
    SetBypassed(value >= 0.5);
    return kResultOk;
  }
  if (id == kPresetParamId && HasPresetParam()) {
    // The host sends the same change to the processor with a block. The host is not asked to re-read the
    // other values from inside its own program change: Ardour deadlocks on such a request, and restores a
    // session by a program change followed by the saved state, which a notification would overwrite.
    const int presetIdx = ProgramIndexFromNormalized(value);
    // When RestorePreset fails, kResultFalse is returned and the stored program index is left
    // unchanged.
    if (!RestorePreset(presetIdx)) return kResultFalse;
    mProgramIdx.store(presetIdx, std::memory_order_relaxed);
    return kResultOk;
  }
  return kInvalidArgument;
}

tresult IPlugVST3::setComponentHandler(IComponentHandler* handler) {
  // Passing the current handler again changes nothing. The new handler is referenced before the
  // old one is released, and null clears it.
  if (handler == mComponentHandler) return kResultOk;
  if (handler) handler->addRef();
  if (mComponentHandler) mComponentHandler->release();
  mComponentHandler = handler;
  return kResultOk;
}

IPlugView* IPlugVST3::createView(FIDString name) {
  // A view is made only for the editor view type, when the plugin has a UI and a graphics maker.
  // An exception during construction yields null instead of escaping to the host.
  if (!name || std::strcmp(name, kEditorViewType) != 0 || !HasUI() || !mMakeGraphicsFunc) return nullptr;
  try {
    return new IPlugVST3View(*this);
  } catch (...) {
    return nullptr;
  }
}

// ---- IEditController2 ----

tresult IPlugVST3::setKnobMode(KnobMode mode) {
  (void)mode;
  // The knob mode is accepted and ignored.
  return kResultOk;
}

tresult IPlugVST3::openHelp(TBool onlyCheck) {
  (void)onlyCheck;
  // Neither help nor an about box is offered, whether the host only checks or asks to open.
  return kResultFalse;
}

tresult IPlugVST3::openAboutBox(TBool onlyCheck) {
  (void)onlyCheck;
  return kResultFalse;
}

// ---- IUnitInfo ----

int32 IPlugVST3::getUnitCount() { return 1; }

// One root unit; it names the factory preset list only while the preset parameter exists.
tresult IPlugVST3::getUnitInfo(int32 unitIndex, UnitInfo& info) {
  if (unitIndex != 0) return kInvalidArgument;
  std::memset(&info, 0, sizeof info);
  info.id = kRootUnitId;
  info.parentUnitId = kNoParentUnitId;
  CopyUtf8ToUtf16(info.name, 128, "Root");
  info.programListId = HasPresetParam() ? kFactoryPresetsListId : kNoProgramListId;
  return kResultOk;
}

int32 IPlugVST3::getProgramListCount() { return HasPresetParam() ? 1 : 0; }

// The single list holds every preset, in the order used by the preset parameter's indices.
tresult IPlugVST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
  if (listIndex != 0 || !HasPresetParam()) return kInvalidArgument;
  std::memset(&info, 0, sizeof info);
  info.id = kFactoryPresetsListId;
  CopyUtf8ToUtf16(info.name, 128, "Factory Presets");
  info.programCount = NPresets();
  return kResultOk;
}

tresult IPlugVST3::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
  // Indices outside 0..NPresets()-1 are refused before the name lookup.
  if (!name || listId != kFactoryPresetsListId || !HasPresetParam() || programIndex < 0 || programIndex >= NPresets())
    return kInvalidArgument;
  CopyUtf8ToUtf16(name, 128, GetPresetName(programIndex));
  return kResultOk;
}

tresult IPlugVST3::getProgramInfo(ProgramListID listId, int32 programIndex, const char* attributeId,
                                  String128 attributeValue) {
  (void)listId;
  (void)programIndex;
  (void)attributeId;
  (void)attributeValue;
  // No program attributes, pitch names or per-program data are offered.
  return kResultFalse;
}

tresult IPlugVST3::hasProgramPitchNames(ProgramListID listId, int32 programIndex) {
  (void)listId;
  (void)programIndex;
  return kResultFalse;
}

tresult IPlugVST3::getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch, String128 name) {
  (void)listId;
  (void)programIndex;
  (void)midiPitch;
  (void)name;
  return kResultFalse;
}

UnitID IPlugVST3::getSelectedUnit() { return kRootUnitId; }

// Only the root unit can be selected.
tresult IPlugVST3::selectUnit(UnitID unitId) { return unitId == kRootUnitId ? kResultOk : kInvalidArgument; }

tresult IPlugVST3::getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel, UnitID& unitId) {
  (void)channel;
  // Every existing bus and channel belongs to the root unit.
  if (!GetBus(type, dir, busIndex)) return kInvalidArgument;
  unitId = kRootUnitId;
  return kResultOk;
}

tresult IPlugVST3::setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) {
  (void)listOrUnitId;
  (void)programIndex;
  (void)data;
  return kNotImplemented;
}

// ---- IMidiMapping, IInfoListener ----

tresult IPlugVST3::getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                ParamID& id) {
  (void)busIndex;
  (void)channel;
  (void)midiControllerNumber;
  // No MIDI controller is mapped; the id is still set, so the out value is defined on the false
  // result.
  id = kNoParamId;
  return kResultFalse;
}

tresult IPlugVST3::setChannelContextInfos(IAttributeList* list) {
  (void)list;
  return kResultOk;
}

}  // namespace iplug
