// The VST3 binary interface as a Linux x86-64 plug-in sees it: basic types, result codes, interface
// identifiers, the interfaces (pure abstract classes whose slot order is the host's vtable order), the records
// they exchange and their constants. Declarations only; safe from any thread.
//
// Layout rules the host relies on: no virtual destructor and no data in an interface; natural alignment for
// every record; identifiers stored as four big-endian words; success is 0 and "false" is 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Steinberg {

using int8 = char;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using tresult = int32;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using FIDString = const char8*;
using TUID = char[16];
using UCoord = int32;

// Result codes of the non-COM platforms.
enum : tresult {
  // What queryInterface gives back when the object does not offer the asked-for interface; the
  // view's implementations also set the out-pointer to null before returning it.
  kNoInterface = -1,
  kResultOk = 0,
  // kResultTrue is the same 0 as kResultOk, so a test such as "!= kResultTrue" treats every error
  // code as false as well as kResultFalse.
  kResultTrue = kResultOk,
  kResultFalse = 1,
  // The view returns this for a null out-pointer, a null rectangle or a null parent window.
  kInvalidArgument = 2,
  kNotImplemented = 3,
  // The view's attached returns this when opening the window throws, after it has detached and
  // closed what it had set up.
  kInternalError = 4,
  kNotInitialized = 5,
  kOutOfMemory = 6,
};

// A 16-byte identifier built from four words, each stored most significant byte first.
struct InterfaceId {
  // Sixteen raw bytes with no terminator, the same size as a TUID, so it is compared with memcmp
  // against a TUID pointer.
  char bytes[16];
};

// Takes the byte of a word that starts at bit "shift": for 0x11223344, shift 24 gives 0x11 and
// shift 0 gives 0x44. Going through uint8 keeps the value within 0 to 255 before it is narrowed to
// char, which may be signed.
constexpr char IdByte(uint32 word, int shift) { return static_cast<char>(static_cast<uint8>((word >> shift) & 0xFFu)); }

// constexpr, so every interface's iid is fixed at compile time; the bytes come out as w1's four
// bytes, most significant first, then w2's, w3's and w4's.
constexpr InterfaceId MakeInterfaceId(uint32 w1, uint32 w2, uint32 w3, uint32 w4) {
  return InterfaceId{{IdByte(w1, 24), IdByte(w1, 16), IdByte(w1, 8), IdByte(w1, 0), IdByte(w2, 24), IdByte(w2, 16),
                      IdByte(w2, 8), IdByte(w2, 0), IdByte(w3, 24), IdByte(w3, 16), IdByte(w3, 8), IdByte(w3, 0),
                      IdByte(w4, 24), IdByte(w4, 16), IdByte(w4, 8), IdByte(w4, 0)}};
}

// Identifiers are compared as 16 raw bytes, never as text.
inline bool IdEquals(const void* tuid, const InterfaceId& id) {
  // A null identifier compares unequal instead of being read; a non-null one must have at least 16
  // readable bytes.
  return tuid && std::memcmp(tuid, id.bytes, sizeof id.bytes) == 0;
}

// Reference counting and interface lookup, which every interface below inherits as its first three
// vtable slots.
class FUnknown {
 public:
  // Each derived interface hides this iid with its own, so queryInterface has to test each base's
  // iid by name.
  static constexpr InterfaceId iid = MakeInterfaceId(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
  // On success the implementations here add a reference and store a pointer cast to the exact base
  // asked for, because each base of a class with several bases sits at its own address.
  virtual tresult queryInterface(const TUID iid, void** obj) = 0;
  virtual uint32 addRef() = 0;
  // Returns the count that is left; the view deletes itself at 0, so nothing may touch the object
  // after its last release.
  virtual uint32 release() = 0;
};

// IComponent and IEditController both derive from this, so a class that implements both gets one
// initialize and one terminate that fill both sets of slots.
class IPluginBase : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
  virtual tresult initialize(FUnknown* context) = 0;
  virtual tresult terminate() = 0;
};

// Byte stream a host hands over for state.
class IBStream : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
  // Seek positions are measured from the start, from the current position or from the end.
  enum IStreamSeekMode { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
  // The out-counts report how many bytes actually moved.
  virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult tell(int64* pos) = 0;
};

// ---- factory records ----

