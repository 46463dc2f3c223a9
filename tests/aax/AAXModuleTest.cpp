// The AAX module as a host sees it: loaded with dlopen, registered through ACFRegisterPlugin with a recording
// host, instances made through the creation procedures it hands over and run through its render procedure.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "HostPixman.h"
#include "LoadedModule.h"
#include "PrivateXServer.h"
#include "RecordingHost.h"
// Xlib last: its macros (Bool, None, Status) would clash with the names above.
#include "XTestHost.h"
#include "XWindowProbe.h"

using aaxtest::LittleEndianDoubles;
using aaxtest::LoadedInstance;
using aaxtest::ModuleFile;
using aaxtest::RecordingHost;

namespace {

// Result codes the module returns; the traces below name -20004 AAX_ERROR_NULL_OBJECT.
constexpr int32_t kNullObject = -20004;
constexpr int32_t kUnknownException = -20042;

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when the needle appears as one contiguous run; an empty needle always counts as found.
bool Contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class AAXModule : public ::testing::Test {
 protected:
  // The module must be loaded, its registration entry resolved, and its startup must accept the
  // recording host's table before any test runs.
  void SetUp() override {
    ASSERT_NE(module.handle, nullptr) << dlerror();
    ASSERT_NE(module.registerPlugin, nullptr);
    ASSERT_EQ(module.startup(&host.table), 0);
  }
  // Runs even after a failed SetUp, hence the check that shutdown was resolved.
  void TearDown() override {
    if (module.shutdown) module.shutdown(&host.table);
  }
  // The definition pointer starts as the non-null value 1, so the EXPECT shows that the
  // registration routine itself writes null into it.
  int32_t Register() {
    void* definition = reinterpret_cast<void*>(1);
    const int32_t result = module.registerPlugin(&host.table, &definition);
    EXPECT_EQ(definition, nullptr);
    return result;
  }

  // Loads the module and holds its entry points; the recording host logs each call made on its
  // table as a text line in `calls`.
  ModuleFile module;
  RecordingHost host;
};

// The exact call log of a successful registration. Names like E1, C1 and P1 are handles the
// recording host hands out.
std::vector<std::string> ExpectedRegistration() {
  std::vector<std::string> calls = {
      "NewEffectDescriptor",
      "AddName Spanwright2",
      "AddPackageTitle Spanwright2",
      "AddName Spanwright2",
      "AddPackageTitle Spanwright2",
      "AddCategory 0x200",
      "NewComponentDescriptor",
      "AddPrivateData 6 4 0",
      "AddPrivateData 4 4 0",
      "AddPrivateData 5 4 0",
      "AddMIDINode 7 3 Transport 0xffff",
  };
  // Private data fields 8 through 22, 15 calls, between the MIDI node and the audio ports.
  for (int field = 8; field <= 22; ++field) calls.push_back("AddPrivateData " + std::to_string(field) + " 4 0");
  const std::vector<std::string> rest = {
      "AddAudioIn 0",
      "AddAudioOut 1",
      "AddAudioBufferLength 2",
      "AddClock 3",
      "AddPrivateData 24 4 0",
      "AddPrivateData 23 8 0",
      "AddDataInPort 25 8 1",
      "NewPropertyMap",
      "AddProperty 56 0x0",
      "AddProperty 51 0x10002",
      "AddProperty 52 0x10002",
      "AddProperty 60 0x1",
      "AddProperty 300 0x1",
      "AddProperty 306 0x1",
      "AddProperty 11 0x4f6d6272",  // "Ombr"
      "AddProperty 12 0x61757774",  // "auwt"
      "AddProperty 13 0x49454631",  // "IEF1"
      "AddProperty 14 0x49454131",  // "IEA1"
      "AddProcessProc C1 P1",
      "AddComponent E1 C1",
      "AddProcPtr 0",
      "AddProcPtr 1",
      "RegisterEffect com.Ombrelune.aax.Spanwright2 E1",
      "SetVendorName Ombr",
      "SetPackageVersionNumber 0x10005",
  };
  calls.insert(calls.end(), rest.begin(), rest.end());
  return calls;
}

// All six entry points must resolve, while the internal registration names, plain and mangled,
// must not be visible through dlsym.
TEST_F(AAXModule, ExportsOnlyTheEntryPoints) {
  EXPECT_NE(module.registerComponent, nullptr);
  EXPECT_NE(module.getClassFactory, nullptr);
  EXPECT_NE(module.canUnloadNow, nullptr);
  EXPECT_NE(module.startup, nullptr);
  EXPECT_NE(module.shutdown, nullptr);
  EXPECT_NE(module.getSDKVersion, nullptr);
  // Internal names stay inside the module.
  EXPECT_EQ(dlsym(module.handle, "DescribeEffects"), nullptr);
  EXPECT_EQ(dlsym(module.handle, "AAXRegisterPlugin"), nullptr);
  EXPECT_EQ(dlsym(module.handle, "_Z15DescribeEffectsP15AAX_ICollection"), nullptr);
  uint64_t version = 0;
  EXPECT_EQ(module.getSDKVersion(&version), 0);
  EXPECT_NE(version, 0u);
  // A null output pointer is refused with -20044.
  EXPECT_EQ(module.getSDKVersion(nullptr), -20044);
}

// Besides the exact log, a successful registration raises no assertion or trace, hands over two
// procedures and sets the render procedure.
TEST_F(AAXModule, RegistrationDescribesTheEffectInOrder) {
  EXPECT_EQ(Register(), 0);
  EXPECT_EQ(host.calls, ExpectedRegistration());
  EXPECT_TRUE(host.assertions.empty());
  EXPECT_TRUE(host.traces.empty());
  ASSERT_EQ(host.procs.size(), 2u);
  EXPECT_NE(host.procs[0], nullptr);
  EXPECT_NE(host.procs[1], nullptr);
  EXPECT_NE(host.renderProc, nullptr);
}

// Handles are numbered on across registrations, so only the log length and its first and last
// entries are compared.
TEST_F(AAXModule, RegistrationCanBeRepeated) {
  EXPECT_EQ(Register(), 0);
  const std::vector<std::string> first = host.calls;
  host.calls.clear();
  EXPECT_EQ(Register(), 0);
  // The host's handles are numbered on, so compare the operations only.
  ASSERT_EQ(host.calls.size(), first.size());
  EXPECT_EQ(host.calls[0], first[0]);
  EXPECT_EQ(host.calls.back(), first.back());
}

// The host hands out no effect descriptor, so registration stops after the first call and is
// reported through two traces, no assertion.
TEST_F(AAXModule, NoEffectDescriptorEndsRegistrationAtOnce) {
  host.noEffectDescriptor = true;
  EXPECT_EQ(Register(), kNullObject);
  EXPECT_EQ(host.calls, std::vector<std::string>{"NewEffectDescriptor"});
  EXPECT_TRUE(host.assertions.empty());
  // The refusal is raised by the registration routine as a result error.
  ASSERT_EQ(host.traces.size(), 2u);
  EXPECT_EQ(host.traces[0], "AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)");
  EXPECT_EQ(host.traces[1], "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)");
}

// After the refused RegisterEffect the log holds one assertion, then the vendor and version calls,
// and nothing more.
TEST_F(AAXModule, RefusedRegistrationIsReturnedWithVendorAndVersionStillSet) {
  host.failures["RegisterEffect"] = -20034;
  EXPECT_EQ(Register(), -20034);
  const int registerAt = host.IndexOf("RegisterEffect com.Ombrelune.aax.Spanwright2 E1");
  ASSERT_GE(registerAt, 0);
  EXPECT_EQ(host.calls[registerAt + 1], "Assert err == AAX_SUCCESS");
  EXPECT_EQ(host.calls[registerAt + 2], "SetVendorName Ombr");
  EXPECT_EQ(host.calls[registerAt + 3], "SetPackageVersionNumber 0x10005");
  EXPECT_EQ(host.calls.size(), static_cast<size_t>(registerAt + 4));
  ASSERT_EQ(host.assertions.size(), 1u);
  EXPECT_EQ(host.assertions[0].file, "IPlugAAX_Describe");
  EXPECT_EQ(host.assertions[0].flags, 1);
  ASSERT_EQ(host.traces.size(), 2u);
  EXPECT_EQ(host.traces[0], "AAX_CheckedResult - throwing <unknown result> (-20034)");
  EXPECT_EQ(host.traces[1], "AAXRegisterPlugin exception caught: <unknown result> (-20034)");
}

// Each op gets a fresh host so earlier failures do not carry over; a refusal of any of these
// leaves the result 0 and the log unchanged.
TEST_F(AAXModule, RefusedTitlesVendorAndVersionDoNotChangeTheResult) {
  for (const char* op : {"AddPackageTitle", "SetVendorName", "SetPackageVersionNumber"}) {
    RecordingHost failing;
    failing.failures[op] = -20001;
    void* definition = nullptr;
    EXPECT_EQ(module.registerPlugin(&failing.table, &definition), 0) << op;
    EXPECT_EQ(failing.calls, ExpectedRegistration()) << op;
    EXPECT_TRUE(failing.assertions.empty()) << op;
  }
}

// A refused name keeps RegisterEffect from running, and -20001 is returned. Both name and both
// title calls still happen, and each of the two assertions follows one of the later steps.
TEST_F(AAXModule, RefusedEffectNameIsReportedAndNothingIsRegistered) {
  host.failures["AddName"] = -20001;
  EXPECT_EQ(Register(), -20001);
  EXPECT_EQ(host.Count("RegisterEffect"), 0);
  // The component and both procedures are still described.
  const int componentAt = host.IndexOf("AddComponent E1 C1");
  ASSERT_GE(componentAt, 0);
  EXPECT_EQ(host.calls[componentAt + 1], "Assert err == AAX_SUCCESS");
  EXPECT_EQ(host.calls[componentAt + 2], "AddProcPtr 0");
  EXPECT_EQ(host.calls[componentAt + 3], "AddProcPtr 1");
  EXPECT_EQ(host.calls[componentAt + 4], "Assert err == AAX_SUCCESS");
  EXPECT_EQ(host.calls[componentAt + 5], "SetVendorName Ombr");
  EXPECT_EQ(host.calls[componentAt + 6], "SetPackageVersionNumber 0x10005");
  EXPECT_EQ(host.assertions.size(), 2u);
  EXPECT_EQ(host.Count("AddName"), 2);
  EXPECT_EQ(host.Count("AddPackageTitle"), 2);
}

// The codes are combined with bitwise OR: -20001 | -20004 is ~(20000 & 20003) = ~20000 = -20001.
// Both procedure pointers are still added and the vendor is set once.
TEST_F(AAXModule, SeveralRefusalsAreCombined) {
  host.failures["AddCategory"] = -20001;
  host.failures["AddProcPtr"] = -20004;
  EXPECT_EQ(Register(), -20001 | -20004);
  EXPECT_EQ(host.Count("RegisterEffect"), 0);
  EXPECT_EQ(host.Count("AddProcPtr"), 2);
  EXPECT_EQ(host.Count("SetVendorName"), 1);
}

// A refused step inside the component is thrown through the description: the registration routine catches it,
// traces it and returns its code; nothing after the step runs.
TEST_F(AAXModule, RefusedComponentStepIsThrownAndTraced) {
  struct Case {
    const char* failing;
    int32_t code;
    const char* text;
  };
  // Each case refuses one step inside the component with its code and the text the traces must
  // show for it.
  const Case cases[] = {
      {"AddAudioIn", -20001, "AAX_ERROR_INVALID_PARAMETER_ID (-20001)"},
      {"AddMIDINode", -20009, "AAX_ERROR_UNIMPLEMENTED (-20009)"},
      {"AddProperty", -20004, "AAX_ERROR_NULL_OBJECT (-20004)"},
      {"AddComponent", -20123, "<unknown result> (-20123)"},
  };
  // A fresh host per case; the refused op runs exactly once and no later step runs.
  for (const Case& c : cases) {
    RecordingHost failing;
    failing.failures[c.failing] = c.code;
    void* definition = nullptr;
    EXPECT_EQ(module.registerPlugin(&failing.table, &definition), c.code) << c.failing;
    ASSERT_EQ(failing.traces.size(), 2u) << c.failing;
    EXPECT_EQ(failing.traces[0], std::string("AAX_CheckedResult - throwing ") + c.text);
    EXPECT_EQ(failing.traces[1], std::string("AAXRegisterPlugin exception caught: ") + c.text);
    EXPECT_EQ(failing.Count(c.failing), 1) << c.failing;
    EXPECT_EQ(failing.Count("AddProcPtr"), 0) << c.failing;
    EXPECT_EQ(failing.Count("RegisterEffect"), 0) << c.failing;
    EXPECT_EQ(failing.Count("SetVendorName"), 0) << c.failing;
    EXPECT_TRUE(failing.assertions.empty()) << c.failing;
  }
}

TEST_F(AAXModule, MissingComponentDescriptorOrPropertyMapIsThrownAsNullObject) {
  // which 0 takes away the component descriptor, 1 the property map; the conditional picks which
  // flag to set.
  for (int which = 0; which < 2; ++which) {
    RecordingHost failing;
    (which == 0 ? failing.noComponentDescriptor : failing.noPropertyMap) = true;
    void* definition = nullptr;
    EXPECT_EQ(module.registerPlugin(&failing.table, &definition), kNullObject);
    ASSERT_EQ(failing.traces.size(), 2u);
    EXPECT_EQ(failing.traces[1], "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)");
    EXPECT_EQ(failing.Count("AddProperty"), 0);
    EXPECT_EQ(failing.Count("AddComponent"), 0);
  }
}

TEST_F(AAXModule, HostWithoutEntriesGetsNullObject) {
  // A zero-initialised table with no entries and a null table both give the null-object result.
  AAX_HostInterface empty{};
  void* definition = nullptr;
  EXPECT_EQ(module.registerPlugin(&empty, &definition), kNullObject);
  EXPECT_EQ(module.registerPlugin(nullptr, &definition), kNullObject);
}

TEST_F(AAXModule, OtherEntryPointsHandOutNothing) {
  // The output is preset to 1 so the EXPECTs show that each entry point writes null into it while
  // returning non-zero.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_NE(module.registerComponent(&host.table, 0, &out), 0);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void*>(1);
  EXPECT_NE(module.getClassFactory(&host.table, nullptr, nullptr, &out), 0);
  EXPECT_EQ(out, nullptr);
  // 0 here: no instance or editor is alive yet.
  EXPECT_EQ(module.canUnloadNow(&host.table), 0);
}

// An exception that carries no AAX result (here thrown by the host itself) becomes -20042.
TEST_F(AAXModule, ForeignExceptionsBecomeUnknownException) {
  // The hook throws from inside the host when that op is logged. A std::runtime_error's message is
  // traced; a thrown int is traced as "unknown"; nothing after the throwing step runs.
  host.onCall = [](const std::string& op) {
    if (op == "AddCategory") throw std::runtime_error("host gave up");
  };
  EXPECT_EQ(Register(), kUnknownException);
  EXPECT_EQ(host.traces, std::vector<std::string>{"AAXRegisterPlugin exception caught: host gave up"});
  EXPECT_EQ(host.Count("NewComponentDescriptor"), 0);
  EXPECT_EQ(host.Count("SetVendorName"), 0);

  RecordingHost other;
  other.onCall = [](const std::string& op) {
    if (op == "AddName") throw 42;
  };
  void* definition = nullptr;
  EXPECT_EQ(module.registerPlugin(&other.table, &definition), kUnknownException);
  EXPECT_EQ(other.traces, std::vector<std::string>{"AAXRegisterPlugin exception caught: unknown"});
}

// The editor's images and font travel inside the module under their upper-case quoted names.
TEST(AAXModuleFile, CarriesTheEditorResources) {
  // The module file at the build-time path, read as bytes.
  const std::vector<uint8_t> module = ReadFile(SPANWRIGHT_AAX_MODULE);
  ASSERT_FALSE(module.empty());
  const char* files[] = {"Background@2x.png", "corrMeter@2x.png", "widthMeter@2x.png", "widthKnob@2x.png",
                         "widthKnobBkg@2x.png", "Knob@2x.png", "trimKnob@2x.png", "limiterBtn@2x.png",
                         "Poppins-Medium.ttf"};
  const char* names[] = {"\"BACKGROUND@2X.PNG\"", "\"CORRMETER@2X.PNG\"", "\"WIDTHMETER@2X.PNG\"",
                         "\"WIDTHKNOB@2X.PNG\"", "\"WIDTHKNOBBKG@2X.PNG\"", "\"KNOB@2X.PNG\"",
                         "\"TRIMKNOB@2X.PNG\"", "\"LIMITERBTN@2X.PNG\"", "\"POPPINS-MEDIUM.TTF\""};
  // files and names are parallel arrays of 9 entries; each quoted upper-case name and each file's
  // full contents must appear in the module.
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(Contains(module, std::vector<uint8_t>(names[i], names[i] + std::strlen(names[i])))) << names[i];
    const std::vector<uint8_t> bytes = ReadFile(std::string(SPANWRIGHT_RESOURCES_DIR "/") + files[i]);
    ASSERT_FALSE(bytes.empty()) << files[i];
    EXPECT_TRUE(Contains(module, bytes)) << files[i];
  }
}

