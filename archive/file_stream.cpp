/*
 * Forwards seeks to the platform file, translating each origin; End and any unlisted origin value
 * seek from the file's end.
 */
#include "archive/file_stream.h"

namespace parcelo {

int64_t TZAFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        case TSeekOrigin::Begin: return file_.Seek(offset, platform::TFileOrigin::Begin);
        case TSeekOrigin::Current: return file_.Seek(offset, platform::TFileOrigin::Current);
        case TSeekOrigin::End: break;
    }
    return file_.Seek(offset, platform::TFileOrigin::End);
}

}  // namespace parcelo
