#include "archive/core/engine_lock.h"

namespace parcelo {

TZAEngineLock& TZAEngineLock::Instance() {
    static TZAEngineLock lock;  // thread-safe initialisation; lives until the process ends
    return lock;
}

}  // namespace parcelo
