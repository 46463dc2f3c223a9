// The test host's own declarations of the VST3 binary interface, written from the host's side of the
// contract: what a host calls on a plug-in and what it implements for one. Deliberately independent of the
// plug-in's declarations, so that a slot, size or identifier wrong on either side shows up as a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Steinberg {

using tresult = int32_t;
using TUID = char[16];
using char16 = char16_t;
using String128 = char16[128];

// kResultOk and kResultTrue share the value 0, so a yes from a boolean query cannot be told apart
// from plain success; kResultFalse is 1, and kNoInterface is the only negative code.
constexpr tresult kNoInterface = -1, kResultOk = 0, kResultTrue = 0, kResultFalse = 1, kInvalidArgument = 2,
                  kNotImplemented = 3, kInternalError = 4, kOutOfMemory = 6;

// An identifier as the host passes it: 16 bytes, the four words most significant byte first.
struct Uid {
  // The 16 identifier bytes in the order the constructor lays them out; a TUID comparison reads
  // them in exactly this order.
  unsigned char b[16];
  // The second parameter is named b2 so that it does not hide the member array b inside the loop.
  Uid(uint32_t a, uint32_t b2, uint32_t c, uint32_t d) {
    const uint32_t w[4] = {a, b2, c, d};
    // Byte i comes from word i/4, shifted right by 24, 16, 8 and then 0 bits. For example, a =
    // 0x12345678 fills b[0..3] with 0x12, 0x34, 0x56, 0x78.
    for (int i = 0; i < 16; ++i) b[i] = static_cast<unsigned char>(w[i / 4] >> (24 - 8 * (i % 4)));
  }
  // Returns a pointer into b, with no terminator, for calls that take a TUID or a const char*
  // identifier; it stays valid only while this Uid lives.
  const char* id() const { return reinterpret_cast<const char*>(b); }
};

// Declaration order sets the vtable slots: queryInterface, addRef, release. Every interface below
// adds its own slots after these, so reordering any method moves every later slot.
class FUnknown {
 public:
  // The TUID parameter decays to const char*, so callers pass Uid::id() or another 16-byte buffer.
  virtual tresult queryInterface(const TUID iid, void** obj) = 0;
  virtual uint32_t addRef() = 0;
  virtual uint32_t release() = 0;
};

// Its four methods take the slots right after FUnknown's three.
class IBStream : public FUnknown {
 public:
  virtual tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
  virtual tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
  virtual tresult seek(int64_t pos, int32_t mode, int64_t* result) = 0;
  virtual tresult tell(int64_t* pos) = 0;
};

// 64 + 256 + 128 + 4 bytes, with no padding, for the 452 that is checked below.
struct PFactoryInfo {
  char vendor[64];
  char url[256];
  char email[128];
  int32_t flags;
};
// 16 + 4 + 32 + 64 = 116 bytes; the char fields keep cardinality as the only 4-byte-aligned
// member.
struct PClassInfo {
  char cid[16];
  int32_t cardinality;
  char category[32];
  char name[64];
};
// Extends PClassInfo's first four fields unchanged, then adds flags and four strings: 116 + 4 +
// 128 + 64 + 64 + 64 = 440.
struct PClassInfo2 {
  char cid[16];
  int32_t cardinality;
  char category[32];
  char name[64];
  uint32_t classFlags;
  char subCategories[128];
  char vendor[64];
  char version[64];
  char sdkVersion[64];
};
// Same shape as PClassInfo2, but name, vendor, version and sdkVersion are 16-bit characters. That
// is 16 + 4 + 32 + 128 + 4 + 128 + 3 × 128 = 696, and name begins at offset 52, which suits 2-byte
// alignment.
struct PClassInfoW {
  char cid[16];
  int32_t cardinality;
  char category[32];
  char16 name[64];
  uint32_t classFlags;
  char subCategories[128];
  char16 vendor[64];
  char16 version[64];
  char16 sdkVersion[64];
};
// Each size equals the plain sum of its fields, so these checks fail if a compiler inserts any
// padding or if a field's length changes.
static_assert(sizeof(PFactoryInfo) == 452 && sizeof(PClassInfo) == 116 && sizeof(PClassInfo2) == 440 &&
                  sizeof(PClassInfoW) == 696, "factory records");