struct PFactoryInfo {
  // Single bits that are ORed into flags; bit 2 has no name here.
  enum FactoryFlags { kNoFlags = 0, kClassesDiscardable = 1 << 0, kLicenseCheck = 1 << 1,
                      kComponentNonDiscardable = 1 << 3, kUnicode = 1 << 4 };
  // Widths in bytes of the fixed text fields below.
  enum { kNameSize = 64, kURLSize = 256, kEmailSize = 128 };

  char8 vendor[kNameSize];
  char8 url[kURLSize];
  char8 email[kEmailSize];
  // At offset 448, which is 64 + 256 + 128, as the assertion at the end checks.
  int32 flags;

  // The record holds only plain fields, so zeroing its bytes gives empty texts and kNoFlags.
  PFactoryInfo() { std::memset(this, 0, sizeof *this); }
  PFactoryInfo(const char8* vendorText, const char8* urlText, const char8* emailText, int32 factoryFlags);
};

struct PClassInfo {
  // The largest int32, used as the cardinality of a class the host may create any number of times.
  enum ClassCardinality { kManyInstances = 0x7FFFFFFF };
  enum { kCategorySize = 32, kNameSize = 64 };

  // Sixteen raw bytes in the same form as InterfaceId, so IdEquals can compare them.
  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];
};

struct PClassInfo2 {
  enum { kCategorySize = 32, kNameSize = 64, kSubCategoriesSize = 128, kVendorSize = 64, kVersionSize = 64 };

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];
  // At offset 116, right after a prefix laid out exactly like PClassInfo (16 + 4 + 32 + 64 bytes).
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char8 vendor[kVendorSize];
  char8 version[kVersionSize];
  // At offset 376, which is 116 + 4 + 128 + 64 + 64.
  char8 sdkVersion[kVersionSize];

  PClassInfo2() { std::memset(this, 0, sizeof *this); }
  // Zeroes the record, then copies each text up to its field's width; a null text leaves its field empty.
  PClassInfo2(const TUID classId, int32 classCardinality, const char8* categoryText, const char8* nameText,
              int32 flags, const char8* subCategoriesText, const char8* vendorText, const char8* versionText,
              const char8* sdkVersionText);
};

struct PClassInfoW {
  enum { kCategorySize = 32, kNameSize = 64, kSubCategoriesSize = 128, kVendorSize = 64, kVersionSize = 64 };

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  // Sixty-four UTF-16 units take 128 bytes, so classFlags moves to 16 + 4 + 32 + 128 = 180.
  char16 name[kNameSize];
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char16 vendor[kVendorSize];
  char16 version[kVersionSize];
  // At offset 568, which is 180 + 4 + 128 + 128 + 128; the record ends 128 bytes later at 696.
  char16 sdkVersion[kVersionSize];

  PClassInfoW() { std::memset(this, 0, sizeof *this); }
  // The Unicode copy of an 8-bit record (category and sub-categories stay 8-bit).
  explicit PClassInfoW(const PClassInfo2& info);
};

// Bits for the classFlags field of the class records.
enum ComponentFlags { kDistributable = 1 << 0, kSimpleModeSupported = 1 << 1 };

// The host reads class descriptions by index from 0 up to countClasses() - 1, then creates a class
// by its identifier.
class IPluginFactory : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
  virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 countClasses() = 0;
  virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
  // Both identifiers point to 16 raw bytes.
  virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

// Each factory version only adds slots after its base's, so a caller that knows only the older
// slots still finds them at the same places.
class IPluginFactory2 : public IPluginFactory {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
  virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
  virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  virtual tresult setHostContext(FUnknown* context) = 0;
};

// ---- editor view ----

// A view's rectangle in physical pixels on Linux.
struct ViewRect {
  // A default rectangle is all zeros, so its width and height are 0.
  int32 left = 0, top = 0, right = 0, bottom = 0;
  ViewRect() = default;
  // Takes the four edges, not a width and height: the view builds ViewRect(0, 0, w, h), so an 800
  // by 600 editor is (0, 0, 800, 600).
  ViewRect(int32 l, int32 t, int32 r, int32 b) : left(l), top(t), right(r), bottom(b) {}
  // Right minus left: (100, 50, 900, 650) is 800 wide and 600 high.
  int32 getWidth() const { return right - left; }
  int32 getHeight() const { return bottom - top; }
};
// Four int32 with no padding.
static_assert(sizeof(ViewRect) == 16 && alignof(ViewRect) == 4, "ViewRect");

