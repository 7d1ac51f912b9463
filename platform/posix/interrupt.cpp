// POSIX: sigaction(2) with SA_RESETHAND, so a second signal takes its default road.
#include "platform/interrupt.h"

#include <pthread.h>
#include <signal.h>

#include <cstring>
#include <initializer_list>

namespace parcelo::platform {
namespace {

// Zero until a handled signal arrives, then that signal's number; sig_atomic_t keeps the handler's
// store whole.
volatile sig_atomic_t g_signal = 0;

constexpr int kRequests[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int signal) { g_signal = signal; }

}  // namespace

void CatchInterrupts() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int signal : kRequests) ::sigaction(signal, &action, nullptr);
}

bool Interrupted() { return g_signal != 0; }

// A SIGTERM (15) gives 143; with no signal caught, SIGINT's 130 is used.
int InterruptExitStatus() { return 128 + (g_signal != 0 ? g_signal : SIGINT); }

void InterruptDone() {}

// Blocks the three signals for the calling thread only; any that arrive meanwhile stay pending
// until the destructor restores the mask.
TInterruptsHeldBack::TInterruptsHeldBack() {
    static_assert(sizeof(sigset_t) <= sizeof(previous_), "room for a signal mask");
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    for (const int signal : kRequests) sigaddset(&blocked, signal);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    std::memcpy(previous_, &previous, sizeof previous);
}

// The saved mask is restored rather than the signals unblocked, so nested holders keep the outer
// block.
TInterruptsHeldBack::~TInterruptsHeldBack() {
    sigset_t previous;
    std::memcpy(&previous, previous_, sizeof previous);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace parcelo::platform