class IPluginFactory : public FUnknown {
 public:
  virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32_t countClasses() = 0;
  virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
  // Both identifiers are raw 16-byte buffers, not strings; on success the plug-in writes the new
  // object into *obj.
  virtual tresult createInstance(const char* cid, const char* iid, void** obj) = 0;
};
// Each factory version derives from the previous one, so a pointer obtained as IPluginFactory3
// reaches every earlier slot, and the new methods sit after them.
class IPluginFactory2 : public IPluginFactory {
 public:
  virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;
};
class IPluginFactory3 : public IPluginFactory2 {
 public:
  virtual tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
  virtual tresult setHostContext(FUnknown* context) = 0;
};

// ---- editor view (Linux) ----

struct ViewRect {
  int32_t left, top, right, bottom;
};
// Four int32 fields and no padding.
static_assert(sizeof(ViewRect) == 16, "ViewRect");

// Declared ahead because IPlugView::setFrame names IPlugFrame before its definition.
class IPlugFrame;
class IPlugView : public FUnknown {
 public:
  virtual tresult isPlatformTypeSupported(const char* type) = 0;
  virtual tresult attached(void* parent, const char* type) = 0;
  virtual tresult removed() = 0;
  virtual tresult onWheel(float distance) = 0;
  virtual tresult onKeyDown(char16 key, int16_t keyCode, int16_t modifiers) = 0;
  virtual tresult onKeyUp(char16 key, int16_t keyCode, int16_t modifiers) = 0;
  virtual tresult getSize(ViewRect* size) = 0;
  virtual tresult onSize(ViewRect* newSize) = 0;
  virtual tresult onFocus(uint8_t state) = 0;
  virtual tresult setFrame(IPlugFrame* frame) = 0;
  virtual tresult canResize() = 0;
  virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};
class IPlugFrame : public FUnknown {
 public:
  virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};
namespace Linux {
class IEventHandler : public FUnknown {
 public:
  virtual void onFDIsSet(int fd) = 0;
};
class ITimerHandler : public FUnknown {
 public:
  virtual void onTimer() = 0;
};
// Handlers are registered with a descriptor or a period and removed by the same handler pointer.
class IRunLoop : public FUnknown {
 public:
  virtual tresult registerEventHandler(IEventHandler* handler, int fd) = 0;
  virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
  virtual tresult registerTimer(ITimerHandler* handler, uint64_t milliseconds) = 0;
  virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};
}  // namespace Linux

