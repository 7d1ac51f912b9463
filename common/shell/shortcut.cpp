// Shell links through the ShellLink COM object.
#include <objbase.h>
#include <shlobj.h>

#include "common/shell/shell_services.h"
#include "platform/exception.h"
#include "platform/win32/wide.h"

namespace parcelo::shell {
namespace {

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
    if (FAILED(created))
        throw platform::Exception(platform::win32::ErrorText(static_cast<DWORD>(created)));
    ComRelease<IPersistFile> file;
    HRESULT result =
        link.pointer->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.pointer));
    if (FAILED(result))
        throw platform::Exception(platform::win32::ErrorText(static_cast<DWORD>(result)));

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
    keep(file.pointer->Save(platform::win32::AnsiToWide(linkFile).c_str(), FALSE));
    return first;
}

}  // namespace parcelo::shell
