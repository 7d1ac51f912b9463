#include "platform/codepage.h"
namespace parcelo::platform {
std::string AnsiToOem(std::string_view s) { return std::string(s); }
std::string OemToAnsi(std::string_view s) { return std::string(s); }
std::string AnsiUpper(std::string_view s) { return std::string(s); }
std::string AnsiLower(std::string_view s) { return std::string(s); }
int CompareCharIgnoreCase(std::string_view a, std::string_view b) { return a.compare(b); }
int OemCodePage() { return 866; }
bool SetOemCodePage(int cp) { return cp == 866; }
}  // namespace parcelo::platform
