// The VST3 wrapper: one object that is both the host's audio processor and its edit controller.
// Threads: process() runs on the host's audio thread and neither allocates nor locks; setProcessing may come
// from either thread; every other call comes from the host's main thread, and the host does not set up or
// activate while a block is processed.
#pragma once

#include <atomic>
#include <vector>

#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"
#include "Vst3Interfaces.h"

namespace Steinberg {
namespace Vst {

// The interfaces a single-component effect offers the host: processor and controller in one object.
class SingleComponentEffect : public IComponent,
                              public IAudioProcessor,
                              public IProcessContextRequirements,
                              public IEditController,
                              public IEditController2,
                              public IUnitInfo {};

}  // namespace Vst
}  // namespace Steinberg

namespace iplug {

class IPlugVST3View;

class IPlugVST3 : public IPlugAPIBase,
                  public IPlugProcessor,
                  public Steinberg::Vst::SingleComponentEffect,
                  public Steinberg::Vst::IMidiMapping,
                  public Steinberg::Vst::ChannelContext::IInfoListener {
 public:
  // The wrapper's own parameters, beside the plug-in's (whose identifiers are their indices).
  static constexpr Steinberg::Vst::ParamID kBypassParamId = 65536;
  static constexpr Steinberg::Vst::ParamID kPresetParamId = 65537;
  static constexpr Steinberg::Vst::ProgramListID kFactoryPresetsListId = 0;

  IPlugVST3(const InstanceInfo& info, const Config& config);
  ~IPlugVST3() override;

  // Stores the latency and asks the host to read it again.
  void SetLatency(int latency) override;

  // Edits made in the plug-in's own editor, told to the host as one gesture per parameter (main thread).
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  // Every value may have moved: the host reads them all again.
  void InformHostOfPresetChange() override;
  // The editor changed its window size: the attached view asks the host's frame to follow.
  bool EditorResize(int width, int height) override;
  // A right-button press on a parameter's control: the host's own menu for that parameter, when the host makes
  // context menus (IComponentHandler3), popped up at (x, y) in the view's pixels. Others show nothing.
  bool PopupHostContextMenuForParam(int paramIdx, int x, int y) override;

  // The view that shows the editor, or null (user-interface thread).
  IPlugVST3View* GetActiveView() const { return mActiveView; }
  void SetActiveView(IPlugVST3View* view) { mActiveView = view; }

  // FUnknown (one implementation serves every interface base)
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 addRef() override;
  Steinberg::uint32 release() override;

  // IPluginBase, reached through both the component and the controller; safe to call twice.
  Steinberg::tresult initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult terminate() override;

  // IComponent
  Steinberg::tresult getControllerClassId(Steinberg::TUID classId) override;
  Steinberg::tresult setIoMode(Steinberg::Vst::IoMode mode) override;
  Steinberg::int32 getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
  Steinberg::tresult getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
  Steinberg::tresult getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo, Steinberg::Vst::RoutingInfo& outInfo) override;
  Steinberg::tresult activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                 Steinberg::int32 index, Steinberg::TBool state) override;
  Steinberg::tresult setActive(Steinberg::TBool state) override;
  // The component's and the controller's state are the same bytes: the serialised parameters followed by the
  // host-bypass flag as a 4-byte integer. One override serves both interfaces.
  Steinberg::tresult setState(Steinberg::IBStream* state) override;
  Steinberg::tresult getState(Steinberg::IBStream* state) override;

  // IAudioProcessor
  Steinberg::tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                        Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override;
  Steinberg::tresult getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                       Steinberg::Vst::SpeakerArrangement& arr) override;
  Steinberg::tresult canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 getLatencySamples() override;
  Steinberg::tresult setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult setProcessing(Steinberg::TBool state) override;
  Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;
  Steinberg::uint32 getTailSamples() override;

  // IProcessContextRequirements
  Steinberg::uint32 getProcessContextRequirements() override;

  // IEditController
  Steinberg::tresult setComponentState(Steinberg::IBStream* state) override;
  Steinberg::int32 getParameterCount() override;
  Steinberg::tresult getParameterInfo(Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
  Steinberg::tresult getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized,
                                           Steinberg::Vst::String128 string) override;
  Steinberg::tresult getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::TChar* string,
                                           Steinberg::Vst::ParamValue& valueNormalized) override;
  Steinberg::Vst::ParamValue normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                    Steinberg::Vst::ParamValue valueNormalized) override;
  Steinberg::Vst::ParamValue plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                    Steinberg::Vst::ParamValue plainValue) override;
  Steinberg::Vst::ParamValue getParamNormalized(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
  Steinberg::IPlugView* createView(Steinberg::FIDString name) override;

  // IEditController2
  Steinberg::tresult setKnobMode(Steinberg::Vst::KnobMode mode) override;
  Steinberg::tresult openHelp(Steinberg::TBool onlyCheck) override;
  Steinberg::tresult openAboutBox(Steinberg::TBool onlyCheck) override;

  // IUnitInfo: one root unit carrying the factory preset list.
  Steinberg::int32 getUnitCount() override;
  Steinberg::tresult getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
  Steinberg::int32 getProgramListCount() override;
  Steinberg::tresult getProgramListInfo(Steinberg::int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
  Steinberg::tresult getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                    Steinberg::Vst::String128 name) override;
  Steinberg::tresult getProgramInfo(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                    const char* attributeId, Steinberg::Vst::String128 attributeValue) override;
  Steinberg::tresult hasProgramPitchNames(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex) override;
  Steinberg::tresult getProgramPitchName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                         Steinberg::int16 midiPitch, Steinberg::Vst::String128 name) override;
  Steinberg::Vst::UnitID getSelectedUnit() override;
  Steinberg::tresult selectUnit(Steinberg::Vst::UnitID unitId) override;
  Steinberg::tresult getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                  Steinberg::int32 busIndex, Steinberg::int32 channel,
                                  Steinberg::Vst::UnitID& unitId) override;
  Steinberg::tresult setUnitProgramData(Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                                        Steinberg::IBStream* data) override;

  // IMidiMapping: no MIDI input, so no controller is mapped.
  Steinberg::tresult getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                 Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                 Steinberg::Vst::ParamID& id) override;

  // ChannelContext::IInfoListener: the track's name and colour; nothing here uses them.
  Steinberg::tresult setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

 private:
  bool HasHostBypassParam() const { return GetPlugType() != kInstrument; }
  bool HasPresetParam() const { return NPresets() > 0; }
  int ProgramIndexFromNormalized(double normalized) const;
  double ProgramIndexToNormalized(int programIdx) const;
  // Index of a host bus of the given direction in the first channel configuration, or null.
  const IBusInfo* GetBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir, Steinberg::int32 index) const;

  Steinberg::tresult ReadState(Steinberg::IBStream* state);
  void ApplyParameterChanges(Steinberg::Vst::IParameterChanges* changes);
  // A program change arriving with a block: the preset's values applied without allocating.
  void RecallPresetInBlock(int presetIdx);
  template <class T>
  void ProcessAudio(Steinberg::Vst::ProcessData& data, std::vector<T*>& inputs, std::vector<T*>& outputs);

  std::atomic<Steinberg::uint32> mRefCount{1};
  Steinberg::Vst::IComponentHandler* mComponentHandler = nullptr;  // held with a reference
  Steinberg::Vst::ProcessSetup mProcessSetup{};
  std::atomic<int> mProgramIdx{0};
  IPlugVST3View* mActiveView = nullptr;  // not held: the view holds the instance and clears this when it detaches

  // Channel pointers gathered from the host's buses for each block (sized at construction).
  std::vector<float*> mInputs32, mOutputs32;
  std::vector<double*> mInputs64, mOutputs64;
};

}  // namespace iplug
