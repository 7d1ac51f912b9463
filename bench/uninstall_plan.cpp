// The uninstaller's decisions on a large install record (bench/uninstall_scale.sh): reads back
// a record of N lines in nested folders, plans the removal against an observation of every
// file and lists the expected shortcuts, and prints the time of each step.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/record/install_record.h"

using namespace parcelo::record;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    std::vector<TInstalledFile> files;
    std::vector<TObservedFile> observed;
    for (std::size_t i = 0; i < count; ++i) {
        files.push_back({"folder" + std::to_string(i % 500) + "\\sub" + std::to_string(i % 13) +
                             "\\file" + std::to_string(i) + ".dat",
                         i, static_cast<uint32_t>(i * 2654435761u)});
        observed.push_back({files.back().name, TDiskKind::kFile, i, files.back().crc32});
    }
    const std::string data = FormatInstallRecord(files);

    auto start = std::chrono::steady_clock::now();
    const TInstallRecord record = ParseInstallRecord(data);
    const double parse = Seconds(start);
    start = std::chrono::steady_clock::now();
    const TRemovalPlan plan = PlanRemoval(record.files, observed);
    const double planned = Seconds(start);
    start = std::chrono::steady_clock::now();
    const std::vector<std::string> links = ExpectedShortcuts(record.files, "Uninstall.lnk");
    const double shortcuts = Seconds(start);
    std::printf(
        "%zu lines: read %.3f s, plan %.3f s (%zu to remove, %zu folders), shortcuts %.3f s\n",
        record.files.size(), parse, planned, plan.remove.size(), plan.folders.size(), shortcuts);
    return plan.remove.size() == count && links.size() == 1 ? 0 : 1;
}
