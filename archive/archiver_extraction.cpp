// Seam: extraction. Minimal bodies until extraction is plugged in: no entry is selected, so
// nothing is written. Extraction replaces this file (contracts in archiver.h).
#include "archive/archiver.h"

namespace parcelo {

void TZABaseArchiver::MarkItems(const std::string&, int32_t, const std::string&) {}

void TZABaseArchiver::ProcessMarkedItems(TZAProcessOperation) {}

}  // namespace parcelo
