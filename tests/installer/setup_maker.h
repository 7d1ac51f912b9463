// Setup programs for the installer tests, made by Create Setup itself (TSetupAssembly): a
// stand-in stub followed by the archive of "parcelo.ini", the optional uninstaller and the
// given files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/assembly/setup_assembly.h"
#include "tests/builder/setup_reader.h"
#include "tests/support/temp_folder.h"

namespace parcelo::testing {

struct TSetupSpec {
    std::string name = "Demo";
    std::string description = "Описание";
    bool withUninstaller = true;
    std::map<std::string, std::string> files;  // name -> content, packed in name order
    std::string uninstaller = "uninstaller bytes";
};

// Makes the setup program `setupName` in `folder` (its sources go to a subfolder "src").
// Returns its path.
inline std::string MakeSetup(const TTempFolder& folder, const TSetupSpec& spec,
                             const std::string& setupName = "Setup.exe") {
    struct TQuietWindow : builder::ISetupWindow {
        void StartProgress(int) override {}
        void ProcessMessages() override {}
        TZAAction AskFailure(const std::string&) override { return fxaAbort; }
    } window;
    const std::string sources = folder / "src";
    platform::CreateFolders(sources);
    const std::string separator(1, platform::PathDelimiter());
    builder::TSetupJob job;
    job.profile.name = spec.name;
    job.profile.withUninstaller = spec.withUninstaller;
    job.profile.descriptionLines = {spec.description};
    for (const auto& [name, content] : spec.files) {
        const std::string path = sources + separator + name;
        WriteFileBytes(path, content);
        job.profile.files.push_back(path);
    }
    job.stubFile = sources + separator + "stub.bin";
    WriteFileBytes(job.stubFile, "MZ stand-in stub");
    job.uninstallerFile = sources + separator + "unistall.dll";
    WriteFileBytes(job.uninstallerFile, spec.uninstaller);
    job.setupPath = folder / setupName;
    job.baseDir = sources + separator;
    TZipArchiver archiver("Archiver");
    builder::ApplySetupArchiverSettings(archiver);
    builder::TSetupAssembly(archiver, window).Run(job);
    return job.setupPath;
}

}  // namespace parcelo::testing
