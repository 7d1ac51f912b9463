// Windows: the user's decimal separator, as the size texts must show it.
#include <windows.h>

#include "builder/size_text.h"

namespace parcelo::builder {

char SystemDecimalSeparator() {
    char buffer[8] = {};  // LOCALE_SDECIMAL holds at most 4 characters
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) < 2) return '.';
    return buffer[0];
}

}  // namespace parcelo::builder
