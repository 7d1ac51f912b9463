/*
 * Tries the engine-wide lock from a separate thread and releases it at once if taken, so seams can
 * record whether the component held it while they ran.
 */
#include "tests/archive/probe_archiver.h"

#include <thread>

namespace parcelo::testing {

bool TProbeArchiver::LockFreeElsewhere() {
    bool free = false;
    std::thread([&] {
        TZAEngineLock& lock = TZAEngineLock::Instance();
        free = lock.try_lock();
        if (free) lock.unlock();
    }).join();
    return free;
}

}  // namespace parcelo::testing
