#include "installer/runtime/unpacker.h"

#include <algorithm>
#include <cmath>

namespace parcelo::installer {

void ApplyUnpackerSettings(TZipArchiver& unpacker) {
    unpacker.SetCompressionLevel(clFastest);
    unpacker.SetCompressionMode(1);
    unpacker.Options.FlushBuffers = true;
    unpacker.Options.OEMFileNames = true;
    unpacker.SetSpanningMode(smNone);
    unpacker.SetZip64Mode(zmDisabled);
    // InMemory stays false, as a new component has it: setting it would bring the code that
    // moves an archive between memory and file into every stub.
    unpacker.ExtractCorruptedFiles = false;
}

int UnpackerProgressPosition(double progress) {
    const double whole = std::floor(std::round(progress * 10000.0) / 10000.0);
    return static_cast<int>(std::clamp(whole, 0.0, 100.0));
}

}  // namespace parcelo::installer
