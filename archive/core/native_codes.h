// The engine's native error codes, one name each. EZAException::Create maps a code to its
// message (errors.cpp); keeping the codes here means every part raises the same number for
// the same failure and a caller can test for it by name.
#pragma once

#include <cstdint>

namespace parcelo {

// The in-memory directory's index and naming checks (TZADirArray).
inline constexpr int32_t kNativeSetEntryOutOfRange = 1;
inline constexpr int32_t kNativeGetEntryOutOfRange = 2;
inline constexpr int32_t kNativeEntryRefOutOfRange = 3;
inline constexpr int32_t kNativeRemoveEntryOutOfRange = 4;
inline constexpr int32_t kNativeSetEntryBeyondNames = 58;  // an entry named out of order
inline constexpr int32_t kNativeNameIndexMismatch = 59;    // the name index disagrees

inline constexpr int32_t kNativeBadCompressionMode = 5;   // mode outside 0..9
inline constexpr int32_t kNativeNotInSavedDirectory = 7;  // an update lost an entry's old record
// "Invalid size or check sum ... or unsupported compression format": also raised for an
// entry that asks for encryption, which is not built.
inline constexpr int32_t kNativeInvalidData = 8;
inline constexpr int32_t kNativeNoFileName = 9;
inline constexpr int32_t kNativeNoFileNameForMode = 10;
inline constexpr int32_t kNativeNothingChosen = 11;  // "File \"%s\" not found"
inline constexpr int32_t kNativeFileNotFound = 12;
inline constexpr int32_t kNativeNotOpen = 13;
inline constexpr int32_t kNativeIndexOutOfBounds = 16;
inline constexpr int32_t kNativeNoStub = 17;
inline constexpr int32_t kNativeStubNotFound = 18;
inline constexpr int32_t kNativeCannotCreateFile = 19;
inline constexpr int32_t kNativeCannotCreateFolder = 20;
// "Cannot create file \"%s\"" for an entry whose stored name is longer than a header's
// 16-bit length field.
inline constexpr int32_t kNativeNameTooLong = 23;
inline constexpr int32_t kNativeUpdateNotEnded = 26;
inline constexpr int32_t kNativeCannotDeleteFile = 27;
inline constexpr int32_t kNativeInMemoryCreateOnly = 28;
inline constexpr int32_t kNativeInMemoryNoFileName = 29;
inline constexpr int32_t kNativeReadOnly = 32;
inline constexpr int32_t kNativeCannotOpenSource = 33;
inline constexpr int32_t kNativeShortSource = 34;  // bytes read differ from the size
inline constexpr int32_t kNativeNoLocalHeader = 35;
inline constexpr int32_t kNativeOutputIsSource = 36;  // MakeSFX output is one of its inputs
inline constexpr int32_t kNativeNoZip64EndRecord = 40;
inline constexpr int32_t kNativeZip64Disabled = 41;    // found after the data was written
inline constexpr int32_t kNativeZip64BeforeData = 43;  // found before any byte was written
inline constexpr int32_t kNativeRebuildMultiVolume = 44;
inline constexpr int32_t kNativeVolumeUnavailable = 45;  // aborts without asking
inline constexpr int32_t kNativeWriteError = 46;         // "Write to stream error"
inline constexpr int32_t kNativeStubTooLarge = 47;
inline constexpr int32_t kNativeNoEndRecord = 48;
inline constexpr int32_t kNativeMultiVolume = 49;
inline constexpr int32_t kNativeHasStub = 50;
inline constexpr int32_t kNativeMultiVolumeModify = 52;
inline constexpr int32_t kNativeDeflate64 = 55;
inline constexpr int32_t kNativeCopyFailed = 56;  // "MakeSFX error"
inline constexpr int32_t kNativeCannotDeleteFolder = 60;

}  // namespace parcelo
