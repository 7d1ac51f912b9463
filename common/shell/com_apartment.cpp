// COM on the UI thread: the ShellLink object and the folder browser need it.
#include <objbase.h>

#include "common/shell/shell_services.h"

namespace parcelo::shell {

ComApartment::ComApartment() {
    // S_FALSE (already initialised on this thread) must be balanced as well.
    initialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
    if (initialised_) CoUninitialize();
}

}  // namespace parcelo::shell
