// POSIX names that are no regular file: FIFOs, devices, sockets and links. A file stream
// refuses them at once (a FIFO never holds the program up), links are seen for what they are.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/file_identity.h"
#include "platform/file_kind.h"
#include "platform/file_stream.h"
#include "platform/search.h"
#include "tests/support/temp_folder.h"

namespace parcelo::platform {
namespace {

using parcelo::testing::TTempFolder;

// A listening-less UNIX socket bound at `path`; the descriptor stays open for the test.
int BindSocket(const std::string& path) {
    // The descriptor is closed by the caller once its checks are done, so the socket name stays
    // bound in the folder meanwhile.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // At most size minus one bytes are copied into the zeroed address, so sun_path always ends in
    // a terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // EXPECT rather than ASSERT, because gtest's fatal assertions work only in functions returning
    // void. Binding is what creates the socket's name in the folder.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

TEST(FileKindPosix, DevicesFifosAndSocketsAreRefusedByFileStreams) {
    TTempFolder dir;
    // Nothing ever writes to this FIFO, so an open that waited for a writer would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const int socket = BindSocket(dir / "sock");
    for (const std::string& name :
         {dir / "fifo", dir / "sock", std::string("/dev/null"), std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileKindOf(name), TFileKind::Special);
        // fmCreate is tried too, so creating over an existing device must also be refused. The
        // check after the loop confirms the device is still there.
        for (const uint16_t mode : {uint16_t(fmOpenRead | fmShareDenyNone),
                                    uint16_t(fmOpenReadWrite | fmShareDenyWrite), fmCreate}) {
            try {
                TFileStream f(name, mode);
                ADD_FAILURE() << "opened with mode " << mode;
            } catch (const EFileStreamError& e) {
                // Only a substring is checked, because the start of the message differs between
                // opening and creating.
                EXPECT_NE(std::string(e.what()).find("It is a device, FIFO or socket, not a "
                                                     "regular file"),
                          std::string::npos)
                    << e.what();
            }
        }
    }
    struct stat st;
    // /dev/null must still be a character device, so no mode deleted it or put a regular file in
    // its place.
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "a device was replaced by a file";
    ::close(socket);
}

// Windows gives the reason in the system's language; POSIX gives Windows' English words.
TEST(FileKindPosix, AFileKeptOutByAShareModeSaysItIsInUse) {
    TTempFolder dir;
    { TFileStream f(dir / "a.zip", fmCreate); }
    TFileStream writer(dir / "a.zip", fmOpenReadWrite | fmShareDenyWrite);
    try {
        TFileStream second(dir / "a.zip", fmOpenReadWrite | fmShareDenyWrite);
        FAIL() << "a second writer got in";
    } catch (const EFileStreamError& e) {
        // The message is compared whole, so the reason must be exactly this fixed sentence, with
        // no closing period and no text from the system.
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + (dir / "a.zip") +
                      "\". The process cannot access the file because it is being used by "
                      "another process");
    }
}

TEST(FileKindPosix, LinksAreSeenAndFollowed) {
    TTempFolder dir;
    { TFileStream f(dir / "a.txt", fmCreate); }
    ASSERT_EQ(::symlink((dir / "a.txt").c_str(), (dir / "sym").c_str()), 0);
    // A hard link is only a second name of a.txt, so below it is neither a link nor another file.
    ASSERT_EQ(::link((dir / "a.txt").c_str(), (dir / "hard").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "none").c_str(), (dir / "dangling").c_str()), 0);
    ASSERT_EQ(::symlink(dir.Path().c_str(), (dir / "dirlink").c_str()), 0);
    // IsLink looks at the name itself, not at its target, so a dangling link counts too.
    EXPECT_TRUE(IsLink(dir / "sym"));
    EXPECT_TRUE(IsLink(dir / "dangling"));
    EXPECT_TRUE(IsLink(dir / "dirlink"));
    EXPECT_FALSE(IsLink(dir / "hard"));
    // FileKindOf follows links, so the dangling one reports None because its target is missing.
    EXPECT_EQ(FileKindOf(dir / "sym"), TFileKind::Regular);
    EXPECT_EQ(FileKindOf(dir / "dangling"), TFileKind::None);
    EXPECT_EQ(FileKindOf(dir / "dirlink"), TFileKind::Folder);
    const auto a = FileIdentityOf(dir / "a.txt");
    // Identities follow links too, and the hard link shares a.txt's identity because it names the
    // same file.
    EXPECT_EQ(FileIdentityOf(dir / "sym"), a);
    EXPECT_EQ(FileIdentityOf(dir / "hard"), a);
    EXPECT_EQ(FileIdentityOf(dir / "dirlink"), FileIdentityOf(dir.Path()));
}

TEST(FileKindPosix, SearchesTellSpecialFilesApart) {
    TTempFolder dir;
    { TFileStream f(dir / "a.txt", fmCreate); }
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    TFileSearch search;
    TSearchRec rec;
    int regular = 0, special = 0;
    // First fills rec with the first match and returns whether there was one. Next does the same
    // for each further match until it returns false.
    for (bool more = search.First(dir / "*", 0x3F, rec); more; more = search.Next(rec)) {
        // A count rises only when the entry is found and flagged right, so a missing entry or a
        // wrong Special flag leaves it at 0.
        if (rec.Name == "a.txt") regular += rec.Special ? 0 : 1;
        if (rec.Name == "fifo") special += rec.Special ? 1 : 0;
    }
    EXPECT_EQ(regular, 1);
    EXPECT_EQ(special, 1);
}

// A search for folders alone still finds every folder, through a link too, and attributes
// them as a full search does.
TEST(FileKindPosix, AFolderSearchFindsFoldersAndLinksToThem) {
    TTempFolder dir;
    { TFileStream f(dir / "a.txt", fmCreate); }
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "sublink").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "a.txt").c_str(), (dir / "filelink").c_str()), 0);
    std::set<std::string> folders;
    TFileSearch search;
    TSearchRec rec;
    // Only entries with faDirectory in Attr are kept, so the expected set also shows that
    // filelink, a link to a file, is left out.
    for (bool more = search.First(dir / "*", 0x16, rec, true); more; more = search.Next(rec)) {
        if ((rec.Attr & faDirectory) != 0) folders.insert(rec.Name);
    }
    EXPECT_EQ(folders, (std::set<std::string>{".", "..", "sub", "sublink"}));
}

}  // namespace
}  // namespace parcelo::platform
