#include "tools/output_replacement.h"

#include <vector>

#include "platform/file_stream.h"
#include "tools/interruption.h"

namespace parcelo::cli {
namespace {

constexpr size_t kCopyBlock = 1 << 20;

// Copies `source` from its start into the new file `target`, block by block, stopping at a
// request to stop. Raises the platform's stream errors; a short write names its reason.
void CopyInto(platform::TFileStream& source, const std::string& target) {
    platform::TFileStream out(target, platform::fmCreate);
    std::vector<char> buffer(kCopyBlock);
    source.Seek(0, platform::TFileOrigin::Begin);
    for (size_t n; (n = source.Read(buffer.data(), buffer.size())) > 0;) {
        StopIfInterrupted();
        if (out.Write(buffer.data(), n) != n) {
            const std::string reason = out.WriteErrorText();
            throw platform::EStreamError("Stream write error" +
                                         (reason.empty() ? std::string() : ". " + reason));
        }
    }
}

}  // namespace

TOutputReplacement::TOutputReplacement(const std::string& target, bool keepContent)
    : replacement_(target) {
    if (replacement_.Original() == nullptr) return;
    identity_ = platform::FileIdentityOf(replacement_.Target());
    if (keepContent) CopyInto(*replacement_.Original(), replacement_.TempName());
}

bool TOutputReplacement::IsTarget(const std::string& path) const {
    if (!identity_) return false;
    const auto identity = platform::FileIdentityOf(path);
    return identity && *identity == *identity_;
}

}  // namespace parcelo::cli
