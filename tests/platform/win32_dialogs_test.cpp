// The standard dialogs on Windows, driven by a helper thread that finds the shown box and
// answers it. Wine shows windows only with an X display: ctest runs this under Xvfb.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/dialogs.h"
#include "support/dialog_driver.h"

namespace parcelo::platform {
namespace {

using testing::DialogDriver;

// Wine shows windows only with an X display; without one the dialog tests are skipped.
class Win32Dialogs : public ::testing::Test {
  protected:
    // Probes with a 1×1 popup STATIC window: a null handle means Wine has no display, so the test
    // is skipped; otherwise the probe is destroyed at once.
    void SetUp() override {
        HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     nullptr, nullptr);
        if (probe == nullptr) GTEST_SKIP() << "no display: run under Xvfb to show dialogs";
        DestroyWindow(probe);
    }
};

// Sends the same WM_COMMAND a real button click sends, BN_CLICKED with the button's handle;
// PostMessageA queues it and returns without waiting for the dialog to handle it.
void Click(HWND box, int id) {
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

TEST_F(Win32Dialogs, OverwriteQuestionHasFourAnswers) {
    const struct {
        int button;
        TOverwriteAnswer answer;
    } cases[] = {{IDYES, TOverwriteAnswer::Yes},
                 {IDNO, TOverwriteAnswer::No},
                 {100, TOverwriteAnswer::NoToAll},
                 {101, TOverwriteAnswer::YesToAll},
                 {IDCANCEL, TOverwriteAnswer::Closed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        std::string text;
        // The driver runs this on the box titled "Confirm": it walks the child windows and keeps
        // the text of one that begins with "Overwrite", the find() == 0 being a prefix test,
        // before clicking.
        DialogDriver driver(L"Confirm", [&](HWND box) {
            char buffer[512] = {};
            for (HWND child = GetWindow(box, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                GetWindowTextA(child, buffer, sizeof buffer);
                if (std::string(buffer).find("Overwrite") == 0) text = buffer;
            }
            Click(box, c.button);
        });
        // AskOverwrite stays open until the posted click arrives, then returns the answer for that
        // button; Found() confirms the driver actually met the box.
        EXPECT_EQ(AskOverwrite("Overwrite file \"a\" with \"b\""), c.answer);
        EXPECT_TRUE(driver.Found());
        EXPECT_EQ(text, "Overwrite file \"a\" with \"b\"");
    }
}

TEST_F(Win32Dialogs, PasswordBoxMasksWhatIsTyped) {
    LONG style = 0;
    LRESULT passwordChar = 0;
    // The control with id 300 is read for its style and password character before the text is put
    // in through WM_SETTEXT and OK is clicked.
    DialogDriver driver(L"Password for \"x.txt\"", [&](HWND box) {
        const HWND edit = GetDlgItem(box, 300);
        style = GetWindowLongA(edit, GWL_STYLE);
        passwordChar = SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0);
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("s3cret"));
        Click(box, IDOK);
    });
    // Starts as "old" so the test shows OK replaces the variable with what was typed.
    std::string password = "old";
    EXPECT_TRUE(AskPassword("Password for \"x.txt\"", "Enter password: ", password));
    EXPECT_TRUE(driver.Found());
    EXPECT_NE(style & ES_PASSWORD, 0);
    EXPECT_NE(passwordChar, 0);
    EXPECT_EQ(password, "s3cret");

    // Cancel makes AskPassword return false and leave the caller's string untouched.
    DialogDriver cancel(L"Password for \"y\"", [](HWND box) { Click(box, IDCANCEL); });
    std::string kept = "keep";
    EXPECT_FALSE(AskPassword("Password for \"y\"", "Enter password: ", kept));
    EXPECT_EQ(kept, "keep");
}

TEST_F(Win32Dialogs, FailureBoxOffersAbortRetryIgnore) {
    const struct {
        int button;
        TFailureAnswer answer;
    } cases[] = {{IDABORT, TFailureAnswer::Abort},
                 {IDRETRY, TFailureAnswer::Retry},
                 {IDIGNORE, TFailureAnswer::Ignore}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The failure box is also titled "Confirm", so the same driver title finds it.
        DialogDriver driver(L"Confirm", [&](HWND box) { Click(box, c.button); });
        EXPECT_EQ(AskFailureAction("Disk full. File processing error, possibly disk is full"),
                  c.answer);
        EXPECT_TRUE(driver.Found());
    }
}

}  // namespace
}  // namespace parcelo::platform