// --- Instances -------------------------------------------------------------------------------------------------

class AAXInstance : public AAXModule {
 protected:
  // Registers first, so the host holds the procedures and the render procedure that LoadedInstance
  // uses.
  void SetUp() override {
    AAXModule::SetUp();
    ASSERT_EQ(Register(), 0);
  }
};

// Eight parameters: Master Bypass at index 0, then "1" to "7" in order. Index 8, IDs "8", "0" and
// "01" are refused, and a 4-byte buffer too short for "Bypass" gives -20046.
TEST_F(AAXInstance, RegistersMasterBypassThenTheSevenByNumber) {
  LoadedInstance instance(host, 44100.0);
  ASSERT_NE(instance.params, nullptr);
  int32_t count = -1;
  ASSERT_EQ(instance.Initialize(), 0);
  ASSERT_EQ(instance.params->GetNumberOfParameters(&count), 0);
  ASSERT_EQ(count, 8);
  const char* ids[] = {"MasterBypassID", "1", "2", "3", "4", "5", "6", "7"};
  const char* names[] = {"Master Bypass", "Width", "Correlation Limiter", "Bypass", "Speed",
                         "Frequency", "BassMono", "GainTrim"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(instance.ParamID(i), ids[i]);
    char name[64] = {};
    EXPECT_EQ(instance.params->GetParameterName(ids[i], name, sizeof name), 0);
    EXPECT_STREQ(name, names[i]);
  }
  char bypass[64] = {};
  EXPECT_EQ(instance.params->GetMasterBypassParameter(bypass, sizeof bypass), 0);
  EXPECT_STREQ(bypass, "MasterBypassID");
  char id[64];
  EXPECT_NE(instance.params->GetParameterIDFromIndex(8, id, sizeof id), 0);
  EXPECT_NE(instance.params->GetParameterName("8", id, sizeof id), 0);
  EXPECT_NE(instance.params->GetParameterName("0", id, sizeof id), 0);
  EXPECT_NE(instance.params->GetParameterName("01", id, sizeof id), 0);
  char tiny[4];
  EXPECT_EQ(instance.params->GetParameterName("3", tiny, sizeof tiny), -20046);

  char text[64] = {};
  EXPECT_EQ(instance.params->GetParameterValueString("1", 0.5, text, sizeof text), 0);
  // Normalized 0.5 of width reads "100", matching 100 as the default width in the state chunk
  // below.
  EXPECT_STREQ(text, "100");
  EXPECT_EQ(instance.params->GetParameterValueString("3", 1.0, text, sizeof text), 0);
  EXPECT_STREQ(text, "Bypassed");
  int32_t steps = 0;
  EXPECT_EQ(instance.params->GetParameterNumberOfSteps("2", &steps), 0);
  EXPECT_EQ(steps, 2);
}

