// Requests to stop the program from outside (Ctrl+C, a termination request, the terminal or
// console window closed) turned into a flag that long work polls, so that the work can cancel
// itself and put back what it changed instead of dying half done.
//
// POSIX: SIGINT, SIGTERM and SIGHUP. Windows: the console's Ctrl+C, Ctrl+Break, close, log-off
// and shut-down events; Windows ends the process as soon as the handler of a close returns,
// so that handler waits (a few seconds at most, as the system allows) for InterruptDone.
#pragma once

namespace parcelo::platform {

// Installs the handlers. A second request while the first is being handled ends the program
// at once, as it would have ended without them.
void CatchInterrupts();

// Whether a request has come.
bool Interrupted();

// The exit status that tells a caller the program was stopped by the request: 128 + the
// signal's number (130 for SIGINT) on POSIX, STATUS_CONTROL_C_EXIT on Windows.
int InterruptExitStatus();

// The program has put things back and is about to end: a waiting close handler may return.
void InterruptDone();

// For its lifetime the calling thread holds the stop requests back (POSIX: SIGINT, SIGTERM and
// SIGHUP blocked), and so does every thread it starts meanwhile: worker threads started under
// it leave each request to the thread that polls for it and can cancel. The thread's previous
// state comes back at the end. Windows: nothing to do (console events come on a thread of
// their own).
class TInterruptsHeldBack {
  public:
    TInterruptsHeldBack();
    ~TInterruptsHeldBack();
    TInterruptsHeldBack(const TInterruptsHeldBack&) = delete;
    TInterruptsHeldBack& operator=(const TInterruptsHeldBack&) = delete;

  private:
    unsigned char previous_[128];  // the thread's signal mask before (a sigset_t, POSIX)
};

}  // namespace parcelo::platform
