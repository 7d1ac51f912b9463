// The native code of the engine error an action raises, for tests that check which error an
// operation ends in without caring about the message.
#pragma once

#include <cstdint>

#include "archive/core/errors.h"

namespace parcelo::testing {

// Runs `action` and returns the native code of the EZAException it raises (-1: none).
template <typename Action>
int32_t NativeErrorOf(Action action) {
    try {
        action();
    } catch (const EZAException& e) {
        return e.NativeError;
    }
    return -1;
}

}  // namespace parcelo::testing
