// Seam: file selection for Add. Minimal body until file selection is plugged in: nothing is
// chosen. File selection replaces this file (contract in archiver.h).
#include "archive/archiver.h"

namespace parcelo {

void TZABaseArchiver::SelectFiles(const std::vector<std::string>&, int32_t, bool, bool,
                                  const std::vector<std::string>&) {}

}  // namespace parcelo
