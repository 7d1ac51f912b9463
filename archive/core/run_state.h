// TZARunState: the bookkeeping of the pass that is running (an update, an extraction, MakeSFX).
// The component keeps one; each pass resets what it uses and updates it in place, and the
// component's events read the answers back from it.
#pragma once

#include <cstdint>

namespace parcelo {

struct TZARunState {
    int32_t EntriesFinished = 0;  // entries done in this pass
    int32_t EntriesToWrite = 0;   // entries the pass handles: marked (update) or selected (extract)
    bool Cancel = false;          // what progress events answered
    bool Progress = false;        // progress events are sent
    // The entry or copy in progress: bytes done of its size (80-bit, as the applications
    // expect the percentages worked out).
    long double BytesDone = 0;
    long double BytesTotal = 0;
};

}  // namespace parcelo
