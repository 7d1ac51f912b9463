// Seam: self-extracting output. Until it is plugged in MakeSFX refuses plainly rather than
// report success without writing anything. Self-extracting output replaces this file.
#include <stdexcept>

#include "archive/archiver.h"

namespace parcelo {

void TZABaseArchiver::MakeSFX(const std::string&) {
    throw std::logic_error("MakeSFX is not available in this build");
}

}  // namespace parcelo
