// The position a Seek asks for, for streams that keep their own position.
#pragma once

#include <cstdint>

#include "archive/streams/stream.h"
#include "platform/file_stream.h"

namespace parcelo {

// `offset` from the start, from `position` or from `size`, as `origin` says. Raises
// platform::EStreamError("Stream seek error") when the result would be negative or above
// `limit`; never overflows.
inline int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size,
                          int64_t limit = INT64_MAX) {
    const int64_t base = origin == TSeekOrigin::Begin     ? 0
                         : origin == TSeekOrigin::Current ? position
                                                          : size;
    if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > limit - base))
        throw platform::EStreamError("Stream seek error");
    return base + offset;
}

}  // namespace parcelo
