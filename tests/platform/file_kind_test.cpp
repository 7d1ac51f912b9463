// What a name stands for and which file it is: kinds, identities, and the streams that stand
// for regular files only.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_identity.h"
#include "platform/file_kind.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace parcelo::platform {
namespace {

using parcelo::testing::TTempFolder;

TEST(FileKind, NamesAreNothingAFileOrAFolder) {
    TTempFolder dir;
    { TFileStream f(dir / "f.txt", fmCreate); }
    ASSERT_TRUE(CreateFolders(dir / "sub"));
    EXPECT_EQ(FileKindOf(dir / "f.txt"), TFileKind::Regular);
    EXPECT_EQ(FileKindOf(dir / "sub"), TFileKind::Folder);
    EXPECT_EQ(FileKindOf(dir / "none"), TFileKind::None);
    // An empty name gives None, the same as a missing one, and raises no error.
    EXPECT_EQ(FileKindOf(""), TFileKind::None);
    EXPECT_FALSE(IsLink(dir / "f.txt"));
    EXPECT_FALSE(IsLink(dir / "none"));
    // NotRegularFileText turns a kind into the reason sentence, here the one for a folder.
    EXPECT_EQ(NotRegularFileText(TFileKind::Folder), "It is a folder, not a regular file");
}

TEST(FileIdentity, TellsFilesApartWhateverTheSpelling) {
    TTempFolder dir;
    { TFileStream f(dir / "a.txt", fmCreate); }
    { TFileStream f(dir / "b.txt", fmCreate); }
    const auto a = FileIdentityOf(dir / "a.txt");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(FileIdentityOf(dir / "a.txt"), a);
    // Path() ends in a separator, so this builds another spelling of the same name, such as
    // d/./a.txt for d/a.txt. That spelling must still give a's identity.
    EXPECT_EQ(FileIdentityOf(dir.Path() + "." + std::string(1, dir.Path().back()) + "a.txt"), a);
    EXPECT_NE(FileIdentityOf(dir / "b.txt"), a);
    EXPECT_TRUE(FileIdentityOf(dir.Path()).has_value()) << "folders have one too";
    // A missing name has no identity: the result is an empty optional rather than an error.
    EXPECT_FALSE(FileIdentityOf(dir / "none").has_value());
}

}  // namespace
}  // namespace parcelo::platform
