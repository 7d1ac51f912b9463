/*
 * Tracks the current entry through the archiver's events: each confirm event advances to the next
 * selected directory entry, an entry's progress end prints OK, overall progress feeds the progress
 * line, and a failure prints FAILED with any unsupported-feature prefix and answers Ignore. The
 * progress line is cleared before each report line, so the two never share a line.
 */
#include "tools/entry_report.h"

#include <cstdio>

#include "archive/format/zip_format.h"

#include "tools/terminal.h"

namespace parcelo::cli {

TEntryReport::TEntryReport(TZABaseArchiver& archiver, bool printOk)
    : archiver_(archiver), printOk_(printOk), progress_(StandardErrorIsTerminal()) {
    // Every attempt at an entry begins with this question; the pass never retries here, as
    // failures are answered with Ignore.
    archiver.OnConfirmProcessFile = [this](TZABaseArchiver&, const std::string&,
                                           TZAProcessOperation, bool&) { NextEntry(); };
    archiver.OnFileProgress = [this](TZABaseArchiver&, const std::string&, double,
                                     TZAProcessOperation, TZAProgressPhase phase, bool&) {
        // The end phase of an entry's own progress marks it done; with printOk_ false, as
        // RunExtract passes, only failures print.
        if (phase == ppEnd && printOk_) PrintLine("OK\t" + name_);
    };
    archiver.OnOverallProgress = [this](TZABaseArchiver&, double percent, TZAProcessOperation,
                                        TZAProgressPhase phase, bool&) {
        percent_ = percent;
        // The end of the pass removes the progress line; phases other than ppProcess leave it as
        // it is.
        if (phase == ppEnd) {
            progress_.Clear();
        } else if (phase == ppProcess) {
            progress_.Show(percent_, name_);
        }
    };
    archiver.OnProcessFileFailure = [this](TZABaseArchiver&, const std::string&,
                                           TZAProcessOperation, int32_t, int32_t,
                                           const std::string& message, TZAAction& action) {
        failed_ = true;
        PrintLine("FAILED\t" + name_ + "\t" + Unsupported() + message);
        // Ignore skips this entry so that the pass goes on; failed_ is what later turns the status
        // to 1.
        action = fxaIgnore;
    };
}

namespace {

// The name of a compression method the ZIP format defines; empty for others.
const char* MethodName(uint16_t method) {
    switch (method) {
        case 1:
            return "shrink";
        case 2:
        case 3:
        case 4:
        case 5:
            return "reduce";
        case 6:
            return "implode";
        case 9:
            return "Deflate64";
        case 10:
        case 18:
            return "IBM TERSE";
        case 12:
            return "bzip2";
        case 14:
            return "LZMA";
        case 19:
            return "IBM LZ77";
        case 20:
        case 93:
            return "Zstandard";
        case 95:
            return "XZ";
        case 97:
            return "WavPack";
        case 98:
            return "PPMd";
        case 99:
            return "AES";
        default:
            return "";
    }
}

}  // namespace

// The engine fails such entries with its own codes; the user is told which thing it lacks.
std::string TEntryReport::Unsupported() const {
    const TZADirArray& entries = archiver_.Directory();
    // Before the first NextEntry, or once past the last selected entry, there is no entry to
    // examine, so there is no prefix.
    if (index_ < 0 || index_ >= entries.EntryCount()) return {};
    const TDirItem& entry = entries.EntryRef(index_);
    if (entry.Flags & zip::kFlagEncrypted) return "encrypted entries are not supported: ";
    // The engine reads Stored and Deflate entries, so a failure of one of those has another cause
    // and gets no prefix.
    if (entry.Method == zip::kMethodStored || entry.Method == zip::kMethodDeflate) return {};
    std::string text = "compression method " + std::to_string(entry.Method);
    const std::string name = MethodName(entry.Method);
    // Method 12, for example, gives "compression method 12 (bzip2)"; a method missing from the
    // table, such as 7, gives only its number.
    if (!name.empty()) text += " (" + name + ")";
    return text + " is not supported: ";
}

void TEntryReport::NextEntry() {
    const TZADirArray& entries = archiver_.Directory();
    // Unselected entries are skipped; reaching EntryCount leaves name_ empty, and the progress
    // line then shows no name.
    do {
        ++index_;
    } while (index_ < entries.EntryCount() && !entries.EntryRef(index_).Selected);
    name_ = index_ < entries.EntryCount() ? entries.EntryRef(index_).StoredName : std::string();
    progress_.Show(percent_, name_);
}

void TEntryReport::PrintLine(const std::string& line) {
    progress_.Clear();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace parcelo::cli
