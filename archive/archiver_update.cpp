// Seam: the update engine. Minimal body until the engine is plugged in: an update has nothing
// to write and only ends the batch. The update engine replaces this file (contract in
// archiver.h).
#include "archive/archiver.h"

namespace parcelo {

void TZABaseArchiver::CommitUpdate() {
    if (FUpdateCount <= 0) return;
    FUpdateCount = 0;
}

}  // namespace parcelo
