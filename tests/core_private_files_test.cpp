// Tests which folders the data folder's privacy closes: the user's own, never a shared one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "private_files.h"

namespace qlx {
namespace {

#ifndef _WIN32
// Each case sets up its folder inside a temporary parent of its own, calls makePrivateFolder once
// and compares the permissions with those in after. The test needs chmod and stat, so it is built
// only where _WIN32 is not defined.
TEST(PrivateFolderTest, OnlyTheUsersOwnFolderIsClosedNeverASharedOne) {
    constexpr QFile::Permissions kOpen = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther;  // 0755
    constexpr QFile::Permissions kEveryone = kOpen | QFile::WriteGroup | QFile::WriteOther;
    struct Case {
        const char* name;
        bool exists;
        QFile::Permissions before;
        bool sticky;
        QFile::Permissions after;
    };
    const Case cases[] = {
        {"missing: made private", false, {}, false, kPrivateFolder},
        {"the user's own, left open by an older version", true, kOpen, false, kPrivateFolder},
        {"shared by everyone, as /tmp is", true, kEveryone, true, kEveryone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir parent;
        const QString folder = parent.filePath(QStringLiteral("qlx4200-toolkit"));
        if (c.exists) {
            ASSERT_TRUE(QDir().mkdir(folder));
            ASSERT_TRUE(QFile::setPermissions(folder, c.before));
            if (c.sticky) {
                // QFile::Permissions has no flag for the sticky bit, so chmod sets it: 01777 is
                // the 0777 of kEveryone plus that bit. It runs after setPermissions, whose mode
                // would not carry the bit.
                ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
            }
        }
        ASSERT_TRUE(makePrivateFolder(folder));
        // Without the "user" bits, which repeat the owner's for the running user.
        EXPECT_EQ(QFile::permissions(folder) & ~QFile::Permissions(0x0F00), c.after);
        // QFile::permissions cannot show the sticky bit, so the raw mode is read. The shared
        // folder must still have it after the call.
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
        EXPECT_EQ((status.st_mode & S_ISVTX) != 0, c.sticky);
    }
}
#endif

}  // namespace
}  // namespace qlx