// createView's name for the main editor and the Linux parent type: an X11 window id handed over as a pointer.
constexpr const char* kEditorViewType = "editor";
// isPlatformTypeSupported compares with strcmp, so the host's text must match this exactly.
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// Declared early so that IPlugView::setFrame can name the type.
class IPlugFrame;

class IPlugView : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
  virtual tresult isPlatformTypeSupported(FIDString type) = 0;
  // On Linux, parent carries the X11 window id in the pointer's value.
  virtual tresult attached(void* parent, FIDString type) = 0;
  virtual tresult removed() = 0;
  virtual tresult onWheel(float distance) = 0;
  virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  // The view fills it with an origin of 0, 0, so only right and bottom carry the size.
  virtual tresult getSize(ViewRect* size) = 0;
  virtual tresult onSize(ViewRect* newSize) = 0;
  virtual tresult onFocus(TBool state) = 0;
  // The view may receive null here; it adds a reference to the new frame before it releases the
  // old one.
  virtual tresult setFrame(IPlugFrame* frame) = 0;
  virtual tresult canResize() = 0;
  // Both in and out: the view keeps left and top and rewrites right and bottom with the size it
  // accepts.
  virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};

// The host's side of a view.
class IPlugFrame : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
  // The host may call onSize from inside this call, so the view sets a flag around it to stop the
  // request from coming back.
  virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

namespace Linux {

using FileDescriptor = int;

// Called by the host's run loop, on its user-interface thread, when the registered descriptor is readable.
class IEventHandler : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
  // Handed the descriptor that became readable; the view ignores it, since each handler object is
  // registered for one descriptor.
  virtual void onFDIsSet(FileDescriptor fd) = 0;
};

// Called by the host's run loop, on its user-interface thread, every registered period.
class ITimerHandler : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
  // Takes no argument, so the view tells its two timers apart by giving each its own handler
  // object and member-function pointer.
  virtual void onTimer() = 0;
};

// The host's user-interface loop, reached through the view's frame.
class IRunLoop : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
  // Registrations are keyed by the handler pointer; the view records each kResultOk so that it
  // unregisters only what was registered.
  virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
  virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
  // A period in milliseconds; the view's FramePeriodMs never hands 0.
  virtual tresult registerTimer(ITimerHandler* handler, uint64 milliseconds) = 0;
  virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};

}  // namespace Linux

