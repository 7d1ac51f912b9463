// File selection's benchmark program: a tree of N empty files (100 a folder) taken into a new
// archive either by one Add of "*.*" (the search, masks and stored names of a whole tree) or
// by one Add per file by its full path under spNoPath (the builder's way: one exclusion test,
// one name lookup and one entry each, against a growing directory). The update engine is
// bypassed, so the figures are selection's own.
// Usage: select_files FOLDER COUNT tree|each
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/directory/dir_manager.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

using namespace parcelo;

class TBenchArchiver : public TZipArchiver {
  public:
    int32_t Entries() { return FDirManager->Dir().EntryCount(); }

  protected:
    void CommitUpdate() override { FUpdateCount = 0; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: select_files FOLDER COUNT tree|each\n");
        return 2;
    }
    // Full paths: a relative mask would count from BaseDir.
    const std::string folder = platform::ExpandFullPath(argv[1]) + "/";
    const int count = std::atoi(argv[2]);
    const bool each = std::string(argv[3]) == "each";
    const std::string source = folder + "select-src/";
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        const std::string sub = source + "d" + std::to_string(i / 100) + "/";
        files.push_back(sub + "f" + std::to_string(i) + ".txt");
        if (i % 100 == 0) platform::CreateFolders(sub);
        if (!platform::FileExists(files.back()))
            platform::TFileStream(files.back(), platform::fmCreate);
    }
    TBenchArchiver a;
    a.FileName = folder + "select.zip";
    a.BaseDir = source;
    a.Open(kZAModeCreate);
    const auto start = std::chrono::steady_clock::now();
    if (each) {
        a.Options.StorePath = spNoPath;  // names repeat across folders: replacements too
        for (const std::string& file : files) a.Add(file);
    } else {
        a.Add("*.*");
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%d files, %d entries, %.2f s\n", count, a.Entries(), took.count());
    a.Close();
    platform::RemoveFile(a.FileName);
    return 0;
}
