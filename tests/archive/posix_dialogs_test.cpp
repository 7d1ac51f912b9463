// Without dialogs (POSIX), the component's default questions answer at once with the safe
// answer: overwrite -> No, password -> skip the file, failure -> Abort.
#include <gtest/gtest.h>

#include "archive/archiver.h"

namespace parcelo {
namespace {

TEST(PosixDefaults, QuestionsAnswerWithoutAsking) {
    TZipArchiver a;
    a.Options.OverwriteMode = omPrompt;
    std::string dest = "out.txt";
    bool confirm = true;
    a.DoConfirmOverwrite("in.txt", dest, confirm);
    EXPECT_FALSE(confirm);
    EXPECT_EQ(a.Options.OverwriteMode, omPrompt);
    EXPECT_EQ(dest, "out.txt");

    std::string password = "given";
    bool skip = false;
    a.DoPassword("locked.txt", password, skip);
    EXPECT_TRUE(skip);
    EXPECT_EQ(password, "given");

    TZAAction action = fxaIgnore;
    a.DoProcessFileFailure("a.txt", poExtract, 19, 9, "Cannot create file \"a.txt\"", action);
    EXPECT_EQ(action, fxaAbort);
}

}  // namespace
}  // namespace parcelo
