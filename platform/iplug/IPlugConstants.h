// Framework-wide enumerations and limits shared by the parameter, state, processing and editor layers.
// Plain constants: safe from any thread.
#pragma once

namespace iplug {

using sample = double;  // the framework's block interface is double precision

// Where a parameter change comes from; hooks receive it so they can tell host traffic from editor edits.
enum EParamSource { kReset = 0, kHost = 1, kPresetRecall = 2, kUI = 3, kDelegate = 4, kRecompile = 5, kUnknown = 6 };

enum ERoute { kInput = 0, kOutput = 1 };

// Plug-in type as the configuration gives it: 0 effect, 1 instrument, 2 MIDI effect.
enum EIPlugPluginType { kEffect = 0, kInstrument = 1, kMIDIEffect = 2 };

constexpr int kNoParameter = -1;
constexpr int kNoTag = -1;
constexpr int kTimerPeriodMs = 20;          // the framework timer that ends in OnIdle
constexpr int kMaxPresetNameLen = 256;
constexpr int kDefaultScratchFrames = 512;  // double scratch before a set-up announces the block size

}  // namespace iplug