TEST_F(AAXInstance, InitialisationTakesTheHostRateAndReportsTheLatency) {
  struct Case {
    double rate;
    int32_t latency;
  };
  // Latency scales with the rate: 500 frames at 44.1 kHz, 1000 at 96 kHz, 2000 at 192 kHz, each
  // reported once.
  for (const Case& c : {Case{44100.0, 500}, Case{96000.0, 1000}, Case{192000.0, 2000}}) {
    LoadedInstance instance(host, c.rate);
    ASSERT_EQ(instance.Initialize(), 0);
    EXPECT_EQ(instance.controller.latencies, std::vector<int32_t>{c.latency}) << c.rate;
  }
}

TEST_F(AAXInstance, StateChunkIsTheSerialisedParameters) {
  LoadedInstance instance(host, 44100.0);
  ASSERT_EQ(instance.Initialize(), 0);
  int32_t nChunks = 0;
  ASSERT_EQ(instance.params->GetNumberOfChunks(&nChunks), 0);
  ASSERT_EQ(nChunks, 1);
  AAX_CTypeID chunkID = 0;
  ASSERT_EQ(instance.params->GetChunkIDFromIndex(0, &chunkID), 0);
  uint32_t size = 0;
  ASSERT_EQ(instance.params->GetChunkSize(chunkID, &size), 0);
  // 56 bytes: seven little-endian doubles, one per numbered parameter.
  ASSERT_EQ(size, 56u);
  std::vector<uint8_t> data(size);
  AAX_SPlugInChunk chunk{0, 0, size, data.data()};
  ASSERT_EQ(instance.params->GetChunk(chunkID, &chunk), 0);
  EXPECT_EQ(chunk.fSize, 56u);
  EXPECT_EQ(data, LittleEndianDoubles({100, 0, 0, 0.5, 90, 0, 0}));

  // Too small a buffer is refused.
  AAX_SPlugInChunk small{0, 0, 55, data.data()};
  EXPECT_NE(instance.params->GetChunk(chunkID, &small), 0);

  // Restoring another state: the values follow; a short chunk changes nothing.
  std::vector<uint8_t> other = LittleEndianDoubles({50, 1, 0, 0.25, 200, 1, -2.5});
  AAX_SPlugInChunk restore{chunkID, 1, static_cast<uint32_t>(other.size()), other.data()};
  ASSERT_EQ(instance.params->SetChunk(chunkID, &restore), 0);
  double value = 0;
  ASSERT_EQ(instance.params->GetParameterNormalizedValue("1", &value), 0);
  EXPECT_DOUBLE_EQ(value, 0.25);
  // 40 bytes holds only five doubles; it is refused, and GetChunk still returns the restored
  // state.
  AAX_SPlugInChunk shortChunk{chunkID, 1, 40, other.data()};
  EXPECT_NE(instance.params->SetChunk(chunkID, &shortChunk), 0);
  ASSERT_EQ(instance.params->GetChunk(chunkID, &chunk), 0);
  EXPECT_EQ(data, other);
  EXPECT_NE(instance.params->GetChunkSize(chunkID + 1, &size), 0);
}

