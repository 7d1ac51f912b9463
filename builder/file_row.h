// Names derived from paths for the builder's file list and save dialogs.
#pragma once

#include <string>
#include <string_view>

namespace parcelo::builder {

// One row of the file list: the full path is always folder + name.
struct FileColumns {
    std::string name;    // text after the last '\' or ':' (the whole path if none)
    std::string folder;  // text up to and including that character (empty if none)
};

// Splits a full path into the name and folder columns of a file row.
FileColumns SplitFilePath(std::string_view fullPath);

// The file name proposed by the save dialogs: "Setup" followed by the program
// name with every blank removed ("Моя программа" -> "SetupМояпрограмма").
std::string ProposedSetupName(std::string_view programName);

// The installer interface shown for a stub file name: one final ".pcls" in any
// letter case is dropped ("x.pcls.pcls" -> "x.pcls", "Alpha.PCLS" -> "Alpha").
// The stub file itself is still found by its real name, never by this text.
std::string StubDisplayName(std::string_view stubFileName);

}  // namespace parcelo::builder
