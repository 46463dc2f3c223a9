// Basic AAX types: result codes and their names, four-character type identifiers, field indices, stem formats,
// property identifiers, MIDI node kinds and creation-procedure kinds. Constants only: safe from any thread.
#pragma once

#include <cstdint>

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;
using AAX_CFieldIndex = int32_t;
using AAX_CPropertyValue = int32_t;
using AAX_CProcPtrID = uint32_t;
using AAX_CParamID = const char*;

// Results: 0 is success, errors are negative.
enum AAX_EError : int32_t {
  AAX_SUCCESS = 0,
  AAX_ERROR_INVALID_PARAMETER_ID = -20001,
  AAX_ERROR_NULL_OBJECT = -20004,
  AAX_ERROR_INVALID_CHUNK_ID = -20007,
  AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008,
  AAX_ERROR_UNIMPLEMENTED = -20009,
  AAX_ERROR_INVALID_PARAMETER_INDEX = -20010,
  AAX_ERROR_NOT_INITIALIZED = -20011,
  AAX_ERROR_INVALID_FIELD_INDEX = -20028,
  AAX_ERROR_MALFORMED_CHUNK = -20029,
  AAX_ERROR_UNKNOWN_EXCEPTION = -20042,
  AAX_ERROR_NULL_ARGUMENT = -20044,
  AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW = -20046,
};

// The name of a result code ("AAX_ERROR_NULL_OBJECT"), or "<unknown result>" for a code without one.
const char* AAX_ResultName(AAX_Result result);

// Four characters packed into one 32-bit number, first character in the most significant byte.
constexpr AAX_CTypeID AAX_FourCC(char a, char b, char c, char d) {
  return (static_cast<AAX_CTypeID>(static_cast<unsigned char>(a)) << 24) |
         (static_cast<AAX_CTypeID>(static_cast<unsigned char>(b)) << 16) |
         (static_cast<AAX_CTypeID>(static_cast<unsigned char>(c)) << 8) |
         static_cast<AAX_CTypeID>(static_cast<unsigned char>(d));
}
constexpr AAX_CTypeID AAX_TypeIDNone = AAX_FourCC('n', 'o', 'n', 'e');

// Stem format: signed format index in the upper 16 bits, channel count in the lower 16.
constexpr int32_t AAX_StemFormat(int32_t index, int32_t channels) {
  return static_cast<int32_t>(static_cast<uint32_t>(index) << 16 | static_cast<uint32_t>(channels));
}
enum AAX_EStemFormat : int32_t {
  AAX_eStemFormat_Mono = AAX_StemFormat(0, 1),
  AAX_eStemFormat_Stereo = AAX_StemFormat(1, 2),
  AAX_eStemFormat_3Channel = AAX_StemFormat(2, 3),
  AAX_eStemFormat_4Channel = AAX_StemFormat(4, 4),
  AAX_eStemFormat_5Channel = AAX_StemFormat(5, 5),
  AAX_eStemFormat_6Channel = AAX_StemFormat(6, 6),
  AAX_eStemFormat_7Channel = AAX_StemFormat(11, 7),
  AAX_eStemFormat_8Channel = AAX_StemFormat(12, 8),
  AAX_eStemFormat_10Channel = AAX_StemFormat(13, 10),
  AAX_eStemFormat_12Channel = AAX_StemFormat(26, 12),
  AAX_eStemFormat_None = AAX_StemFormat(-100, 0),
};
static_assert(static_cast<uint32_t>(AAX_eStemFormat_None) == 0xFF9C0000u, "none is index -100, no channels");

// Component properties, by the host's numbering.
enum AAX_EProperty : uint32_t {
  AAX_eProperty_ManufacturerID = 11,
  AAX_eProperty_ProductID = 12,
  AAX_eProperty_PlugInID_Native = 13,
  AAX_eProperty_PlugInID_AudioSuite = 14,
  AAX_eProperty_InputStemFormat = 51,
  AAX_eProperty_OutputStemFormat = 52,
  AAX_eProperty_LatencyContribution = 56,
  AAX_eProperty_CanBypass = 60,
  AAX_eProperty_HybridOutputStemFormat = 90,
  AAX_eProperty_HybridInputStemFormat = 91,
  AAX_eProperty_SupportsSideChainInput = 116,
  AAX_eProperty_UsesClientGUI = 151,
  AAX_eProperty_SupportsSaveRestore = 300,
  AAX_eProperty_Constraint_MultiMonoSupport = 304,
  AAX_eProperty_UsesTransport = 306,
};

// Kinds of MIDI node a component can ask for.
enum AAX_EMIDINodeType : int32_t {
  AAX_eMIDINodeType_LocalInput = 0,
  AAX_eMIDINodeType_LocalOutput = 1,
  AAX_eMIDINodeType_Global = 2,
  AAX_eMIDINodeType_Transport = 3,
};

// Data-in port kinds.
enum AAX_EDataInPortType : int32_t { AAX_eDataInPortType_Unbuffered = 0, AAX_eDataInPortType_Buffered = 1 };

// Creation procedures an effect registers.
enum AAX_EProcPtrID : uint32_t {
  kAAX_ProcPtrID_Create_EffectParameters = 0,
  kAAX_ProcPtrID_Create_EffectGUI = 1,
};

// Effect categories (bits).
enum AAX_EPlugInCategory : uint32_t {
  AAX_ePlugInCategory_None = 0,
  AAX_ePlugInCategory_SoundField = 0x200,  // spatial and sound-field effects
};

// Where a parameter update comes from.
enum AAX_EUpdateSource : int32_t {
  AAX_eUpdateSource_Unspecified = 0,
  AAX_eUpdateSource_Parameter = 1,
  AAX_eUpdateSource_Chunk = 2,
};

// Event mask of the transport node.
constexpr uint32_t AAX_kTransportNodeMask = 0xffff;
