// The names of the files a setup program carries besides the listed ones, and of the files
// Create Setup reads from the builder's folder. Shared by the builder, `parcelo-cli build` and
// the installer stubs, which look for these names in the setup program.
#pragma once

#include <string>
#include <string_view>

namespace parcelo::builder {

// Stored names of the files Create Setup makes itself.
inline constexpr char kProfileCopyName[] = "parcelo.ini";
inline constexpr char kTemporaryArchiveName[] = "setup.zip";
// The file the uninstaller ships as, next to the builder.
inline constexpr char kUninstallerFileName[] = "unistall.dll";
// Installer stubs are "<interface>.pcls" files.
inline constexpr char kStubExtension[] = ".pcls";

// The uninstaller's name inside the setup program: "unistall" + program name + ".exe", the
// name the installer looks for. Here, apart from the assembly: the installer stubs need the name,
// and the assembly would bring the whole update engine into every setup program.
inline std::string UninstallerCopyName(std::string_view programName) {
    return "unistall" + std::string(programName) + ".exe";
}

}  // namespace parcelo::builder
