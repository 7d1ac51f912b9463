// The share modes of the classic open modes, kept on POSIX as Windows keeps them: a file open
// with some access and some denial keeps out every later open that would need what it denies
// or deny what it uses, for as long as it stays open.
//
// Each open file takes shared open-file-description locks (F_OFD_SETLK) on bytes far past any
// data: one byte for each access it has (read, write) and one for each it denies. It then
// looks for other opens' locks on the bytes that conflict with its own (F_OFD_GETLK). Setting
// before looking means that of two opens racing each other at least one sees the other. The
// locks are advisory: they keep out this system's programs, and they go with the last
// descriptor of the open file. A file system without such locks is used without them, and so
// is a file opened for writing only (read locks need read access).
#pragma once

#include <cstdint>

namespace parcelo::platform::posix {

// Takes the locks of the open mode `mode` (a valid mode other than fmCreate; for fmCreate pass
// read/write access denying both) on the open file `fd`. False when another open of the file
// holds it in a way this mode may not share; the caller then closes `fd`.
bool TakeShareLocks(int fd, uint16_t mode);

}  // namespace parcelo::platform::posix
