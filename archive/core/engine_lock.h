// The engine-wide lock: one re-entrant mutex shared by every archive component of the
// process, created on first use and destroyed when the process ends. Add holds it while it
// chooses files, Extract while it processes entries; events raised meanwhile run inside it.
// Open, Close, the commit of an update and MakeSFX do not take it.
#pragma once

#include <mutex>

namespace parcelo {

class TZAEngineLock {
  public:
    // The process's one lock.
    static TZAEngineLock& Instance();

    // BasicLockable, so std::lock_guard and std::unique_lock work with it; re-entrant on
    // the owning thread.
    void lock() { mutex_.lock(); }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

  private:
    TZAEngineLock() = default;
    TZAEngineLock(const TZAEngineLock&) = delete;
    TZAEngineLock& operator=(const TZAEngineLock&) = delete;

    std::recursive_mutex mutex_;
};

// Holds the engine-wide lock for a scope.
class TZAEngineGuard {
  public:
    TZAEngineGuard() : guard_(TZAEngineLock::Instance()) {}

  private:
    std::lock_guard<TZAEngineLock> guard_;
};

}  // namespace parcelo
