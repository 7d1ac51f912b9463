// Shell links, per-user shell folders and associated icons, checked through
// the system's own readers.
#include "common/shell/shell_services.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include <thread>

#include "platform/exception.h"
#include "tests/shell/scratch_folder.h"

namespace parcelo::shell {
namespace {

using testing::ScratchFolder;

std::string ThisProgram() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

bool IsFolder(const std::string& ansiPath) {
    DWORD attributes = GetFileAttributesA(ansiPath.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// What a shell link file says, read back through IShellLinkA.
struct LinkContents {
    std::string target, arguments, workingFolder, iconLocation;
    int iconIndex = -1;
};

LinkContents ReadLink(const std::wstring& linkFile) {
    LinkContents contents;
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return contents;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(linkFile.c_str(), STGM_READ))) {
        char text[MAX_PATH * 2] = {};
        link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
        contents.target = text;
        text[0] = '\0';
        link->GetArguments(text, sizeof text);
        contents.arguments = text;
        text[0] = '\0';
        link->GetWorkingDirectory(text, MAX_PATH);
        contents.workingFolder = text;
        text[0] = '\0';
        link->GetIconLocation(text, MAX_PATH, &contents.iconIndex);
        contents.iconLocation = text;
    }
    if (file != nullptr) file->Release();
    link->Release();
    return contents;
}

class ShellServicesTest : public ::testing::Test {
  protected:
    ComApartment com_;
    ScratchFolder folder_{L"parcelo_shell_test"};
};

TEST_F(ShellServicesTest, ComIsReadyOnThisThread) { EXPECT_TRUE(com_.Initialised()); }

TEST_F(ShellServicesTest, ShortcutReadsBackWithItsSettings) {
    // "Удаление Demo.lnk" in code page 1251: the ANSI name becomes UTF-16 for Save.
    const std::string linkName = "\xD3\xE4\xE0\xEB\xE5\xED\xE8\xE5 Demo.lnk";
    const std::wstring wideLink = folder_.Wide() + L"\\Удаление Demo.lnk";
    const std::string link = folder_.Ansi() + "\\" + linkName;
    const std::string target = ThisProgram();
    const std::string working = folder_.Ansi() + "\\";

    struct Case {
        std::string arguments, iconLocation;
    };
    // The second write replaces the first link file.
    for (const Case& c : {Case{"", ""}, Case{"/quiet \"x y\"", target}}) {
        EXPECT_EQ(CreateShortcut(target, c.arguments, working, link, c.iconLocation), S_OK);
        ASSERT_NE(GetFileAttributesW(wideLink.c_str()), INVALID_FILE_ATTRIBUTES);
        LinkContents read = ReadLink(wideLink);
        EXPECT_EQ(read.target, target);
        EXPECT_EQ(read.arguments, c.arguments);
        EXPECT_EQ(read.workingFolder, working);
        EXPECT_EQ(read.iconLocation, c.iconLocation);
        if (!c.iconLocation.empty()) {
            EXPECT_EQ(read.iconIndex, 0);
        }
    }
}

TEST_F(ShellServicesTest, ShortcutIntoAMissingFolderReportsFailureWithoutRaising) {
    const std::string link = folder_.Ansi() + "\\missing\\x.lnk";
    HRESULT result = S_OK;
    EXPECT_NO_THROW(result = CreateShortcut(ThisProgram(), "", "", link, ""));
    EXPECT_TRUE(FAILED(result));
}

TEST_F(ShellServicesTest, ShortcutWithoutTheShellLinkObjectRaises) {
    // A thread that never initialised COM cannot create the object.
    bool raised = false;
    std::thread([&] {
        try {
            CreateShortcut(ThisProgram(), "", "", folder_.Ansi() + "\\x.lnk", "");
        } catch (const platform::Exception&) {
            raised = true;
        }
    }).join();
    EXPECT_TRUE(raised);
}

TEST_F(ShellServicesTest, SystemDirsAreExistingFoldersEndingInBackslash) {
    for (const char* name : {"Programs", "Fonts"}) {
        std::string folder = GetSystemDir(name);
        ASSERT_GT(folder.size(), 1u) << name;
        EXPECT_EQ(folder.back(), '\\') << name;
        EXPECT_TRUE(IsFolder(folder.substr(0, folder.size() - 1))) << folder;
    }
}

TEST_F(ShellServicesTest, SystemDirReadsOddValuesSafely) {
    const char* kKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    const char unterminated[] = {'C', ':', '\\', 'X'};  // stored without its NUL
    RegSetValueExA(key, "ParceloTestText", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated),
                   sizeof unterminated);
    DWORD number = 7;
    RegSetValueExA(key, "ParceloTestNumber", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);

    EXPECT_EQ(GetSystemDir("ParceloTestText"), "C:\\X\\");
    EXPECT_EQ(GetSystemDir("ParceloTestNumber"), "\\");
    EXPECT_EQ(GetSystemDir("ParceloNoSuchValue"), "\\");

    RegDeleteValueA(key, "ParceloTestText");
    RegDeleteValueA(key, "ParceloTestNumber");
    RegCloseKey(key);
}

TEST_F(ShellServicesTest, AssociatedIconLeavesTheCallersPathAlone) {
    // A document's icon comes from its program, whose path the call writes back.
    const std::string document = folder_.Ansi() + "\\readme.txt";
    HANDLE created = CreateFileA(document.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    CloseHandle(created);

    // A program with icons of its own (Wine gives no default icon to one without).
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    const std::string program = std::string(system) + "\\notepad.exe";

    for (const std::string& path : {program, document}) {
        const std::string caller = path;
        HICON icon = AssociatedIcon(caller);
        EXPECT_EQ(caller, path);
        if (path == program) {
            EXPECT_NE(icon, nullptr);
        }
        if (icon != nullptr) DestroyIcon(icon);
    }
}

TEST_F(ShellServicesTest, NoShellCallForAPathTooLongForItAndAPlainDocumentIcon) {
    // Under Wine the call crashed inside and never returned for a path of 270 characters.
    const std::string tooLong = folder_.Ansi() + "\\" + std::string(300, 'x') + ".txt";
    EXPECT_EQ(AssociatedIcon(tooLong), nullptr);
    HICON plain = GenericFileIcon(16);
    ASSERT_NE(plain, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(plain, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 16);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(plain);
}

}  // namespace
}  // namespace parcelo::shell