namespace Vst {

// 12 bytes of int32, a 256-byte name, then two more 4-byte fields: 276, with no padding.
struct BusInfo {
  int32_t mediaType, direction, channelCount;
  String128 name;
  int32_t busType;
  uint32_t flags;
};
struct RoutingInfo {
  int32_t mediaType, busIndex, channel;
};
// Three int32 fields take 12 bytes, then 4 bytes of padding put sampleRate at offset 16, for 24 in
// total.
struct ProcessSetup {
  int32_t processMode, symbolicSampleSize, maxSamplesPerBlock;
  double sampleRate;
};
// numChannels is padded to 8 so that silenceFlags sits at offset 8 and the pointer at 16; the
// checked 24 assumes 8-byte pointers.
struct AudioBusBuffers {
  int32_t numChannels;
  uint64_t silenceFlags;
  void** channelBuffers;  // float** or double**, as the block's sample size says
};
class IParameterChanges;
// Five int32 fields (20 bytes), 4 bytes of padding, then seven 8-byte pointers give the 80 checked
// below.
struct ProcessData {
  int32_t processMode, symbolicSampleSize, numSamples, numInputs, numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  void* inputEvents;
  void* outputEvents;
  void* processContext;
};
// 4 + 3 × 256 = 772, then stepCount brings it to 776, which is already 8-aligned for the double;
// unitId and flags end the record at 792.
struct ParameterInfo {
  uint32_t id;
  String128 title, shortTitle, units;
  int32_t stepCount;
  double defaultNormalizedValue;
  int32_t unitId;
  int32_t flags;
};
struct UnitInfo {
  int32_t id, parentUnitId;
  String128 name;
  int32_t programListId;
};
struct ProgramListInfo {
  int32_t id;
  String128 name;
  int32_t programCount;
};
// The AudioBusBuffers and ProcessData figures hold only where pointers are 8 bytes.
static_assert(sizeof(BusInfo) == 276 && sizeof(ProcessSetup) == 24 && sizeof(AudioBusBuffers) == 24 &&
                  sizeof(ProcessData) == 80 && sizeof(ParameterInfo) == 792 && sizeof(UnitInfo) == 268 &&
                  sizeof(ProgramListInfo) == 264,
              "records");

class IParamValueQueue : public FUnknown {
 public:
  virtual uint32_t getParameterId() = 0;
  virtual int32_t getPointCount() = 0;
  // Reference parameters travel as pointers at the binary level, so the plug-in writes through
  // them as out-values.
  virtual tresult getPoint(int32_t index, int32_t& sampleOffset, double& value) = 0;
  virtual tresult addPoint(int32_t sampleOffset, double value, int32_t& index) = 0;
};
class IParameterChanges : public FUnknown {
 public:
  virtual int32_t getParameterCount() = 0;
  virtual IParamValueQueue* getParameterData(int32_t index) = 0;
  // id is passed by const reference, so the plug-in receives an address rather than the value; a
  // by-value declaration would not match it.
  virtual IParamValueQueue* addParameterData(const uint32_t& id, int32_t& index) = 0;
};
class IComponentHandler : public FUnknown {
 public:
  virtual tresult beginEdit(uint32_t id) = 0;
  virtual tresult performEdit(uint32_t id, double valueNormalized) = 0;
  virtual tresult endEdit(uint32_t id) = 0;
  virtual tresult restartComponent(int32_t flags) = 0;
};

// Context menus: the host makes them for a parameter of an open view, the plug-in pops them up.
struct IContextMenuItem {
  String128 name;
  int32_t tag;
  int32_t flags;
};
// The 256-byte name comes first, so tag starts at 256 and flags at 260.
static_assert(sizeof(IContextMenuItem) == 264 && offsetof(IContextMenuItem, tag) == 256, "IContextMenuItem");
class IContextMenuTarget : public FUnknown {
 public:
  virtual tresult executeMenuItem(int32_t tag) = 0;
};
class IContextMenu : public FUnknown {
 public:
  virtual int32_t getItemCount() = 0;
  virtual tresult getItem(int32_t index, IContextMenuItem& item, IContextMenuTarget** target) = 0;
  virtual tresult addItem(const IContextMenuItem& item, IContextMenuTarget* target) = 0;
  virtual tresult removeItem(const IContextMenuItem& item, IContextMenuTarget* target) = 0;
  virtual tresult popup(int32_t x, int32_t y) = 0;
};
// Derives straight from FUnknown, not from IComponentHandler, so it is reached through
// queryInterface with its own identifier; its single method sits in slot 3.
class IComponentHandler3 : public FUnknown {
 public:
  virtual IContextMenu* createContextMenu(IPlugView* view, const uint32_t* paramID) = 0;
};

// initialize and terminate are declared here and again in IEditController as the first two slots
// after FUnknown, so both interfaces share that layout.
class IComponent : public FUnknown {
 public:
  virtual tresult initialize(FUnknown* context) = 0;
  virtual tresult terminate() = 0;
  // The TUID parameter decays to char*; the component fills 16 bytes of it.
  virtual tresult getControllerClassId(TUID classId) = 0;
  virtual tresult setIoMode(int32_t mode) = 0;
  virtual int32_t getBusCount(int32_t type, int32_t dir) = 0;
  virtual tresult getBusInfo(int32_t type, int32_t dir, int32_t index, BusInfo& bus) = 0;
  virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult activateBus(int32_t type, int32_t dir, int32_t index, uint8_t state) = 0;
  virtual tresult setActive(uint8_t state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
};
class IAudioProcessor : public FUnknown {
 public:
  // Each array carries one 64-bit arrangement per bus, and the counts give the array lengths.
  virtual tresult setBusArrangements(uint64_t* inputs, int32_t numIns, uint64_t* outputs, int32_t numOuts) = 0;
  virtual tresult getBusArrangement(int32_t dir, int32_t index, uint64_t& arr) = 0;
  virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
  virtual uint32_t getLatencySamples() = 0;
  virtual tresult setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult setProcessing(uint8_t state) = 0;
  // Takes ProcessData by reference, so the plug-in sees and may write the host's record directly.
  virtual tresult process(ProcessData& data) = 0;
  virtual uint32_t getTailSamples() = 0;
};
class IProcessContextRequirements : public FUnknown {
 public:
  virtual uint32_t getProcessContextRequirements() = 0;
};
class IEditController : public FUnknown {
 public:
  virtual tresult initialize(FUnknown* context) = 0;
  virtual tresult terminate() = 0;
  virtual tresult setComponentState(IBStream* state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
  virtual int32_t getParameterCount() = 0;
  virtual tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
  // String128 decays to a char16* buffer of 128 units that the controller fills.
  virtual tresult getParamStringByValue(uint32_t id, double valueNormalized, String128 string) = 0;
  virtual tresult getParamValueByString(uint32_t id, char16* string, double& valueNormalized) = 0;
  virtual double normalizedParamToPlain(uint32_t id, double valueNormalized) = 0;
  virtual double plainParamToNormalized(uint32_t id, double plainValue) = 0;
  virtual double getParamNormalized(uint32_t id) = 0;
  virtual tresult setParamNormalized(uint32_t id, double value) = 0;
  virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* createView(const char* name) = 0;
};
// Derives from FUnknown alone; its three methods take slots 3 to 5 of their own vtable.
class IEditController2 : public FUnknown {
 public:
  virtual tresult setKnobMode(int32_t mode) = 0;
  virtual tresult openHelp(uint8_t onlyCheck) = 0;
  virtual tresult openAboutBox(uint8_t onlyCheck) = 0;
};
class IUnitInfo : public FUnknown {
 public:
  virtual int32_t getUnitCount() = 0;
  virtual tresult getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;
  virtual int32_t getProgramListCount() = 0;
  virtual tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) = 0;
  // As in getParamStringByValue, the String128 out-parameter is a 128-unit buffer filled by the
  // plug-in.
  virtual tresult getProgramName(int32_t listId, int32_t programIndex, String128 name) = 0;
  virtual tresult getProgramInfo(int32_t listId, int32_t programIndex, const char* attributeId, String128 value) = 0;
  virtual tresult hasProgramPitchNames(int32_t listId, int32_t programIndex) = 0;
  virtual tresult getProgramPitchName(int32_t listId, int32_t programIndex, int16_t pitch, String128 name) = 0;
  virtual int32_t getSelectedUnit() = 0;
  virtual tresult selectUnit(int32_t unitId) = 0;
  virtual tresult getUnitByBus(int32_t type, int32_t dir, int32_t busIndex, int32_t channel, int32_t& unitId) = 0;
  virtual tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data) = 0;
};
class IMidiMapping : public FUnknown {
 public:
  virtual tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, int16_t ctrl, uint32_t& id) = 0;
};
class IInfoListener : public FUnknown {
 public:
  virtual tresult setChannelContextInfos(FUnknown* list) = 0;
};

}  // namespace Vst

