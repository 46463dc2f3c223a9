// What crosses between an AAX host and the loaded module: a state chunk whatever size the host claims for it,
// a host that throws from its own entries, and the value texts the host shows. One thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostPixman.h"
#include "LoadedModule.h"

using aaxtest::kHostPixmanVersion;
using aaxtest::LittleEndianDoubles;
using aaxtest::LoadedInstance;
using aaxtest::LoadedModule;

namespace {

constexpr int32_t kMalformedChunk = -20029;
constexpr int32_t kNullArgument = -20044;
constexpr int32_t kInvalidChunkId = -20007;
constexpr int32_t kUnknownException = -20042;
constexpr AAX_CTypeID kStateChunkId = AAX_FourCC('I', 'P', 's', 't');

class AAXHostBoundary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(kHostPixmanVersion, 0);
    ASSERT_TRUE(module.Ready()) << dlerror();
  }
  std::vector<uint8_t> State(AAX_IEffectParameters& params) {
    std::vector<uint8_t> bytes(56);
    AAX_SPlugInChunk chunk{0, 0, 56, bytes.data()};
    EXPECT_EQ(params.GetChunk(kStateChunkId, &chunk), 0);
    return bytes;
  }
  LoadedModule module;
};

// The host may claim any size up to 4 GiB for a chunk; the state is its first 56 bytes and nothing beyond them
// is read. The buffer here holds exactly those 56 bytes.
TEST_F(AAXHostBoundary, AChunkOfAnyClaimedSizeGivesItsFirst56Bytes) {
  LoadedInstance instance(module.host, 48000.0);
  ASSERT_EQ(instance.Initialize(), 0);
  const std::vector<uint8_t> a = LittleEndianDoubles({50, 1, 0, 0.25, 200, 1, -2.5});
  const std::vector<uint8_t> b = LittleEndianDoubles({150, 0, 1, 0.75, 40, 0, 3.5});
  const uint32_t claimed[] = {56u, 57u, 64u, 1u << 20, 0x7FFFFFFFu, 0x80000000u, 0x80000038u, 0xFFFFFFFFu};
  bool useA = true;
  for (uint32_t size : claimed) {
    SCOPED_TRACE(testing::Message() << "claimed size " << size);
    std::vector<uint8_t> data = useA ? a : b;  // exactly 56 bytes on the heap
    AAX_SPlugInChunk chunk{kStateChunkId, 1, size, data.data()};
    AAX_Result result = -1;
    EXPECT_NO_THROW(result = instance.params->SetChunk(kStateChunkId, &chunk));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(State(*instance.params), data);
    useA = !useA;
  }
}

TEST_F(AAXHostBoundary, ShortMissingOrForeignChunksChangeNothing) {
  LoadedInstance instance(module.host, 48000.0);
  ASSERT_EQ(instance.Initialize(), 0);
  const std::vector<uint8_t> before = State(*instance.params);
  std::vector<uint8_t> data = LittleEndianDoubles({50, 1, 0, 0.25, 200, 1, -2.5});
  struct Case {
    AAX_CTypeID id;
    uint32_t size;
    uint8_t* bytes;
    int32_t result;
  } cases[] = {
      {kStateChunkId, 0, data.data(), kMalformedChunk}, {kStateChunkId, 1, data.data(), kMalformedChunk},
      {kStateChunkId, 55, data.data(), kMalformedChunk}, {kStateChunkId, 0, nullptr, kMalformedChunk},
      {kStateChunkId, 56, nullptr, kNullArgument},       {kStateChunkId, 0xFFFFFFFFu, nullptr, kNullArgument},
      {kStateChunkId + 1, 56, data.data(), kInvalidChunkId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << (c.bytes ? "" : ", no data"));
    AAX_SPlugInChunk chunk{c.id, 1, c.size, c.bytes};
    AAX_Result result = 0;
    EXPECT_NO_THROW(result = instance.params->SetChunk(c.id, &chunk));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(State(*instance.params), before);
  }
  EXPECT_EQ(instance.params->SetChunk(kStateChunkId, nullptr), kNullArgument);
}

// A host whose own entries throw (here: asked for the sample rate, or told the latency) gets a result from the
// entry it called; the exception stays on the module's side of the boundary and is traced.
TEST_F(AAXHostBoundary, AnExceptionFromTheHostComesBackAsAResult) {
  {
    LoadedInstance instance(module.host, 48000.0);
    instance.controller.controller.GetSampleRate = [](void*, double*) -> int32_t {
      throw std::runtime_error("no rate today");
    };
    AAX_Result result = 0;
    EXPECT_NO_THROW(result = instance.Initialize());
    EXPECT_EQ(result, kUnknownException);
    EXPECT_EQ(instance.fieldsResult, 0);
    ASSERT_FALSE(module.host.traces.empty());
    EXPECT_EQ(module.host.traces.back(), "Initialize exception caught: no rate today");
  }
  {
    LoadedInstance instance(module.host, 48000.0);
    instance.controller.controller.SetSignalLatency = [](void*, int32_t) -> int32_t { throw 7; };
    AAX_Result result = 0;
    EXPECT_NO_THROW(result = instance.Initialize());
    EXPECT_EQ(result, kUnknownException);
    EXPECT_EQ(instance.fieldsResult, 0);
    EXPECT_EQ(module.host.traces.back(), "Initialize exception caught: unknown");
  }
}

// Host positions, shown as the host shows them (without the unit): halves away from zero, at every precision.
TEST_F(AAXHostBoundary, ValueTextsRoundHalvesAwayFromZero) {
  LoadedInstance instance(module.host, 48000.0);
  ASSERT_EQ(instance.Initialize(), 0);
  struct Case {
    const char* id;
    double normalized;
    const char* text;
  } cases[] = {
      {"1", 0.0025, "1"},   {"1", 0.0125, "3"},   {"1", 0.5025, "101"},  {"1", 0.5075, "102"},
      {"1", 0.9975, "200"}, {"7", 0.525, "0.3"},  {"7", 0.475, "-0.3"},  {"7", 0.535, "0.4"},
      {"7", 0.495, "-0.1"}, {"7", 0.496, "0.0"},  {"4", 0.125, "0.13"},  {"4", 0.145, "0.15"},
      {"5", std::log10(94.5 / 30.0), "95"},       {"5", std::log10(150.5 / 30.0), "151"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parameter " << c.id << " at " << c.normalized);
    char text[64] = {};
    ASSERT_EQ(instance.params->GetParameterValueString(c.id, c.normalized, text, sizeof text), 0);
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
