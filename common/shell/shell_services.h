// Windows shell services shared by the builder and the installer stubs.
// Paths and names are ANSI strings in the system's ANSI code page; texts shown
// on screen go through the W functions.
#pragma once

#include <windows.h>

#include <string>

namespace parcelo::shell {

// Initialises COM (single-threaded apartment) on the calling UI thread for the
// object's lifetime. Create one at the start of each program's entry.
class ComApartment {
  public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool Initialised() const { return initialised_; }

  private:
    bool initialised_ = false;
};

// The per-user shell folder `name` ("Programs", "Fonts") from HKCU
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" followed
// by "\". A missing key or value reads as empty, so the result is "\" alone.
std::string GetSystemDir(const std::string& name);

// Writes the shell link `linkFile` (replacing it) through the ShellLink object:
// SetPath, SetIconLocation(iconLocation, 0), SetArguments, SetWorkingDirectory,
// IPersistFile::Save in that order. Raises platform::Exception when the object
// cannot be created. Returns the first failing HRESULT of the calls (S_OK when
// all succeeded); callers may ignore it and rely on the link file existing.
HRESULT CreateShortcut(const std::string& target, const std::string& arguments,
                       const std::string& workingFolder, const std::string& linkFile,
                       const std::string& iconLocation);

// Shows the folder browser owned by `owner`, rooted at the desktop, titled
// "Выберите путь установки", file-system folders only. On OK stores the chosen
// path (no final "\" unless a drive root) in `folder` and returns true; on
// Cancel leaves `folder` unchanged and returns false.
bool BrowseForFolder(HWND owner, std::string& folder);

// Opens `address` with the shell's "open" verb, shown normally, owned by
// `owner`. The result is ignored.
void OpenWebAddress(HWND owner, const std::string& address);

// The shell's associated icon (index 0) of the file at `path`, or nullptr.
// The caller owns the icon and destroys it (DestroyIcon) once its image list
// holds a copy. `path` is never written to. A path of MAX_PATH characters or
// more, which the call cannot take, gives nullptr without asking the shell.
HICON AssociatedIcon(const std::string& path);

// The shell's icon of a file it knows nothing about (a plain document), `size`
// pixels square, or nullptr. The caller owns it as above. Asks for no file.
HICON GenericFileIcon(int size);

// Restricts DLL loading to the system folder. Called first thing by every
// program: setup programs run from download folders where a planted DLL
// would otherwise load.
void RestrictDllSearchToSystem();

}  // namespace parcelo::shell
