// The update engine's benchmark program: N small files (1 to 4 KiB of text each, fixed seed)
// written into a new archive at mode 9, either as one batch (BeginUpdate, the files, EndUpdate:
// one directory) or one update per file as the builder's Add does it. File selection is
// bypassed: the entries are recorded the way selection records them, so the figures are the
// update engine's own.
// Usage: update_small_files FOLDER COUNT batch|each [fresh-pump]
//   fresh-pump: a new deflate state for every update, to compare against the shared one.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/directory/dir_manager.h"
#include "archive/format/records.h"
#include "archive/format/zip_format.h"
#include "platform/files.h"

namespace {

using namespace parcelo;

class TBenchArchiver : public TZipArchiver {
  public:
    std::vector<std::string> Pending;  // sources recorded by the next SelectFiles
    bool FreshPump = false;

  protected:
    void SelectFiles(const std::vector<std::string>&, int32_t, bool, bool,
                     const std::vector<std::string>&) override {
        TZADirArray& dir = FDirManager->Dir();
        for (const std::string& source : Pending) {
            const int32_t i = dir.EntryCount();
            TDirItem item;
            item.Signature = zip::kCentralHeaderSignature;
            item.VersionMadeBy = item.VersionNeeded = EntryVersion(true, false);
            item.Method = zip::kMethodDeflate;
            item.PendingMode = 9;
            item.Crc32 = 0xFFFFFFFF;
            item.ExternalAttributes = zip::kAttrArchive;
            item.StoredName = source.substr(source.rfind('/') + 1);
            item.NameLength = static_cast<uint16_t>(item.StoredName.size());
            item.SourceFileName = source;
            item.Marked = true;
            dir.Resize(i + 1);
            dir.SetEntry(i, item);
        }
        Pending.clear();
        if (FreshPump) FDeflatePump.reset();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: update_small_files FOLDER COUNT batch|each [fresh-pump]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const int count = std::atoi(argv[2]);
    const bool batch = std::string(argv[3]) == "batch";
    platform::CreateFolders(folder + "src/");
    std::vector<std::string> sources;
    uint32_t seed = 7;
    static const char kText[] = "Parcelo writes one setup program from many small files. ";
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "src/f" + std::to_string(i) + ".txt";
        sources.push_back(path);
        if (platform::FileExists(path)) continue;
        seed = seed * 1103515245u + 12345u;
        std::string text;
        const size_t size = 1024 + seed % 3072;
        for (size_t k = 0; k < size; ++k) text += kText[(k * 7 + seed) % (sizeof kText - 1)];
        std::ofstream(path, std::ios::binary) << text;
    }

    TBenchArchiver archiver;
    archiver.FreshPump = argc > 4 && std::string(argv[4]) == "fresh-pump";
    archiver.FileName = folder + "bench.zip";
    archiver.Options.FlushBuffers = false;
    archiver.Open(kZAModeCreate);
    if (batch) {
        archiver.Pending = sources;
        archiver.Add("*");
    } else {
        for (const std::string& source : sources) {
            archiver.Pending = {source};
            archiver.Add("*");
        }
    }
    archiver.Close();
    return 0;
}
