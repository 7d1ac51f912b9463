// Win32: SetConsoleCtrlHandler. Ctrl+C and Ctrl+Break only set the flag; a close, log-off or
// shut-down keeps the handler thread until the program is done (the system ends the process
// when the handler returns, and anyway after a few seconds).
#include "platform/interrupt.h"

#include <windows.h>

#include <atomic>

namespace parcelo::platform {
namespace {

std::atomic<int> g_requests{0};
HANDLE g_done = nullptr;

// The system's own limit for a close handler is 5 seconds: return just before it.
constexpr DWORD kCloseWait = 4500;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (g_requests.fetch_add(1) > 0) return FALSE;  // a second request: the default ends us
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    if (g_done != nullptr) WaitForSingleObject(g_done, kCloseWait);
    return TRUE;
}

}  // namespace

void CatchInterrupts() {
    if (g_done == nullptr) g_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool Interrupted() { return g_requests.load() != 0; }

int InterruptExitStatus() { return static_cast<int>(STATUS_CONTROL_C_EXIT); }

void InterruptDone() {
    if (g_done != nullptr) SetEvent(g_done);
}

TInterruptsHeldBack::TInterruptsHeldBack() = default;
TInterruptsHeldBack::~TInterruptsHeldBack() = default;

}  // namespace parcelo::platform
