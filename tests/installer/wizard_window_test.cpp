// wizardstub's window in-process under Wine: its controls against the layout table, the page
// flow as a table of steps (Next, Back on pages 1 and 0, the install, the finish), the finish
// with one program file (started for real with the install folder as its working folder) and
// with two (only closes), a program that cannot start, a failed start-up and a folder refused
// before the install page.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "installer/wizard/unit1.h"
#include "platform/files.h"
#include "tests/installer/stub_window_fixture.h"
#include "ui/text.h"

namespace parcelo::wizard {
namespace {

using testing::ReadFileBytes;

using WizardWindowTest = testing::TStubWindowTest<TForm1>;

// The probe program built beside this test (tests/installer/start_probe.cpp).
std::string ProbeProgram() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string self(path);
    return ReadFileBytes(self.substr(0, self.find_last_of('\\') + 1) + "start_probe.exe");
}

// The file `path` once it exists (up to 30 seconds), else empty.
std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 300 && !platform::FileExists(path); ++i) Sleep(100);
    return platform::FileExists(path) ? ReadFileBytes(path) : std::string();
}

TEST_F(WizardWindowTest, ControlsFollowTheLayoutTable) {
    auto form = MakeForm();
    ExpectDialogFrame(*form, 539, 337);

    using testing::BoundsText;
    EXPECT_EQ(BoundsText(form->Shape1.Bounds()), "0,0 539x75");
    EXPECT_EQ(BoundsText(form->Image1.Bounds()), "9,11 90x57");
    EXPECT_NE(form->Image1.Bitmap(), nullptr);
    EXPECT_EQ(form->Image1.Cursor(), ui::CursorShape::kHand);
    // The header: "Setup -" and the name label, both Tahoma 19 pixels.
    EXPECT_EQ(form->Label12.Caption(), "Setup -");
    EXPECT_EQ(form->Label12.Bounds().left, 110);
    EXPECT_EQ(form->Label12.Bounds().top, 13);
    EXPECT_EQ(form->Label1.Caption(), spec_.name);
    EXPECT_EQ(form->Label1.Bounds().left, 178);
    EXPECT_EQ(form->Label1.Bounds().top, 13);
    EXPECT_EQ(BoundsText(form->Label2.Bounds()), "111,36 354x31");
    EXPECT_EQ(form->Label2.Caption(),
              "процесс установки программы, для инсталляция программного обеспечения следуйте "
              "инструкции мастера");
    EXPECT_GE(form->Label3.Bounds().top, 337);  // below the client area, never seen

    ASSERT_EQ(form->Notebook2.PageCount(), 4);
    for (int page = 0; page < 4; ++page)
        EXPECT_EQ(BoundsText(form->Notebook2.Page(page).Bounds()), "0,77 539x212");
    EXPECT_EQ(BoundsText(form->Label10.Bounds()), "32,40 417x121");
    EXPECT_EQ(form->Label10.Caption(), "Описание программы");
    EXPECT_EQ(form->Label11.Caption(), "Для продолжения установки нажмите кнопку \"Далее\"");
    EXPECT_EQ(form->Label6.Caption(), "Выберите каталог для размещения программы:");
    EXPECT_EQ(form->Edit1.Bounds().left, 30);
    EXPECT_EQ(form->Edit1.Bounds().top, 67);
    EXPECT_EQ(form->Edit1.Bounds().width, 347);
    EXPECT_EQ(form->Edit1.Text(), system_.programs.substr(0, 3) + "Program Files\\" + spec_.name);
    EXPECT_EQ(form->Button3.Text(), "Обзор...");
    EXPECT_EQ(form->Label9.Caption(), "Для установки программы нажмите кнопку \"Установить\"");
    EXPECT_EQ(form->Label7.Caption(), "Производиться установка:");
    EXPECT_EQ(form->Label8.Caption(), "Распаковка файлов...");
    EXPECT_EQ(form->Label8.FontStyle(), ui::kFontBold);
    EXPECT_EQ(BoundsText(form->ProgressBar1.Bounds()), "32,110 477x17");
    EXPECT_EQ(form->ProgressBar1.Position(), 0);
    EXPECT_EQ(form->Label4.Caption(), "Программа успешно установлена на компьютер!");
    EXPECT_EQ(form->Label4.FontStyle(), ui::kFontBold);
    EXPECT_EQ(form->CheckBox1.Text(), "Запустить программу");
    EXPECT_EQ(form->Label5.Caption(), "Для завершения установки нажмите кнопку \"Завершить\"");

    EXPECT_EQ(BoundsText(form->Button1.Bounds()), "13,301 79x25");
    EXPECT_EQ(form->Button1.Text(), "Отмена");
    EXPECT_EQ(BoundsText(form->Button4.Bounds()), "358,301 79x25");
    EXPECT_EQ(form->Button4.Text(), "<< Назад");
    EXPECT_EQ(BoundsText(form->Button2.Bounds()), "447,301 79x25");
    EXPECT_EQ(form->Button2.Text(), "Далее >>");
    EXPECT_TRUE(dialogs_.messages.empty());
    form->Show();
    EXPECT_EQ(GetFocus(), form->Button2.Handle());  // Enter steps through the wizard
}

