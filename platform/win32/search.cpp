// Win32 file search: FindFirstFileW/FindNextFileW, filtered by attributes here as the classic
// FindFirst does (the system itself filters nothing).
#include "platform/search.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/win32/time_convert.h"
#include "platform/win32/wide.h"

namespace parcelo::platform {

namespace {

HANDLE H(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The facts both a listing and a single entry's question give (their records share them).
template <typename TData>
void FillFacts(const TData& data, TSearchRec& rec) {
    rec.Attr = data.dwFileAttributes;
    rec.Size = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? 0
                   : static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                                          data.nFileSizeLow);
    rec.Time = win32::FromFileTime(data.ftLastWriteTime).value_or(TLocalTime{});
    rec.Identity.reset();  // a listing does not tell it
}

void Fill(const WIN32_FIND_DATAW& data, TSearchRec& rec) {
    rec.Name = win32::WideToAnsi(data.cFileName);
    FillFacts(data, rec);
}

}  // namespace

bool IsRegularEntry(const TSearchRec& rec) {
    return (rec.Attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool FindEntry(std::string_view fileName, TSearchRec& rec) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (fileName.empty() ||
        !GetFileAttributesExW(win32::AnsiToWide(fileName).c_str(), GetFileExInfoStandard, &data))
        return false;
    rec.Name = std::string(ExtractFileName(fileName));
    FillFacts(data, rec);
    rec.Special = false;
    rec.Identity.reset();  // not told here either
    return true;
}

void TFileSearch::Close() noexcept {
    if (handle_ != -1) FindClose(H(handle_));
    handle_ = -1;
}

bool TFileSearch::First(std::string_view pattern, uint32_t attr, TSearchRec& rec,
                        bool /*foldersOnly: the listing carries the attributes anyway*/) {
    Close();
    excluded_ = ExcludedBits(attr);
    WIN32_FIND_DATAW data;
    const HANDLE h = pattern.empty() ? INVALID_HANDLE_VALUE
                                     : FindFirstFileW(win32::AnsiToWide(pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<intptr_t>(h);
    if ((data.dwFileAttributes & excluded_) == 0) {
        Fill(data, rec);
        return true;
    }
    if (Next(rec)) return true;
    Close();
    return false;
}

bool TFileSearch::Next(TSearchRec& rec) {
    if (handle_ == -1) return false;
    WIN32_FIND_DATAW data;
    while (FindNextFileW(H(handle_), &data)) {
        if ((data.dwFileAttributes & excluded_) != 0) continue;
        Fill(data, rec);
        return true;
    }
    return false;
}

}  // namespace parcelo::platform
