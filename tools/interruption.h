// Ctrl+C and termination requests while a command runs. The command's event handlers answer
// the engine's progress events with Cancel once a request has come, so the engine rolls back
// and removes its temporary files itself; the command then stops with EInterrupted before it
// puts any output in place.
#pragma once

#include <stdexcept>

namespace parcelo::cli {

class EInterrupted : public std::runtime_error {
  public:
    EInterrupted() : std::runtime_error("Interrupted") {}
};

// Whether a request to stop has come (platform/interrupt.h).
bool InterruptRequested();

// Raises EInterrupted when a request to stop has come.
void StopIfInterrupted();

}  // namespace parcelo::cli
