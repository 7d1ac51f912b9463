// The stored names one run of create gives its files, checked before anything is written:
// two different files must not get names the archive cannot keep apart (entries are found by
// name ignoring case, as Windows compares them; a "\" in a POSIX file name becomes a folder
// separator), a name must survive the OEM code page when names are kept in it, and no name
// may be one that extraction refuses (a way up, a drive, a stream).
#pragma once

#include <unordered_map>
#include <optional>
#include <string>

namespace parcelo::cli {

class TStoredNameCheck {
  public:
    // `oemNames`: names are kept in the OEM code page.
    explicit TStoredNameCheck(bool oemNames) : oemNames_(oemNames) {}

    // The file `source` is to be stored as `stored` ("\" between folders, as the store event
    // gives it). Returns what is wrong with that, in words naming the files; nothing when the
    // name is good (the same file named twice is no conflict).
    std::optional<std::string> Check(const std::string& stored, const std::string& source);

  private:
    bool oemNames_;
    std::unordered_map<std::string, std::string> sources_;  // upper-case stored name -> its file
};

}  // namespace parcelo::cli
