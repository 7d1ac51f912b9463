// Add on temporary folders: an archiver whose commit only records the directory it was handed,
// so that the entries file selection leaves for the update engine can be inspected.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/directory/dir_manager.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace parcelo::testing {

class TSelectionArchiver : public TZipArchiver {
  public:
    using TZipArchiver::TZipArchiver;

    bool RecordOnly = true;           // false: the update engine writes the archive after all
    int Commits = 0;                  // updates committed
    std::vector<TDirItem> Committed;  // the directory as the last commit found it

    TZADirArray& Dir() { return FDirManager->Dir(); }

  protected:
    void CommitUpdate() override {
        if (FUpdateCount <= 0) return;
        ++Commits;
        Committed.clear();
        for (int32_t i = 0; i < Dir().EntryCount(); ++i) Committed.push_back(Dir().GetEntry(i));
        if (RecordOnly)
            FUpdateCount = 0;
        else
            TZipArchiver::CommitUpdate();
    }
};

inline void MakeFile(const std::string& name, std::string_view bytes = "data") {
    platform::TFileStream f(name, platform::fmCreate);
    f.Write(bytes.data(), bytes.size());
}

// A data folder "data/" in a temporary folder, the archive "t.zip" beside it (not inside), and
// an archiver with BaseDir = the data folder, opened to create the archive.
class SelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        data_ = root_ / "data" + platform::PathDelimiter();
        platform::CreateFolders(data_);
        a_.FileName = root_ / "t.zip";
        a_.BaseDir = data_;
        a_.Open(kZAModeCreate);
    }

    // Creates the file `relative` (folders separated by "/") below the data folder, and its
    // folders.
    std::string File(std::string relative, std::string_view bytes = "data") {
        std::replace(relative.begin(), relative.end(), '/', platform::PathDelimiter());
        const std::string path = data_ + relative;
        platform::CreateFolders(platform::ExtractFilePath(path));
        MakeFile(path, bytes);
        return path;
    }
    // The folder `relative` below the data folder, created, with a trailing separator.
    std::string Folder(std::string relative) {
        std::replace(relative.begin(), relative.end(), '/', platform::PathDelimiter());
        const std::string path = data_ + relative + platform::PathDelimiter();
        platform::CreateFolders(path);
        return path;
    }

    // Stored names of the directory at the last commit, in directory order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const TDirItem& e : a_.Committed) names.push_back(e.StoredName);
        return names;
    }
    std::vector<std::string> SortedNames() const {
        std::vector<std::string> names = Names();
        std::sort(names.begin(), names.end());
        return names;
    }
    // The committed entry named `name`; fails the test when there is none.
    const TDirItem& Entry(const std::string& name) const {
        for (const TDirItem& e : a_.Committed)
            if (e.StoredName == name) return e;
        ADD_FAILURE() << "no entry " << name;
        static const TDirItem none;
        return none;
    }

    TTempFolder root_;
    std::string data_;
    TSelectionArchiver a_{"Archiver"};
};

}  // namespace parcelo::testing
