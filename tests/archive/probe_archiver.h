// A TZipArchiver whose seams record their calls and can be made to fail, so that tests see
// what the component hands to the engine's parts and how it copes when they raise.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/core/engine_lock.h"

namespace parcelo::testing {

class TProbeArchiver : public TZipArchiver {
  public:
    using TZipArchiver::TZipArchiver;

    // Calls seen, in order ("CommitUpdate", "SelectFiles", ...).
    std::vector<std::string> Calls;
    // Raised by the seam of that name when set.
    std::function<void()> FailOpenDirectory, FailSelectFiles, FailCommitUpdate,
        FailWriteEmptyDirectory;
    int32_t Entries = 0;  // what DirectoryCount answers

    // What SelectFiles and MarkItems were given.
    std::vector<std::string> Masks, Exclusions;
    int32_t SearchAttr = -1;
    bool Recurse = false, Move = true;
    std::string Mask;
    TZAProcessOperation Operation = poAdd;
    // Whether another thread could take the engine-wide lock while the seam ran.
    bool LockFreeDuringWork = true;

    using TZipArchiver::FCustomStream;

  protected:
    void NewDirectory() override { Calls.push_back("NewDirectory"); }
    void OpenDirectory() override {
        Calls.push_back("OpenDirectory");
        if (FailOpenDirectory) FailOpenDirectory();
    }
    void WriteEmptyDirectory() override {
        Calls.push_back("WriteEmptyDirectory");
        if (FailWriteEmptyDirectory) FailWriteEmptyDirectory();
        TZipArchiver::WriteEmptyDirectory();
    }
    int32_t DirectoryCount() override { return Entries; }
    void SaveDirectory() override { Calls.push_back("SaveDirectory"); }
    void DiscardPendingChanges() noexcept override { Calls.push_back("DiscardPendingChanges"); }
    void SelectFiles(const std::vector<std::string>& masks, int32_t searchAttr, bool recurse,
                     bool move, const std::vector<std::string>& exclusions) override {
        Calls.push_back("SelectFiles");
        Masks = masks;
        SearchAttr = searchAttr;
        Recurse = recurse;
        Move = move;
        Exclusions = exclusions;
        LockFreeDuringWork = LockFreeElsewhere();
        if (FailSelectFiles) FailSelectFiles();
    }
    // Recorded only when there is an update to commit (Close calls it in every case).
    void CommitUpdate() override {
        if (FUpdateCount > 0) Calls.push_back("CommitUpdate");
        if (FUpdateCount > 0 && FailCommitUpdate) {
            FUpdateCount = 0;
            FailCommitUpdate();
        }
        TZipArchiver::CommitUpdate();
    }
    void MarkItems(const std::string& mask, int32_t searchAttr, const std::string&) override {
        Calls.push_back("MarkItems");
        Mask = mask;
        SearchAttr = searchAttr;
    }
    void ProcessMarkedItems(TZAProcessOperation operation) override {
        Calls.push_back("ProcessMarkedItems");
        Operation = operation;
        LockFreeDuringWork = LockFreeElsewhere();
    }

  private:
    static bool LockFreeElsewhere();
};

}  // namespace parcelo::testing
