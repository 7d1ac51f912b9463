// POSIX: sigaction(2) with SA_RESETHAND, so a second signal takes its default road.
#include "platform/interrupt.h"

#include <signal.h>

#include <initializer_list>

namespace parcelo::platform {
namespace {

volatile sig_atomic_t g_signal = 0;

void OnSignal(int signal) { g_signal = signal; }

}  // namespace

void CatchInterrupts() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool Interrupted() { return g_signal != 0; }

int InterruptExitStatus() { return 128 + (g_signal != 0 ? g_signal : SIGINT); }

void InterruptDone() {}

}  // namespace parcelo::platform
