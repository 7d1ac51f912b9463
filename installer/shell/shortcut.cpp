// Shell links through the ShellLink COM object.
#include <objbase.h>
#include <shlobj.h>

#include <stdexcept>
#include <vector>

#include "installer/shell/shell_services.h"

namespace parcelo::shell {
namespace {

// The system's text for `result`, in the ANSI code page like every exception text.
std::string SystemMessage(HRESULT result) {
    char* text = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message(text != nullptr ? text : "", length);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    if (message.empty())
        message = "COM error " + std::to_string(static_cast<unsigned long>(result));
    return message;
}

// ANSI path to the UTF-16 form IPersistFile::Save takes.
std::wstring AnsiToWide(const std::string& ansi) {
    if (ansi.empty()) return std::wstring();
    int length =
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
    return wide;
}

// Releases a COM interface pointer when it goes out of scope.
template <typename Interface>
struct ComRelease {
    Interface* pointer = nullptr;
    ~ComRelease() {
        if (pointer != nullptr) pointer->Release();
    }
};

}  // namespace

HRESULT CreateShortcut(const std::string& target, const std::string& arguments,
                       const std::string& workingFolder, const std::string& linkFile,
                       const std::string& iconLocation) {
    ComRelease<IShellLinkA> link;
    HRESULT created = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IShellLinkA, reinterpret_cast<void**>(&link.pointer));
    if (FAILED(created)) throw std::runtime_error(SystemMessage(created));
    ComRelease<IPersistFile> file;
    HRESULT result =
        link.pointer->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.pointer));
    if (FAILED(result)) throw std::runtime_error(SystemMessage(result));

    // The order of the calls is part of the contract; a failure does not stop
    // the later calls, it is only reported.
    HRESULT first = S_OK;
    auto keep = [&first](HRESULT step) {
        if (SUCCEEDED(first) && FAILED(step)) first = step;
    };
    keep(link.pointer->SetPath(target.c_str()));
    keep(link.pointer->SetIconLocation(iconLocation.c_str(), 0));
    keep(link.pointer->SetArguments(arguments.c_str()));
    keep(link.pointer->SetWorkingDirectory(workingFolder.c_str()));
    keep(file.pointer->Save(AnsiToWide(linkFile).c_str(), FALSE));
    return first;
}

}  // namespace parcelo::shell
