// A second install of a program into the folder its earlier install went to: what happens to
// the files the earlier install recorded (common/record). The new record is always exactly
// what is installed now; these decisions only say what to do with what was there.
#pragma once

#include <string>
#include <vector>

#include "common/record/install_record.h"

namespace parcelo::installer {

struct TUpgradePlan {
    // Earlier files the new version does not bring, unchanged since their install: removed.
    std::vector<std::string> remove;
    // Earlier files the new version does not bring that were changed (or are no plain file
    // any more): kept, and told.
    std::vector<std::string> keep;
    // Earlier files the new version replaces that were changed since their install: the
    // changed file is kept beside the new one, and told.
    std::vector<std::string> saveCopy;
};

// Plans the upgrade: `earlier` is the earlier record, `incoming` the names the new version
// writes (compared ignoring case), `observed` what is on disk now under the earlier names (a
// name not observed counts as missing). A file counts as unchanged when it is a plain file of
// the recorded size and CRC-32.
TUpgradePlan PlanUpgrade(const std::vector<record::TInstalledFile>& earlier,
                         const std::vector<std::string>& incoming,
                         const std::vector<record::TObservedFile>& observed);

// What is at `path` now: a plain file with its size and CRC-32, a folder or something else, or
// nothing; unreadable when it cannot be read through. `name` goes into the result as it is.
record::TObservedFile ObserveFile(const std::string& name, const std::string& path);

// `path` + ".bak", or + ".bak2", ".bak3"... where that name is taken.
std::string UnusedCopyName(const std::string& path);

// True when two folder paths name the same folder for the install: ignoring letter case, "/"
// and "\" alike, a final separator or not.
bool SameFolder(const std::string& a, const std::string& b);

}  // namespace parcelo::installer