// Interface identifiers, as written in the host's headers.
namespace Iids {
// Each identifier is built from four words by the Uid constructor. As an inline variable, it is a
// single object shared across every translation unit that includes this header.
inline const Uid FUnknown(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
inline const Uid IPluginBase(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
inline const Uid IPluginFactory(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
inline const Uid IPluginFactory2(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline const Uid IPluginFactory3(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
inline const Uid IComponent(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
inline const Uid IAudioProcessor(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
inline const Uid IProcessContextRequirements(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
inline const Uid IEditController(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
inline const Uid IEditController2(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
inline const Uid IConnectionPoint(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
inline const Uid IUnitInfo(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
inline const Uid IProgramListData(0x8683B01F, 0x7B354F70, 0xA2651DEC, 0x353AF4FF);
inline const Uid IMidiMapping(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
inline const Uid IInfoListener(0x0F194781, 0x8D984ADA, 0xBBA0C1EF, 0xC011D8D0);
inline const Uid IEditControllerHostEditing(0xC1271208, 0x70594098, 0xB9DD34B3, 0x6BB0195E);
inline const Uid IBStream(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
inline const Uid IComponentHandler(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
inline const Uid IComponentHandler3(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);
inline const Uid IContextMenu(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);
inline const Uid IContextMenuTarget(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);
inline const Uid IParameterChanges(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
inline const Uid IParamValueQueue(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
inline const Uid IPlugView(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
inline const Uid IPlugFrame(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
inline const Uid IRunLoop(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
inline const Uid IEventHandler(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
inline const Uid ITimerHandler(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
}  // namespace Iids

}  // namespace Steinberg
