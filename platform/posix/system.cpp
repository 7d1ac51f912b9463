// POSIX machine facts. There are no drive letters and no removable-drive notion here.
#include "platform/system.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace parcelo::platform {

uint64_t AvailablePhysicalMemory() {
    // MemAvailable counts the page cache the kernel would give up; the free pages alone
    // understate what a program may take.
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kib = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f) != nullptr)
            found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
        std::fclose(f);
        if (found) return static_cast<uint64_t>(kib) * 1024;
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

uint64_t AvailableVirtualMemory() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    return static_cast<uint64_t>(limit.rlim_cur);
}

bool IsRemovableDrive(std::string_view) { return false; }

}  // namespace parcelo::platform