// Mono input passes the effect unchanged apart from the look-ahead delay (500 samples at 44.1 kHz).
TEST_F(AAXInstance, RenderStartsAfreshWheneverTheBlockGrows) {
  // block(n) renders n frames of 0.25 on both channels. The checks look only at the last call's
  // output.
  LoadedInstance instance(host, 44100.0);
  ASSERT_EQ(instance.Initialize(), 0);
  std::vector<float> outL, outR;
  auto block = [&](int n) {
    std::vector<float> inL(n, 0.25f), inR(n, 0.25f);
    instance.Render(inL, inR, outL, outR);
  };
  auto allZero = [&] {
    for (size_t i = 0; i < outL.size(); ++i)
      if (outL[i] != 0.0f || outR[i] != 0.0f) return false;
    return true;
  };
  auto allNonZero = [&] {
    for (size_t i = 0; i < outL.size(); ++i)
      if (outL[i] == 0.0f || outR[i] == 0.0f) return false;
    return true;
  };

  // The last block covers frames 576–639, all past the 500-frame delay.
  for (int i = 0; i < 10; ++i) block(64);  // 640 samples: the delayed signal has arrived
  EXPECT_TRUE(allNonZero());
  block(32);  // shorter: no new start
  EXPECT_TRUE(allNonZero());
  block(64);  // as long as before: no new start
  EXPECT_TRUE(allNonZero());
  block(128);  // longer than any before: the delay line starts empty again
  EXPECT_TRUE(allZero());
  block(128);
  block(128);
  // Frames 384–511 since the new start; 500–511 are past the delay, so not all are zero.
  block(128);  // 512 samples since the new start
  EXPECT_FALSE(allZero());
  block(6000);  // longer than the framework's scratch: processed in parts, after a new start
  // After the new start the first 500 frames are zero and every later one is not.
  for (int i = 0; i < 500; ++i) ASSERT_EQ(outL[i], 0.0f) << i;
  for (int i = 500; i < 6000; ++i) ASSERT_NE(outL[i], 0.0f) << i;
}

