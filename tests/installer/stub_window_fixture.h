// What the stub window tests share: the real system with the running setup program and the
// user's shell folders redirected into a temporary folder, scripted message boxes, and a
// setup program of this test run's own (its registry key removed afterwards).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/runtime/windows_system.h"
#include "common/shell/shell_services.h"
#include "platform/files.h"
#include "tests/installer/setup_maker.h"
#include "ui/application.h"
#include "ui/scripted_dialogs.h"
#include "ui/text.h"

namespace parcelo::testing {

// The real system, with the running setup program and the shell folders redirected. Programs
// it starts are recorded (and started for real); `onPause` runs at the install's last pause,
// when the window shows the install's own state.
class TRedirectedSystem : public installer::TWindowsSystem {
  public:
    std::string executable, programs, fonts;
    std::function<void()> onPause;
    struct Started {
        std::string path, workingFolder;
    };
    std::vector<Started> started;

    std::string OwnExecutable() override { return executable; }
    // The setup program started without arguments, whatever the test runner was given.
    std::string CommandLine() override { return "\"" + executable + "\""; }
    std::optional<std::string> ShellFolder(const std::string& name) override {
        return name == "Programs" ? programs : fonts;
    }
    void Sleep(int) override {
        if (onPause) onPause();
    }
    void StartProgram(const std::string& path, const std::string& workingFolder) override {
        started.push_back({path, workingFolder});
        TWindowsSystem::StartProgram(path, workingFolder);
    }
};

// The uninstall key of the program `name`.
inline std::string UninstallKeyOf(const std::string& name) {
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
}

// A fixture for the window TForm: TStubWindowTest<TForm>::MakeForm() builds it on the setup
// program of `spec_` (made on first use unless `system_.executable` was set).
template <class TForm>
class TStubWindowTest : public ::testing::Test {
  protected:
    TStubWindowTest() : app_(GetModuleHandleW(nullptr)) {
        app_.SetTitle("Setup Parcelo");
        app_.SetDialogs(&dialogs_);
        GetCurrentDirectoryW(MAX_PATH, savedFolder_);
        system_.programs = folder_ / "programs";
        system_.fonts = folder_ / "windows\\Fonts";
        platform::CreateFolders(system_.programs);
        platform::CreateFolders(system_.fonts);
        // A name of this test run's own, so that its registry key is its own too.
        spec_.name = "StubTest" + std::to_string(GetCurrentProcessId());
        spec_.description = ui::ToAnsi("Описание программы");
        spec_.files = {{"prog.exe", "program"}, {"readme.txt", "read me"}};
    }
    ~TStubWindowTest() override {
        SetCurrentDirectoryW(savedFolder_);
        RegDeleteTreeA(HKEY_CURRENT_USER, UninstallKeyOf(spec_.name).c_str());
    }

    std::unique_ptr<TForm> MakeForm() {
        if (system_.executable.empty()) system_.executable = MakeSetup(folder_, spec_);
        return std::make_unique<TForm>(app_, system_);
    }
    // Makes the running setup program one without an archive, so start-up fails.
    void BreakSetup() {
        system_.executable = folder_ / "broken.exe";
        WriteFileBytes(system_.executable, "MZ without an archive");
    }
    // The uninstaller's path after an install.
    std::string MovedUninstaller() const {
        return folder_ / "windows\\unistall" + spec_.name + ".exe";
    }
    std::string Group() const { return system_.programs + "\\" + spec_.name + "\\"; }
    // The plain and wizard windows' frame: a client area of `width` by `height`, a system menu
    // but no sizing or minimize/maximize boxes, the program's name in the caption.
    void ExpectDialogFrame(const TForm& form, int width, int height) {
        RECT client;
        GetClientRect(form.Handle(), &client);
        EXPECT_EQ(client.right, width);
        EXPECT_EQ(client.bottom, height);
        const LONG style = GetWindowLongW(form.Handle(), GWL_STYLE);
        EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
        EXPECT_TRUE(style & WS_SYSMENU);
        EXPECT_EQ(form.Caption(), "Setup: " + spec_.name);
    }
    // The one message box of a successful install, owned by `window` and captioned with the
    // program's name.
    void ExpectSuccessBox(HWND window) {
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        EXPECT_EQ(dialogs_.messages[0].text, spec_.name + " успешно установлена!");
        EXPECT_EQ(dialogs_.messages[0].caption, "Setup: " + spec_.name);
        EXPECT_EQ(dialogs_.messages[0].owner, window);
        EXPECT_EQ(dialogs_.messages[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    }

    // After an install stopped and undone: the question was asked and answered, the end told
    // in an information box, the window closed, and nothing of the install is left.
    void ExpectCancelled(HWND window, const std::string& target) {
        ASSERT_EQ(dialogs_.messages.size(), 2u);
        EXPECT_EQ(dialogs_.messages[0].text,
                  "Прервать установку? Всё, что уже установлено, будет удалено.");
        EXPECT_EQ(dialogs_.messages[0].type & 0xF, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(dialogs_.messages[1].text,
                  "Установка отменена. Программа не установлена, всё осталось как было.");
        EXPECT_EQ(dialogs_.messages[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
        EXPECT_FALSE(IsWindow(window));
        EXPECT_FALSE(platform::FolderExists(target));
        EXPECT_FALSE(platform::FolderExists(Group()));
        EXPECT_FALSE(platform::FileExists(MovedUninstaller()));
        HKEY key = nullptr;
        EXPECT_NE(
            RegOpenKeyExA(HKEY_CURRENT_USER, UninstallKeyOf(spec_.name).c_str(), 0, KEY_READ, &key),
            ERROR_SUCCESS);
        if (key) RegCloseKey(key);
    }

    shell::ComApartment com_;  // as every program has: the shortcuts need it
    TTempFolder folder_;
    testing::ScriptedDialogs dialogs_;
    ui::Application app_;
    TRedirectedSystem system_;
    TSetupSpec spec_;
    wchar_t savedFolder_[MAX_PATH]{};
};

// "left,top widthxheight" of a control's bounds, for layout checks.
template <class Rect>
std::string BoundsText(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) +
           "x" + std::to_string(r.height);
}

}  // namespace parcelo::testing
