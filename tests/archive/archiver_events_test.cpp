// The component's dispatchers: defaults without a handler, what a handler sees and what the
// engine reads back, the "/" and "\" rules, and the standard questions' answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archiver.h"

namespace parcelo {
namespace {

using platform::TFailureAnswer;
using platform::TOverwriteAnswer;

// A component whose standard questions are scripted and counted.
class ArchiverEvents : public ::testing::Test {
  protected:
    // Installs the three standard questions as lambdas. Each one appends the text it was shown to
    // questions and returns the answer the test last stored in the fields below, so a test sets an
    // answer first and then calls a dispatcher.
    void SetUp() override {
        a.Dialogs.ConfirmOverwrite = [this](const std::string& text) {
            questions.push_back(text);
            return overwriteAnswer;
        };
        // The box gets the caption, the prompt and the current password, joined with "|" for the
        // record. Only when passwordGiven is it given "typed" back. A false return stands for a
        // box that was not confirmed.
        a.Dialogs.InputPassword = [this](const std::string& caption, const std::string& prompt,
                                         std::string& password) {
            questions.push_back(caption + "|" + prompt + "|" + password);
            if (passwordGiven) password = "typed";
            return passwordGiven;
        };
        a.Dialogs.ConfirmFailure = [this](const std::string& text) {
            questions.push_back(text);
            return failureAnswer;
        };
    }

    TZipArchiver a{"Archiver"};
    // Stays empty whenever a handler answers in place of a box, which several tests check.
    std::vector<std::string> questions;
    // These answers apply until a test changes them: confirm the overwrite, type a password, and
    // abort on a failure.
    TOverwriteAnswer overwriteAnswer = TOverwriteAnswer::Yes;
    bool passwordGiven = true;
    TFailureAnswer failureAnswer = TFailureAnswer::Abort;
};

TEST_F(ArchiverEvents, ProgressEventsDefaultToGoOn) {
    // Cancel is set to true before each call, which proves the dispatcher itself writes false when
    // no handler is set.
    bool cancel = true;
    a.DoOverallProgress(50, poAdd, ppProcess, cancel);
    EXPECT_FALSE(cancel);
    cancel = true;
    a.DoFileProgress("a/b.txt", 50, poAdd, ppProcess, cancel);
    EXPECT_FALSE(cancel);
    cancel = true;
    a.DoCopyTempFileProgress(50, ppProcess, cancel);
    EXPECT_FALSE(cancel);

    std::vector<std::string> seen;
    // From here each handler records what it saw and sets Cancel to true, so the test can check
    // that the dispatcher passes the handler's choice back to its caller.
    a.OnOverallProgress = [&](TZABaseArchiver& sender, double progress, TZAProcessOperation op,
                              TZAProgressPhase phase, bool& c) {
        EXPECT_EQ(&sender, &a);
        EXPECT_FALSE(c) << "the handler starts from Cancel = False";
        // The operation and phase are printed as integers, so poExtract appears as 4 and ppEnd as
        // 2 in the expected string below.
        seen.push_back("overall " + std::to_string(int(progress)) + " " + std::to_string(op) + " " +
                       std::to_string(phase));
        c = true;
    };
    a.OnFileProgress = [&](TZABaseArchiver&, const std::string& name, double progress,
                           TZAProcessOperation, TZAProgressPhase, bool& c) {
        // The name is recorded as the handler receives it. The engine passes "dir/sub/file.txt",
        // and the handler sees "dir\\sub\\file.txt".
        seen.push_back("file " + name + " " + std::to_string(int(progress)));
        c = true;
    };
    a.OnCopyTempFileProgress = [&](TZABaseArchiver&, double, TZAProgressPhase, bool& c) {
        seen.push_back("temp");
        c = true;
    };
    a.DoOverallProgress(100, poExtract, ppEnd, cancel);
    EXPECT_TRUE(cancel);
    cancel = false;
    a.DoFileProgress("dir/sub/file.txt", 25, poExtract, ppProcess, cancel);
    EXPECT_TRUE(cancel);
    cancel = false;
    a.DoCopyTempFileProgress(1, ppStart, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"overall 100 4 2", "file dir\\sub\\file.txt 25", "temp"}));
}

// Without a handler, confirm becomes true even though it started false. A handler also starts from
// true, gets the name unchanged with its backslashes, and can refuse by writing false.
TEST_F(ArchiverEvents, ConfirmProcessFileStartsConfirmed) {
    bool confirm = false;
    a.DoConfirmProcessFile("x", poAdd, nullptr, confirm);
    EXPECT_TRUE(confirm);
    a.OnConfirmProcessFile = [&](TZABaseArchiver&, const std::string& name, TZAProcessOperation op,
                                 bool& c) {
        EXPECT_TRUE(c);
        EXPECT_EQ(name, "c:\\src\\a.txt");
        EXPECT_EQ(op, poMove);
        c = false;
    };
    a.DoConfirmProcessFile("c:\\src\\a.txt", poMove, nullptr, confirm);
    EXPECT_FALSE(confirm);
}