// Width 0 makes left and right equal, checked on the last of four 256-frame blocks. An unknown ID
// "9" is refused with -20001.
TEST_F(AAXInstance, HostUpdatesReachTheProcessing) {
  LoadedInstance instance(host, 44100.0);
  ASSERT_EQ(instance.Initialize(), 0);
  // Width 0 %: both outputs carry the mid signal.
  ASSERT_EQ(instance.params->UpdateParameterNormalizedValue("1", 0.0, AAX_eUpdateSource_Parameter), 0);
  double value = 1;
  ASSERT_EQ(instance.params->GetParameterNormalizedValue("1", &value), 0);
  EXPECT_EQ(value, 0.0);
  std::vector<float> outL, outR;
  for (int b = 0; b < 4; ++b) {
    std::vector<float> inL(256), inR(256);
    for (int i = 0; i < 256; ++i) {
      inL[i] = 0.5f * std::sin(0.05f * (b * 256 + i));
      inR[i] = 0.3f * std::sin(0.11f * (b * 256 + i));
    }
    instance.Render(inL, inR, outL, outR);
  }
  for (int i = 0; i < 256; ++i) ASSERT_FLOAT_EQ(outL[i], outR[i]) << i;
  EXPECT_EQ(instance.params->UpdateParameterNormalizedValue("9", 0.0, AAX_eUpdateSource_Parameter), -20001);
  EXPECT_EQ(instance.params->TimerWakeup(), 0);
}

