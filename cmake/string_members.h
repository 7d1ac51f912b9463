// Included first in every Windows C++ source (see CMakeLists.txt). The C++ library ships the
// members of std::string and std::wstring compiled once, in two objects that a static link
// takes whole, each with the unwind tables of every member: about 70 KB in every installer
// stub, of which the stubs call a small part. The library's documented switch value -1 turns
// off only those prebuilt strings, so each program compiles the members it calls and the
// link-time optimisation keeps just those.
#pragma once

#include <cstddef>  // the library's configuration

#ifdef __GLIBCXX__
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1
#endif