namespace Vst {

using ParamID = uint32;
using ParamValue = double;
using UnitID = int32;
using ProgramListID = int32;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using KnobMode = int32;
using SpeakerArrangement = uint64;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using TSamples = int64;
using CtrlNumber = int16;
using String128 = char16[128];

// Selects which buses getBusCount and getBusInfo talk about; kNumMediaTypes is a count, not a
// type.
enum MediaTypes { kAudio = 0, kEvent = 1, kNumMediaTypes = 2 };
enum BusDirections { kInput = 0, kOutput = 1 };
enum BusTypes { kMain = 0, kAux = 1 };
enum IoModes { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };
enum ProcessModes { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
// Tells which member of AudioBusBuffers' union holds the channel pointers: float for kSample32,
// double for kSample64.
enum SymbolicSampleSizes { kSample32 = 0, kSample64 = 1 };
enum KnobModes { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

// What getTailSamples returns for an effect whose output stops with its input.
constexpr uint32 kNoTail = 0;
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
// All 32 bits set.
constexpr ParamID kNoParamId = 0xFFFFFFFF;

namespace SpeakerArr {
// Arrangements are bit masks: kStereo has two bits set and kMono has one.
constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = 1u << 19;
constexpr SpeakerArrangement kStereo = 0x3;
}  // namespace SpeakerArr

// Separate bits, so several reasons travel in one restartComponent call.
enum RestartFlags {
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
  kParamTitlesChanged = 1 << 4,
  kMidiCCAssignmentChanged = 1 << 5,
};

// ---- records ----

struct BusInfo {
  enum BusFlags { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };
  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  // 128 UTF-16 units make 256 bytes, so the record is 4 + 4 + 4 + 256 + 4 + 4 = 276.
  String128 name;
  BusType busType;
  uint32 flags;
};

struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

// The double needs 8-byte alignment, so 4 padding bytes follow the three int32 and sampleRate sits
// at 16.
struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

// numChannels is followed by 4 padding bytes, silenceFlags sits at 8 and the union at 16.
struct AudioBusBuffers {
  int32 numChannels;
  uint64 silenceFlags;
  // Both members are pointers, so the union is 8 bytes; which one is valid follows the block's
  // symbolicSampleSize.
  union {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

// ProcessData holds only pointers to these, so their declarations are enough.
struct ProcessContext;
class IParameterChanges;
class IEventList;

// Five int32 fill 20 bytes and are padded to 24 before the first pointer; seven 8-byte pointers
// end the record at 80.
struct ProcessData {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

// Three 256-byte texts after the 4-byte id put stepCount at 772 and the double at 776; unitId and
// flags follow at 784 and 788, for 792 in all.
struct ParameterInfo {
  enum ParameterFlags {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    // Marks the parameter the host should treat as the program selector; kIsBypass below marks the
    // bypass switch.
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
  };
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  // 0 means a continuous value; n means n + 1 discrete values, so an on/off switch has a stepCount
  // of 1.
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

// The name ends at 4 + 4 + 256 = 264, where programListId sits.
struct UnitInfo {
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

// The name ends at 4 + 256 = 260, where programCount sits.
struct ProgramListInfo {
  ProgramListID id;
  String128 name;
  int32 programCount;
};

// ---- host-side interfaces the plug-in calls ----

class IComponentHandler : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
  // performEdit calls made between beginEdit and endEdit for the same id form one gesture for the
  // host's undo and automation.
  virtual tresult beginEdit(ParamID id) = 0;
  virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult endEdit(ParamID id) = 0;
  // Takes an OR of RestartFlags.
  virtual tresult restartComponent(int32 flags) = 0;
};

// One entry of a context menu: its name, the tag its target hears when it is chosen, and its flags.
struct IContextMenuItem {
  // kIsGroupStart includes kIsDisabled's bit and kIsGroupEnd includes kIsSeparator's, so a test
  // for kIsDisabled also matches group starts: 0x0A & 0x02 is nonzero.
  enum Flags {
    kIsSeparator = 1 << 0,
    kIsDisabled = 1 << 1,
    kIsChecked = 1 << 2,
    kIsGroupStart = (1 << 3) | kIsDisabled,
    kIsGroupEnd = (1 << 4) | kIsSeparator,
  };
  String128 name;
  // At offset 256, after the 256-byte name.
  int32 tag;
  int32 flags;
};

// Whoever adds an item to a context menu hears through this when the item is chosen (user-interface thread).
class IContextMenuTarget : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);
  virtual tresult executeMenuItem(int32 tag) = 0;
};

// A menu the host builds, filled with its own items for a parameter; user-interface thread only.
class IContextMenu : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);
  virtual int32 getItemCount() = 0;
  virtual tresult getItem(int32 index, IContextMenuItem& item, IContextMenuTarget** target) = 0;
  virtual tresult addItem(const IContextMenuItem& item, IContextMenuTarget* target) = 0;
  virtual tresult removeItem(const IContextMenuItem& item, IContextMenuTarget* target) = 0;
  // Shows the menu with its top-left corner at (x, y) in the view's pixels.
  virtual tresult popup(UCoord x, UCoord y) = 0;
};

// Optional host side of the component handler: its context menu for a parameter of an open view.
class IComponentHandler3 : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);
  // A new reference, or null when the host makes no menu.
  virtual IContextMenu* createContextMenu(IPlugView* view, const ParamID* paramID) = 0;
};

class IParamValueQueue : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
  virtual ParamID getParameterId() = 0;
  virtual int32 getPointCount() = 0;
  // Valid indices run from 0 to getPointCount() - 1.
  virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};

class IParameterChanges : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
  virtual int32 getParameterCount() = 0;
  // Each queue holds the points of one parameter that changed in the block.
  virtual IParamValueQueue* getParameterData(int32 index) = 0;
  virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;
};

class IAttributeList : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
  using AttrID = const char*;
  virtual tresult setInt(AttrID id, int64 value) = 0;
  virtual tresult getInt(AttrID id, int64& value) = 0;
  virtual tresult setFloat(AttrID id, double value) = 0;
  virtual tresult getFloat(AttrID id, double& value) = 0;
  virtual tresult setString(AttrID id, const TChar* string) = 0;
  // The size is in bytes, not characters: a String128 is 256 bytes.
  virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
  virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
  virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
};

