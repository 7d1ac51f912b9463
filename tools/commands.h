// The commands of parcelo-cli. Each returns the exit status: 0 when everything succeeded,
// 1 when an entry failed. Errors that concern the whole archive are raised (EZAException,
// the platform's stream errors) and turned into status 1 by main.
#pragma once

#include "tools/cli_args.h"

namespace parcelo::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// One line per entry in directory order: method, compressed size, uncompressed size, CRC-32
// (8 lower-case hex digits), modification time "YYYY-MM-DD hh:mm:ss", external attributes
// (8 hex digits), stored name; separated by tabs.
int RunList(const TRequest& request);

// Unpacks every entry without writing files, checking size and CRC-32: "OK<tab>name" or
// "FAILED<tab>name<tab>message" per entry.
int RunTest(const TRequest& request);

// Extracts the entries matching the mask below the destination with the engine's Extract
// and its default options; a failing entry prints "FAILED<tab>name<tab>message".
int RunExtract(const TRequest& request);

// Makes the archive anew (or, with --add, adds to it) with one Add per file or mask, all in
// one batch, compressing --jobs entries at once (one per processor by default). A file that fails
// prints "FAILED<tab>name<tab>message" and is left out; an argument that chooses no file at all
// fails the whole command (nothing is written, and an archive made anew is removed again).
int RunCreate(const TRequest& request);

// Writes the stub followed by the archive to the output (MakeSFX).
int RunSfx(const TRequest& request);

// Makes a setup program from a saved profile as the builder's Create Setup does: the stub
// (a bare name is NAME.pcls next to parcelo-cli, else a path) followed by the archive of
// "parcelo.ini", the uninstaller when the profile asks for it (--uninstaller, by default
// "unistall.dll" next to parcelo-cli) and the listed files. A listed file that cannot go in
// prints the builder's warning and fails; an unreadable stub raises before anything is
// written.
int RunBuild(const TRequest& request);

}  // namespace parcelo::cli
