// The stubs' archive component `Unpacker`: its design-time settings and the bar position its
// overall progress gives.
#pragma once

#include "archive/archiver.h"

namespace parcelo::installer {

// The component name that begins the engine's messages.
inline constexpr char kUnpackerName[] = "Unpacker";

// Sets the design-time settings every stub gives its Unpacker: clFastest and mode 1, flushed
// writes, OEM names, no spanning, no Zip64, on disk (as a new component is), corrupted entries
// not kept; everything else (the extraction options among it) the component's defaults. Events
// are left to the caller. Requires a new component.
void ApplyUnpackerSettings(TZipArchiver& unpacker);

// The progress bar's position for an overall progress of `progress` percent: rounded to four
// decimals, fraction dropped, kept within 0 to 100.
int UnpackerProgressPosition(double progress);

}  // namespace parcelo::installer
