// Enumerations shared across the archive engine, in their fixed order (values from 0).
#pragma once

#include <cstdint>

namespace parcelo {

enum TZACompressionLevel : uint8_t { clNone, clFastest, clNormal, clMax };

enum TZAProcessOperation : uint8_t {
    poAdd,
    poMove,
    poDelete,
    poUpdate,
    poExtract,
    poTest,
    poRename,
    poChangeAttr,
    poChangeComment,
    poMakeSFX
};

enum TZAProgressPhase : uint8_t { ppStart, ppProcess, ppEnd };

enum TZAAction : uint8_t { fxaRetry, fxaIgnore, fxaAbort };

enum TZAOverwriteMode : uint8_t { omPrompt, omAlways, omNever, omIfNewer, omIfOlder };

enum TZAFileShareMode : uint8_t {
    smShareCompat,
    smShareExclusive,
    smShareDenyWrite,
    smShareDenyRead,
    smShareDenyNone
};

enum TZAStorePathMode : uint8_t { spNoPath, spRelativePath, spFullPath, spFullPathWithDrive };

enum TZip64Mode : uint8_t { zmDisabled, zmAuto, zmAlways };

enum TZASpanningMode : uint8_t { smNone, smSpanning, smSplitting };

// What reading an archive's directory found. dhWhole: the end records and the central
// directory agree. dhInconsistent: the central directory was read, but it disagrees with its
// end record (entry count, directory size), its end record's comment is cut off, or an entry
// lacks a Zip64 value its header calls for (that entry then fails its test). dhRebuilt: there
// was no usable central directory; the entries were recovered from their local headers, and
// entries whose local headers are lost are missing.
enum TZADirectoryHealth : uint8_t { dhWhole, dhInconsistent, dhRebuilt };

enum TZAVolumeSize : uint8_t {
    vsAutoDetect,
    vsCustom,
    vs1_44MB,
    vs100MB,
    vs200MB,
    vs250MB,
    vs600MB,
    vs650MB,
    vs700MB,
    vs4700MB
};

}  // namespace parcelo