// A ramp through the bypass: the first 500 frames are zero, then each output frame equals the
// input 500 frames earlier.
TEST_F(AAXInstance, MasterBypassDelaysTheInputByTheLatency) {
  LoadedInstance instance(host, 44100.0);
  ASSERT_EQ(instance.Initialize(), 0);
  ASSERT_EQ(instance.params->UpdateParameterNormalizedValue("MasterBypassID", 1.0, AAX_eUpdateSource_Parameter), 0);
  double value = 0;
  ASSERT_EQ(instance.params->GetParameterNormalizedValue("MasterBypassID", &value), 0);
  EXPECT_EQ(value, 1.0);
  std::vector<float> inL(1024), inR(1024), outL, outR;
  for (int i = 0; i < 1024; ++i) {
    inL[i] = 0.001f * (i + 1);
    inR[i] = -0.002f * (i + 1);
  }
  instance.Render(inL, inR, outL, outR);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(outL[i], 0.0f) << i;
  for (int i = 500; i < 1024; ++i) {
    ASSERT_EQ(outL[i], inL[i - 500]) << i;
    ASSERT_EQ(outR[i], inR[i - 500]) << i;
  }
}

// The instance is declared first, so the GUI is destroyed first. While both live, canUnloadNow
// reports 1; after both are gone, 0 again.
TEST_F(AAXInstance, LiveObjectsKeepTheModuleLoaded) {
  EXPECT_EQ(module.canUnloadNow(&host.table), 0);
  {
    LoadedInstance instance(host, 44100.0);
    auto createGUI = reinterpret_cast<AAX_CreateEffectGUIProc>(host.procs.at(1));
    std::unique_ptr<AAX_IEffectGUI> gui(createGUI());
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(module.canUnloadNow(&host.table), 1);
    ASSERT_EQ(gui->Initialize(instance.params.get()), 0);
    int32_t width = 0, height = 0;
    ASSERT_EQ(gui->GetViewSize(&width, &height), 0);
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 290);
    EXPECT_EQ(gui->Uninitialize(), 0);
  }
  EXPECT_EQ(module.canUnloadNow(&host.table), 0);
}