// ---- plug-in-side interfaces ----

class IComponent : public IPluginBase {
 public:
  // Declares setState and getState with the same signatures as IEditController's; a class deriving
  // from both fills both pairs of slots with one override, as IPlugVST3 does.
  static constexpr InterfaceId iid = MakeInterfaceId(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
  virtual tresult getControllerClassId(TUID classId) = 0;
  virtual tresult setIoMode(IoMode mode) = 0;
  virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
  virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  virtual tresult setActive(TBool state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
};

// Derives straight from FUnknown, not from IPluginBase, so it adds no second initialize.
class IAudioProcessor : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
  virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                     int32 numOuts) = 0;
  virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 getLatencySamples() = 0;
  virtual tresult setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult setProcessing(TBool state) = 0;
  virtual tresult process(ProcessData& data) = 0;
  virtual uint32 getTailSamples() = 0;
};

class IProcessContextRequirements : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
  virtual uint32 getProcessContextRequirements() = 0;
};

class IEditController : public IPluginBase {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
  // Receives the bytes the component's getState wrote; for a single component they are the same
  // object's bytes.
  virtual tresult setComponentState(IBStream* state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
  virtual int32 getParameterCount() = 0;
  virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue getParamNormalized(ParamID id) = 0;
  virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
  // The view name is compared with kEditorViewType.
  virtual IPlugView* createView(FIDString name) = 0;
};

class IEditController2 : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
  virtual tresult setKnobMode(KnobMode mode) = 0;
  virtual tresult openHelp(TBool onlyCheck) = 0;
  virtual tresult openAboutBox(TBool onlyCheck) = 0;
};

class IUnitInfo : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
  virtual int32 getUnitCount() = 0;
  virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
  virtual int32 getProgramListCount() = 0;
  virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
  virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
  virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex, const char* attributeId,
                                 String128 attributeValue) = 0;
  virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
  virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                      String128 name) = 0;
  virtual UnitID getSelectedUnit() = 0;
  virtual tresult selectUnit(UnitID unitId) = 0;
  virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                               UnitID& unitId) = 0;
  virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};

class IMidiMapping : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
  virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                              ParamID& id) = 0;
};

// Asked for by hosts; a single component must not offer it (the host would connect the object to itself).
class IConnectionPoint : public FUnknown {
 public:
  // No methods are declared, because only its identifier is needed to recognise the request.
  static constexpr InterfaceId iid = MakeInterfaceId(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

namespace ChannelContext {
class IInfoListener : public FUnknown {
 public:
  static constexpr InterfaceId iid = MakeInterfaceId(0x0F194781, 0x8D984ADA, 0xBBA0C1EF, 0xC011D8D0);
  virtual tresult setChannelContextInfos(IAttributeList* list) = 0;
};
}  // namespace ChannelContext

// Layout checks against the host's record sizes and offsets.
static_assert(sizeof(BusInfo) == 276, "BusInfo");
// Three int32 with no padding.
static_assert(sizeof(RoutingInfo) == 12, "RoutingInfo");
// These assertions stop the build if a record's layout differs from the sizes and offsets worked
// out above.
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16, "ProcessSetup");
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, channelBuffers32) == 16, "AudioBusBuffers");
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24 &&
                  offsetof(ProcessData, processContext) == 72, "ProcessData");
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, stepCount) == 772 &&
                  offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, flags) == 788,
              "ParameterInfo");
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264, "UnitInfo");
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260, "ProgramListInfo");
static_assert(sizeof(IContextMenuItem) == 264 && offsetof(IContextMenuItem, tag) == 256 &&
                  offsetof(IContextMenuItem, flags) == 260, "IContextMenuItem");

}  // namespace Vst

// 64 + 256 + 128 bytes of text, then the 4-byte flags.
static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, flags) == 448, "PFactoryInfo");
// 16 + 4 + 32 + 64.
static_assert(sizeof(PClassInfo) == 116, "PClassInfo");
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116 &&
                  offsetof(PClassInfo2, sdkVersion) == 376, "PClassInfo2");
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, classFlags) == 180 &&
                  offsetof(PClassInfoW, sdkVersion) == 568, "PClassInfoW");

}  // namespace Steinberg