TEST_F(ArchiverEvents, OverwriteQuestionAndItsAnswers) {
    // Each answer maps to a confirm value and to the overwrite mode left behind. YesToAll switches
    // to omAlways and NoToAll to omNever, so later files are not asked about. Closed counts as No.
    const struct {
        TOverwriteAnswer answer;
        bool confirm;
        TZAOverwriteMode mode;
    } cases[] = {{TOverwriteAnswer::Yes, true, omPrompt},
                 {TOverwriteAnswer::No, false, omPrompt},
                 {TOverwriteAnswer::YesToAll, true, omAlways},
                 {TOverwriteAnswer::NoToAll, false, omNever},
                 {TOverwriteAnswer::Closed, false, omPrompt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // The mode is reset to omPrompt on every pass, because YesToAll and NoToAll change it.
        a.Options.OverwriteMode = omPrompt;
        overwriteAnswer = c.answer;
        questions.clear();
        std::string dest = "C:\\out\\a.txt";
        // Confirm is seeded with the opposite of the expected value, so a dispatcher that left it
        // untouched would fail.
        bool confirm = !c.confirm;
        a.DoConfirmOverwrite("C:\\src\\a.txt", dest, confirm);
        EXPECT_EQ(confirm, c.confirm);
        EXPECT_EQ(a.Options.OverwriteMode, c.mode);
        // The question names the destination first and the source second.
        EXPECT_EQ(questions, (std::vector<std::string>{
                                 "Overwrite file \"C:\\out\\a.txt\" with \"C:\\src\\a.txt\""}));
    }
    // A handler answers instead, and may name another destination.
    questions.clear();
    a.OnConfirmOverwrite = [](TZABaseArchiver&, const std::string& source, std::string& dest,
                              bool& confirm) {
        dest = source + ".new";
        confirm = true;
    };
    std::string dest = "d";
    bool confirm = false;
    a.DoConfirmOverwrite("s", dest, confirm);
    EXPECT_TRUE(confirm);
    EXPECT_EQ(dest, "s.new");
    EXPECT_TRUE(questions.empty());
}

// With no OnPassword handler, the box is asked. Its caption quotes the file name, its prompt is
// "Enter password: ", and it is handed the current password "start".
TEST_F(ArchiverEvents, PasswordBoxOrHandler) {
    std::string password = "start";
    bool skip = false;
    a.DoPassword("secret.txt", password, skip);
    EXPECT_FALSE(skip);
    EXPECT_EQ(password, "typed");
    EXPECT_EQ(questions,
              (std::vector<std::string>{"Password for \"secret.txt\"|Enter password: |start"}));

    // A box that returns false sets skip to true and leaves the password as it was.
    passwordGiven = false;
    password = "start";
    a.DoPassword("secret.txt", password, skip);
    EXPECT_TRUE(skip) << "a box not confirmed skips the file";
    EXPECT_EQ(password, "start");

    // Once a handler is set, the box is never shown. The handler decides both the password and
    // skip; here skip ends false even though it started true.
    a.OnPassword = [](TZABaseArchiver&, const std::string& name, std::string& p, bool& s) {
        p = "for " + name;
        s = false;
    };
    skip = true;
    a.DoPassword("f", password, skip);
    EXPECT_EQ(password, "for f");
    EXPECT_FALSE(skip);
}

// Each dialog answer maps to the matching TZAAction. The action starts as fxaRetry, so the Retry
// case alone cannot tell a written value from an untouched one.
TEST_F(ArchiverEvents, FailureQuestionAndItsAnswers) {
    const struct {
        TFailureAnswer answer;
        TZAAction action;
    } cases[] = {{TFailureAnswer::Retry, fxaRetry},
                 {TFailureAnswer::Ignore, fxaIgnore},
                 {TFailureAnswer::Abort, fxaAbort}};
    for (const auto& c : cases) {
        failureAnswer = c.answer;
        questions.clear();
        TZAAction action = fxaRetry;
        a.DoProcessFileFailure("a.txt", poAdd, 33, 12, "Cannot open file \"a.txt\"", action);
        EXPECT_EQ(action, c.action);
        // The question is the message given, followed by ". File processing error, possibly disk
        // is full".
        EXPECT_EQ(questions,
                  (std::vector<std::string>{
                      "Cannot open file \"a.txt\". File processing error, possibly disk is full"}));
    }
    // A volume that cannot be had aborts without asking.
    questions.clear();
    TZAAction action = fxaIgnore;
    // The pair native 45 and code 24 turns the action from fxaIgnore into fxaAbort, and no
    // question is asked.
    a.DoProcessFileFailure("v", poExtract, 45, 24, "m", action);
    EXPECT_EQ(action, fxaAbort);
    EXPECT_TRUE(questions.empty());

    // A handler sees every value and starts from Ignore.
    a.OnProcessFileFailure = [](TZABaseArchiver&, const std::string& name, TZAProcessOperation op,
                                int32_t native, int32_t code, const std::string& message,
                                TZAAction& act) {
        // The caller passes fxaAbort, yet the handler sees fxaIgnore, so the dispatcher resets the
        // action before calling the handler.
        EXPECT_EQ(act, fxaIgnore);
        EXPECT_EQ(name, "b");
        EXPECT_EQ(op, poExtract);
        EXPECT_EQ(native, 45);
        EXPECT_EQ(code, 24);
        EXPECT_EQ(message, "msg");
        act = fxaRetry;
    };
    action = fxaAbort;
    a.DoProcessFileFailure("b", poExtract, 45, 24, "msg", action);
    EXPECT_EQ(action, fxaRetry);
}

TEST_F(ArchiverEvents, VolumeRequestsWithoutHandlersNeverPrompt) {
    std::string volume = "v1";
    bool cancel = true;
    // With the default smNone spanning mode, a blank volume request without a handler leaves
    // cancel false.
    a.DoRequestBlankVolume(2, volume, cancel);
    EXPECT_FALSE(cancel);
    a.SetSpanningMode(smSpanning);
    // Runs all five volume dispatchers, seeding each cancel flag with the opposite of the expected
    // value before the call.
    const auto all = [&](bool expected) {
        bool c = !expected;
        a.DoRequestBlankVolume(2, volume, c);
        EXPECT_EQ(c, expected);
        c = !expected;
        a.DoRequestFirstVolume(volume, c);
        EXPECT_EQ(c, expected);
        c = !expected;
        a.DoRequestLastVolume(volume, c);
        EXPECT_EQ(c, expected);
        c = !expected;
        a.DoRequestMiddleVolume(3, volume, c);
        EXPECT_EQ(c, expected);
        c = !expected;
        a.DoDiskFull(3, volume, c);
        EXPECT_EQ(c, expected);
    };
    all(true);  // spanned, nobody to ask: cancelled
    // This handler covers only middle-volume requests. It fills in the volume name, and its answer
    // goes back unchanged with no box shown.
    a.OnRequestMiddleVolume = [](TZABaseArchiver&, int32_t number, std::string& name, bool& c) {
        name = "disk" + std::to_string(number);
        c = false;
    };
    cancel = true;
    a.DoRequestMiddleVolume(7, volume, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(volume, "disk7");
    EXPECT_TRUE(questions.empty());
}

// OnStoreFile sees the stored name with backslashes. The name it returns is converted back to
// slashes, so "other\\dir\\sub\\a.txt" is stored as "other/dir/sub/a.txt". The attribute and
// comment come back as written.
TEST_F(ArchiverEvents, StoreFileShowsBackslashesAndStoresSlashes) {
    std::string name = "dir/sub/a.txt";
    uint32_t attr = 0x20;
    std::string comment;
    // The original path is passed through as given, with its drive and backslashes.
    a.DoStoreFile(name, attr, comment, "C:\\dir\\sub\\a.txt");
    EXPECT_EQ(name, "dir/sub/a.txt") << "without a handler nothing changes";

    a.OnStoreFile = [](TZABaseArchiver&, std::string& n, uint32_t& at, std::string& c,
                       const std::string& original) {
        EXPECT_EQ(n, "dir\\sub\\a.txt");
        EXPECT_EQ(original, "C:\\dir\\sub\\a.txt");
        n = "other\\" + n;
        at = 0x21;
        c = "note";
    };
    a.DoStoreFile(name, attr, comment, "C:\\dir\\sub\\a.txt");
    EXPECT_EQ(name, "other/dir/sub/a.txt");
    EXPECT_EQ(attr, 0x21u);
    EXPECT_EQ(comment, "note");
}

// Unlike DoStoreFile, DoExtractFile converts "dir/a.txt" to backslashes even with no handler. A
// handler's new name is kept exactly as written.
TEST_F(ArchiverEvents, ExtractFileAlwaysGetsBackslashes) {
    std::string name = "dir/a.txt";
    uint32_t attr = 0x20;
    a.DoExtractFile(name, attr, "");
    EXPECT_EQ(name, "dir\\a.txt");
    a.OnExtractFile = [](TZABaseArchiver&, std::string& n, uint32_t&, const std::string& c) {
        EXPECT_EQ(n, "x\\y");
        EXPECT_EQ(c, "comment");
        n = "renamed";
    };
    name = "x/y";
    a.DoExtractFile(name, attr, "comment");
    EXPECT_EQ(name, "renamed");
}

}  // namespace
}  // namespace parcelo
