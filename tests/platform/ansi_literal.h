// ANSI(utf8, cp1251): a text as this system's ANSI code page holds it, written in both forms:
// UTF-8 natively, code page 1251 under Wine (LANG=ru_RU.UTF-8). Include it before
// platform/codepage.h: on Windows it brings <windows.h> first, whose AnsiToOem & Co. macros
// codepage.h then removes.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <string_view>

#ifdef _WIN32
#define ANSI(utf8, cp1251) std::string_view(cp1251)
#else
#define ANSI(utf8, cp1251) std::string_view(utf8)
#endif