// One step of the wizard and what the window shows after it.
struct Step {
    enum Action { kStart, kNext, kBack } action;
    int page;
    const char* nextCaption;  // Button2
    bool nextEnabled;
    bool backEnabled;  // Button4
};

void ExpectWindow(const TForm1& form, const Step& step) {
    EXPECT_EQ(form.Notebook2.PageIndex(), step.page);
    EXPECT_EQ(form.Button2.Text(), step.nextCaption);
    EXPECT_EQ(form.Button2.Enabled(), step.nextEnabled);
    EXPECT_EQ(form.Button4.Text(), "<< Назад");
    EXPECT_EQ(form.Button4.Enabled(), step.backEnabled);
    EXPECT_EQ(form.Button1.Text(), "Отмена");
    EXPECT_TRUE(form.Button1.Enabled());
}

void RunSteps(TForm1& form, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        if (steps[i].action == Step::kNext) form.Button2.Click();
        if (steps[i].action == Step::kBack) form.Button4.Click();
        ExpectWindow(form, steps[i]);
    }
}

TEST_F(WizardWindowTest, PagesStepForwardAndBackThenInstallAndStartTheProgram) {
    spec_.files = {{"prog.exe", ProbeProgram()}, {"readme.txt", "read me"}};
    auto form = MakeForm();
    form->Show();
    const std::string target = folder_ / "my app";  // a blank: the path must be quoted
    // What the window shows while the install runs.
    Step during{Step::kStart, 2, "Установить", false, false};
    std::string status, runCaption;
    system_.onPause = [&] {
        ExpectWindow(*form, during);
        status = form->Label8.Caption();
        runCaption = form->CheckBox1.Text();
    };
    RunSteps(*form, {
                        {Step::kStart, 0, "Далее >>", true, false},
                        {Step::kNext, 1, "Установить", true, true},
                        {Step::kBack, 0, "Далее >>", true, true},
                        {Step::kBack, 0, "Далее >>", true, true},  // nothing before page 0
                        {Step::kNext, 1, "Установить", true, true},
                    });
    form->Edit1.SetText(ui::FromAnsi(target));
    RunSteps(*form, {{Step::kNext, 3, "Завершить", true, false}});
    EXPECT_EQ(status, "Регистрация компонентов...");
    EXPECT_EQ(runCaption, "Запустить программу " + spec_.name);
    EXPECT_EQ(form->Label8.Caption(), "Установка выполнена");
    EXPECT_TRUE(form->CheckBox1.Checked());
    EXPECT_TRUE(form->CheckBox1.Enabled());
    EXPECT_FALSE(app_.BusyCursor());
    EXPECT_TRUE(dialogs_.messages.empty());  // no message box on success
    EXPECT_EQ(ReadFileBytes(target + "\\readme.txt"), "read me");
    EXPECT_EQ(ReadFileBytes(MovedUninstaller()), "uninstaller bytes");
    EXPECT_TRUE(platform::FileExists(Group() + "prog.exe.lnk"));

    const HWND window = form->Handle();
    form->Button2.Click();  // "Завершить"
    EXPECT_FALSE(IsWindow(window));
    ASSERT_EQ(system_.started.size(), 1u);
    EXPECT_EQ(system_.started[0].path, target + "\\prog.exe");
    EXPECT_EQ(system_.started[0].workingFolder, target + "\\");
    // The program itself tells where it runs and how it was called.
    EXPECT_EQ(WaitForFile(target + "\\started.txt"),
              ui::FromAnsi(target) + "\n\"" + ui::FromAnsi(target) + "\\prog.exe\"\n");
}

