// TZADirManager: what the owning component decides for the manager. A manager without a
// component (used on its own, as in tests and tools) keeps names in the OEM code page, as
// every program of this system does, names no component in its errors and has no stub.
#include "archive/archiver.h"
#include "archive/dir_manager.h"

namespace parcelo {

bool TZADirManager::OemFileNames() const {
    return FArchiver == nullptr || FArchiver->Options.OEMFileNames;
}

std::string TZADirManager::ComponentName() const {
    return FArchiver == nullptr ? std::string() : FArchiver->Name;
}

std::string TZADirManager::StubFileName() const {
    return FArchiver == nullptr ? std::string() : FArchiver->SFXStub;
}

bool TZADirManager::MultiVolume() const {
    return FArchiver != nullptr && FArchiver->SpanningMode() != smNone;
}

int64_t TZADirManager::FirstVolumeSize() const {
    return MultiVolume() ? FArchiver->SpanningOptions.FirstVolumeSize : 0;
}

}  // namespace parcelo