// ---- the editor in the host's view container, on a private X server ----

class AAXEditor : public AAXInstance {
 protected:
  // The correlation meter's strip in the editor: (35.5, 200) to (264.5, 209).
  static constexpr int kCorrLeft = 36, kCorrRight = 264, kCorrRow = 204;

  // Skipped without a private X server; otherwise a parent window stands in for the host's view
  // container.
  void SetUp() override {
    AAXInstance::SetUp();
    if (server.Name().empty()) GTEST_SKIP() << testsupport::PrivateXServer::Unavailable();
    ASSERT_TRUE(testsupport::OpenParentWindow(server.Name(), display, parent));
  }
  void TearDown() override {
    // The display is closed before the base TearDown shuts the module down.
    if (display) XCloseDisplay(display);
    AAXInstance::TearDown();
  }
  // The X window ID passed as a pointer, the form in which the container reaches SetViewContainer.
  void* Container() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(parent)); }
  std::vector<Window> Children() { return testsupport::ChildWindows(display, parent); }
  // Creates an editor through the second procedure and initializes it on the instance's
  // parameters. The result may be null, so callers check it.
  std::unique_ptr<AAX_IEffectGUI> NewGUI(LoadedInstance& instance) {
    auto create = reinterpret_cast<AAX_CreateEffectGUIProc>(host.procs.at(1));
    std::unique_ptr<AAX_IEffectGUI> gui(create());
    EXPECT_NE(gui, nullptr);
    if (gui) {
      EXPECT_EQ(gui->Initialize(instance.params.get()), 0);
    }
    return gui;
  }
  // Half a second of a sine, the right channel the left times sign (+1 correlated, -1 opposed).
  static void RenderSine(LoadedInstance& instance, float sign) {
    // 50 blocks of 441 frames: 22050 frames, half a second at 44.1 kHz.
    std::vector<float> inL(441), inR(441), outL, outR;
    for (int b = 0; b < 50; ++b) {
      for (int i = 0; i < 441; ++i) {
        inL[i] = 0.5f * std::sin(0.03f * static_cast<float>(b * 441 + i));
        inR[i] = sign * inL[i];
      }
      instance.Render(inL, inR, outL, outR);
    }
  }

  testsupport::PrivateXServer server;
  Display* display = nullptr;
  Window parent = 0;
};