TEST_F(WizardWindowTest, TwoProgramFilesClearTheRunBoxAndFinishOnlyCloses) {
    spec_.files = {{"prog.exe", "program"}, {"tool.exe", "tool"}};
    auto form = MakeForm();
    form->Edit1.SetText(ui::FromAnsi(folder_ / "app"));
    form->Button2.Click();
    form->Button2.Click();
    ASSERT_EQ(form->Notebook2.PageIndex(), 3);
    EXPECT_FALSE(form->CheckBox1.Checked());
    EXPECT_FALSE(form->CheckBox1.Enabled());
    const HWND window = form->Handle();
    form->Button2.Click();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(system_.started.empty());
    EXPECT_TRUE(dialogs_.messages.empty());
}

// Enter pressed or "Установить" clicked again while the install seemed to hang in its last
// pause must not press "Завершить" (starting the program) the moment the finish page shows.
TEST_F(WizardWindowTest, KeysAndClicksDuringTheLastPauseDoNotFinish) {
    auto form = MakeForm();
    form->Show();
    form->Edit1.SetText(ui::FromAnsi(folder_ / "app"));
    system_.onPause = [&] {
        PostMessageW(form->Handle(), WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(form->Handle(), WM_KEYUP, VK_RETURN, 0);
        PostMessageW(form->Button2.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(form->Button2.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    };
    form->Button2.Click();
    form->Button2.Click();
    app_.ProcessMessages();
    EXPECT_TRUE(IsWindow(form->Handle()));
    EXPECT_EQ(form->Notebook2.PageIndex(), 3);
    EXPECT_TRUE(system_.started.empty());
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(WizardWindowTest, ProgramThatCannotStartIsToldAndTheWindowCloses) {
    auto form = MakeForm();  // prog.exe holds text, not a program
    form->Edit1.SetText(ui::FromAnsi(folder_ / "app"));
    form->Button2.Click();
    form->Button2.Click();
    ASSERT_TRUE(form->CheckBox1.Checked());
    const HWND window = form->Handle();
    form->Button2.Click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text.find("Не удалось запустить программу «"), 0u);
    EXPECT_EQ(dialogs_.messages[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WizardWindowTest, FailedStartUpCannotReachTheInstallPage) {
    BreakSetup();
    auto form = MakeForm();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(form->Caption(), "Setup Parcelo");
    EXPECT_EQ(form->Label1.Caption(), "Установка");
    RunSteps(*form, {
                        {Step::kNext, 1, "Установить", false, true},
                        {Step::kNext, 1, "Установить", false, true},  // pressed anyway
                        {Step::kBack, 0, "Далее >>", true, true},
                    });
}

TEST_F(WizardWindowTest, RefusedFolderKeepsTheFolderPage) {
    auto form = MakeForm();
    form->Button2.Click();
    form->Edit1.SetText("relative\\folder");
    form->Button2.Click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    ExpectWindow(*form, {Step::kStart, 1, "Установить", true, true});
    EXPECT_FALSE(platform::FileExists(MovedUninstaller()));
}

// "Отмена" while the files are unpacked asks whether to stop; "Да" undoes the install and
// closes the wizard, never showing its finish page.
TEST_F(WizardWindowTest, CancelDuringTheInstallUndoesItAndNeverShowsTheFinish) {
    auto form = MakeForm();
    form->Show();
    const std::string target = folder_ / "app";
    form->Button2.Click();
    form->Edit1.SetText(ui::FromAnsi(target));
    const HWND window = form->Handle();
    dialogs_.messageAnswers = {IDYES};
    PostMessageW(form->Button1.Handle(), BM_CLICK, 0, 0);
    form->Button2.Click();
    ExpectCancelled(window, target);
}

}  // namespace
}  // namespace parcelo::wizard
