/*
 * Both checks read the platform's interrupt flag; StopIfInterrupted turns a request into
 * EInterrupted.
 */
#include "tools/interruption.h"

#include "platform/interrupt.h"

namespace parcelo::cli {

bool InterruptRequested() { return platform::Interrupted(); }

void StopIfInterrupted() {
    if (platform::Interrupted()) throw EInterrupted();
}

}  // namespace parcelo::cli
