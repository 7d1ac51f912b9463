/*
 * Copying of option objects, a floor on the custom volume size, and the byte count of each fixed
 * volume size.
 */
#include "archive/core/options.h"

#include <string>

#include "platform/exception.h"

namespace parcelo {

void TZAPersistent::Assign(const TZAPersistent& source) {
    // ClassName is virtual, so the message names the dynamic classes of both objects.
    throw platform::Exception(std::string("Cannot assign a ") + source.ClassName() + " to a " +
                              ClassName());
}

void TZAOptions::Assign(const TZAPersistent& source) {
    const auto* options = dynamic_cast<const TZAOptions*>(&source);
    if (options == nullptr) {
        // Only another TZAOptions is copied; any other kind of source throws through the base.
        TZAPersistent::Assign(source);
        return;
    }
    *this = *options;  // every option; the base holds nothing
}

void TZASpanningOptions::SetCustomVolumeSize(int64_t size) {
    // A request of 1000 is stored as 65536; a size of 65536 or more is kept as given.
    customVolumeSize_ = size < 65536 ? 65536 : size;
}

int64_t VolumeSizeBytes(TZAVolumeSize size) {
    switch (size) {
        case vs1_44MB:
            return 1457664;
        case vs100MB:
            return 104857600;
        case vs200MB:
            return 209715200;
        case vs250MB:
            return 262144000;
        case vs600MB:
            return 629145600;
        case vs650MB:
            return 681574400;
        case vs700MB:
            return 734003200;
        case vs4700MB:
            return 4928307200;
        case vsAutoDetect:
        case vsCustom:
            break;
    }
    return 0;
}

}  // namespace parcelo
