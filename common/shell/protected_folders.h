// The folders no install may go into and the uninstaller never works in, and the forms of a
// folder the refusal rules (record::RefuseInstallLocation) must all accept. Shared by the
// installer, which refuses such a folder before it writes anything, and the uninstaller, which
// refuses it before it removes anything: what one accepts the other must accept too.
#pragma once

#include <string>
#include <vector>

#include "common/record/install_record.h"

namespace parcelo::shell {

// The folders the system knows that no install folder may be: the Windows and system folders
// (and everything inside them), the Program Files folders of both views and their common
// files, the user's profile, desktop, documents, downloads, application data and Start menu
// (each itself and everything above it). Folders the system does not know are left out.
std::vector<record::TProtectedFolder> SystemProtectedFolders();

// The forms of `folder` the refusal rules must accept: as written, then with long names and as
// the system resolves it through links (junctions, symbolic links). A folder not there yet is
// resolved through the nearest folder above it that is, since that is where it will be made.
std::vector<std::string> FolderForms(const std::string& folder);

}  // namespace parcelo::shell
