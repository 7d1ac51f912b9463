// Facts about the machine: memory and drives.
#pragma once

#include <cstdint>
#include <string_view>

namespace parcelo::platform {

// Bytes of physical memory available now (Windows: GlobalMemoryStatusEx; Linux: MemAvailable
// of /proc/meminfo, else the free pages).
uint64_t AvailablePhysicalMemory();
// Bytes of address space the process may still take (Windows: the available virtual memory;
// POSIX: the address-space limit, or UINT64_MAX without one). For capping buffer sizes.
uint64_t AvailableVirtualMemory();

// Windows: the path's drive, upper-cased, is "A:" or "B:", or the system reports the drive
// (of the current folder for a path without one) as removable. POSIX: always false.
bool IsRemovableDrive(std::string_view path);

}  // namespace parcelo::platform