TEST_F(AAXEditor, TheContainerGetsTheEditorAndTheWakeupsDriveIt) {
  LoadedInstance instance(host, 44100.0);
  ASSERT_EQ(instance.Initialize(), 0);
  std::unique_ptr<AAX_IEffectGUI> gui = NewGUI(instance);
  ASSERT_NE(gui, nullptr);
  ASSERT_EQ(gui->SetViewContainer(Container()), 0);
  std::vector<Window> kids = Children();
  ASSERT_EQ(kids.size(), 1u);
  const Window child = kids[0];
  EXPECT_TRUE(testsupport::WindowSizeIs(display, child, 600, 290));
  int32_t width = 0, height = 0;
  ASSERT_EQ(gui->GetViewSize(&width, &height), 0);
  EXPECT_EQ(width, 600);
  EXPECT_EQ(height, 290);

  // The effect's wakeup hands the meters over, the editor's wakeup shows them.
  auto pill = [&] { return testsupport::LightCentre(display, child, kCorrLeft, kCorrRight, kCorrRow); };
  RenderSine(instance, +1.f);
  ASSERT_EQ(instance.params->TimerWakeup(), 0);
  ASSERT_EQ(gui->TimerWakeup(), 0);
  ASSERT_TRUE(testsupport::Eventually([&] { return pill() > 240; })) << pill();
  RenderSine(instance, -1.f);
  ASSERT_EQ(gui->TimerWakeup(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_GT(pill(), 240) << "drawing alone does not move the meter";
  ASSERT_EQ(instance.params->TimerWakeup(), 0);
  ASSERT_EQ(gui->TimerWakeup(), 0);
  ASSERT_TRUE(testsupport::Eventually([&] { return pill() >= 0 && pill() < 120; })) << pill();

  // Taken back: no window; offered again: the editor returns.
  ASSERT_EQ(gui->SetViewContainer(nullptr), 0);
  EXPECT_TRUE(testsupport::Eventually([&] { return Children().empty(); }));
  EXPECT_EQ(gui->TimerWakeup(), 0);
  ASSERT_EQ(gui->SetViewContainer(Container()), 0);
  EXPECT_EQ(Children().size(), 1u);
  // Uninitialize takes the container back too.
  ASSERT_EQ(gui->Uninitialize(), 0);
  EXPECT_TRUE(testsupport::Eventually([&] { return Children().empty(); }));
}

// Two editor objects on one instance open one child window. Closing the second does not touch the
// first's window; destroying the first without Uninitialize removes it.
TEST_F(AAXEditor, OneEditorPerInstanceAndNoneLeftBehind) {
  LoadedInstance instance(host, 44100.0);
  ASSERT_EQ(instance.Initialize(), 0);
  std::unique_ptr<AAX_IEffectGUI> first = NewGUI(instance);
  std::unique_ptr<AAX_IEffectGUI> second = NewGUI(instance);
  ASSERT_EQ(first->SetViewContainer(Container()), 0);
  ASSERT_EQ(second->SetViewContainer(Container()), 0);
  EXPECT_EQ(Children().size(), 1u) << "the second container stays empty";
  // The second object taking its container back leaves the first one's editor alone.
  ASSERT_EQ(second->SetViewContainer(nullptr), 0);
  EXPECT_EQ(Children().size(), 1u);
  EXPECT_EQ(second->Uninitialize(), 0);
  second.reset();
  EXPECT_EQ(Children().size(), 1u);
  // A host that deletes the editor object without taking the container back.
  first.reset();
  EXPECT_TRUE(testsupport::Eventually([&] { return Children().empty(); }));
  // A container that is no window: nothing opens, nothing breaks.
  std::unique_ptr<AAX_IEffectGUI> third = NewGUI(instance);
  // An ID that is no window: every call still returns 0.
  EXPECT_EQ(third->SetViewContainer(reinterpret_cast<void*>(uintptr_t{0x7fffff})), 0);
  EXPECT_EQ(third->TimerWakeup(), 0);
  EXPECT_EQ(third->Uninitialize(), 0);
}

// The host destroys the container window, taking the editor's window with it, before it takes the container
// back, or while wakeups keep drawing. Xlib's default handler would end the host at the editor's first failed
// request; played out in a child process, the host lives on and the editor closes cleanly.
TEST_F(AAXEditor, ContainerDestroyedUnderTheEditorLeavesTheHostRunning) {
  // EXPECT_EXIT runs the body in a child process, which must exit with 0. Exit codes 2–6 identify
  // the step that failed, and std::_Exit ends the child without destructors, so the code is
  // exactly the step's.
  for (const bool wakeupsAfter : {false, true}) {
    SCOPED_TRACE(wakeupsAfter ? "wakeups after the container went" : "taken back at once");
    EXPECT_EXIT(
        {
          Display* hostDisplay = nullptr;
          Window container = 0;
          if (!testsupport::OpenParentWindow(server.Name(), hostDisplay, container, 900, 500)) std::_Exit(2);
          LoadedInstance instance(host, 44100.0);
          if (instance.Initialize() != 0) std::_Exit(3);
          std::unique_ptr<AAX_IEffectGUI> gui = NewGUI(instance);
          if (gui->SetViewContainer(reinterpret_cast<void*>(static_cast<uintptr_t>(container))) != 0) std::_Exit(4);
          for (int i = 0; i < 3; ++i) gui->TimerWakeup();
          XDestroyWindow(hostDisplay, container);
          XSync(hostDisplay, False);
          for (int i = 0; wakeupsAfter && i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            instance.params->TimerWakeup();
            gui->TimerWakeup();
          }
          if (gui->SetViewContainer(nullptr) != 0) std::_Exit(5);
          if (gui->Uninitialize() != 0) std::_Exit(6);
          XCloseDisplay(hostDisplay);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// Dragging the editor's corner scales it up to its largest scale; the host is asked to resize the container.
TEST_F(AAXEditor, CornerResizeAsksTheHostToResizeTheContainer) {
  // A drag to twice the 600×290 size gives 900×435, one and a half times, the largest scale. The
  // editor asks for the resize during a wakeup, so each poll calls TimerWakeup.
  LoadedInstance instance(host, 44100.0);
  ASSERT_EQ(instance.Initialize(), 0);
  std::unique_ptr<AAX_IEffectGUI> gui = NewGUI(instance);
  ASSERT_EQ(gui->SetViewContainer(Container()), 0);
  const Window child = Children().at(0);
  EXPECT_TRUE(instance.controller.viewSizes.empty());
  testsupport::SendLeftDrag(display, child, 590, 280, 1180, 560);
  ASSERT_TRUE(testsupport::Eventually([&] {
    gui->TimerWakeup();
    return !instance.controller.viewSizes.empty();
  }));
  EXPECT_EQ(instance.controller.viewSizes.back(), std::make_pair(int32_t{900}, int32_t{435}));
  int32_t width = 0, height = 0;
  ASSERT_EQ(gui->GetViewSize(&width, &height), 0);
  EXPECT_EQ(width, 900);
  EXPECT_EQ(height, 435);
  EXPECT_TRUE(testsupport::Eventually([&] { return testsupport::WindowSizeIs(display, child, 900, 435); }));
  ASSERT_EQ(gui->Uninitialize(), 0);
}

}  // namespace
