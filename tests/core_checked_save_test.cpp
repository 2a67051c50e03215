// Saving a file whole or not at all: full and read-only disks, pieces cut off, the target kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "checked_save.h"
#include "held_tiny_disk.h"

namespace qlx {
namespace {

// The old bytes planted in a target, so that a test can tell an untouched file from a replaced
// one.
const QByteArray kOldContent = "registro anterior";

// Gives the same empty array for an empty file and for one that cannot be opened, so a check that
// a file is absent has to go through filesIn instead.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros return from this helper only: a failure marks the test as failed, but the
// caller still runs its next line.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Everything in the folder but the file that fills the disk.
QStringList filesIn(const QString& folder) {
    // Hidden brings in names that start with a dot, so a leftover temporary file of that sort
    // would be noticed. System brings in pipes and symbolic links whose target is missing, which
    // Files alone leaves out.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

// Run in the tiny disk's child: a file there before the disk is made full or read-only.
void prepareOldFile(const std::string& folder) {
    // A failed open is passed over in silence here. The test finds out later, when the target's
    // bytes do not match kOldContent.
    FILE* old = std::fopen((folder + "/dados.csv").c_str(), "w");
    if (old != nullptr) {
        std::fwrite(kOldContent.constData(), 1, kOldContent.size(), old);
        std::fclose(old);
    }
}

// One page of the disk, held by a file the test removes to free exactly that much.
void prepareOldFileAndReserve(const std::string& folder) {
    prepareOldFile(folder);
    FILE* reserve = std::fopen((folder + "/reserva").c_str(), "w");
    if (reserve != nullptr) {
        std::fputc('r', reserve);
        std::fclose(reserve);
    }
}

TEST(CheckedSave, AFullOrReadOnlyDiskFailsWithItsReasonAndLeavesTheTargetAsItWas) {
    const struct {
        const char* name;
        TinyDiskState state;
        qsizetype size;
        QString reason;
    } cases[] = {
        // Under the write buffers of the usual file classes: the failure only shows at the end.
        {"full disk, small file", TinyDiskState::full, 40, "não há espaço livre no disco"},
        {"full disk, large file", TinyDiskState::full, 40000, "não há espaço livre no disco"},
        {"read-only, small file", TinyDiskState::readOnly, 40,
         "sem permissão para gravar nesse local"},
        {"read-only, large file", TinyDiskState::readOnly, 40000,
         "sem permissão para gravar nesse local"},
    };
    // Each round gets disks of its own, so nothing written in one case changes the free space or
    // the files of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HeldTinyDisk disk(c.state, prepareOldFile);
        QLX_REQUIRE_TINY_DISK(disk.status());
        const QString target = disk.path(QStringLiteral("dados.csv"));
        const std::optional<SaveFailure> failure = saveWholeFile(target, QByteArray(c.size, 'x'));
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->reason(), c.reason) << failure->systemError.toStdString();
        EXPECT_EQ(fileBytes(target), kOldContent);
        // The target's name alone must be left: a temporary file that outlived the failed save
        // would show up here as a second name.
        EXPECT_EQ(filesIn(disk.folder()), QStringList{QStringLiteral("dados.csv")});

        // The same failure with no file there before: the save must not leave an empty or partial
        // file under the new name.
        const HeldTinyDisk empty(c.state);
        const QString fresh = empty.path(QStringLiteral("novo.csv"));
        EXPECT_TRUE(saveWholeFile(fresh, QByteArray(c.size, 'x')).has_value());
        EXPECT_TRUE(filesIn(empty.folder()).isEmpty())
            << filesIn(empty.folder()).join(' ').toStdString();
    }
}

TEST(CheckedSave, ASaveReplacesTheWholeFileAndKeepsItsPermissions) {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("dados.csv"));
    // Longer than the new content on purpose: 47 bytes against 4. Writing over the start without
    // truncating would leave 43 old bytes at the end.
    writeFile(target, "a much longer old content that must not survive");
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    // Read back instead of reusing the flags set above, since Qt also reports the current user's
    // own permissions, which would make the two values differ.
    const QFile::Permissions permissions = QFile::permissions(target);
    EXPECT_FALSE(saveWholeFile(target, "novo").has_value());
    EXPECT_EQ(fileBytes(target), QByteArray("novo"));
    EXPECT_EQ(QFile::permissions(target), permissions);
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("dados.csv")});

    // Through a symbolic link the linked file changes and the link stays.
    const QString link = folder.filePath(QStringLiteral("atalho.csv"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(saveWholeFile(link, "pelo atalho").has_value());
    // Renaming a finished file onto the link's own path would turn the link into a regular file,
    // and the target would keep "novo".
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(target), QByteArray("pelo atalho"));
}

TEST(CheckedSave, OnlyARegularFileOrANewOneInAWritableFolderIsATarget) {
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("fila"));
    // Opening a pipe for writing normally waits until something reads from it, so a save that
    // opened this path before checking its type could hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    writeFile(folder.filePath(QStringLiteral("velho.csv")), kOldContent);
    const struct {
        const char* name;
        QString path;
        QString reason;  // empty: accepted
    } cases[] = {
        {"new file", folder.filePath(QStringLiteral("novo.csv")), {}},
        {"existing file", folder.filePath(QStringLiteral("velho.csv")), {}},
        {"folder", folder.path(), "o caminho escolhido é uma pasta"},
        {"named pipe", fifo, "o caminho escolhido não é um arquivo comum"},
        {"missing folder", folder.filePath(QStringLiteral("sumiu/x.csv")), "a pasta não existe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The check has to come before the save: for "novo.csv" the save creates the file, and the
        // path would no longer be a new one.
        const std::optional<SaveFailure> refused = checkSaveTarget(c.path);
        EXPECT_EQ(refused ? refused->reason() : QString(), c.reason);
        // A save refuses the same targets and leaves them as they are.
        const std::optional<SaveFailure> failure = saveWholeFile(c.path, "x");
        EXPECT_EQ(failure ? failure->reason() : QString(), c.reason);
    }
    // Still there and still not a regular file, so the refused save did not put one in the pipe's
    // place.
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    EXPECT_TRUE(QFileInfo(folder.path()).isDir());

    const HeldTinyDisk readOnly(TinyDiskState::readOnly);
    QLX_REQUIRE_TINY_DISK(readOnly.status());
    const std::optional<SaveFailure> refused =
        checkSaveTarget(readOnly.path(QStringLiteral("x.csv")));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reason(), QStringLiteral("sem permissão para gravar nesse local"));
}

TEST(CheckedSave, APieceThatDoesNotFitIsCutOffAndTheWholeOnesAreSaved) {
    const HeldTinyDisk disk(TinyDiskState::full, prepareOldFileAndReserve);
    QLX_REQUIRE_TINY_DISK(disk.status());
    // Frees the reserved page on the full disk, so some pieces fit before space runs out. With
    // 4096 bytes free, 40 pieces of 100 take 4000, and the 41st finds room for only 96 of its
    // bytes and has to be cut off.
    ASSERT_TRUE(QFile::remove(disk.path(QStringLiteral("reserva"))));
    const QString target = disk.path(QStringLiteral("dados.csv"));
    StreamingSave save(target);
    ASSERT_TRUE(save.open());
    const QByteArray piece(100, 'p');
    QByteArray whole;
    // A piece joins the expected content only after its append succeeded, so the refused one is
    // never counted.
    while (save.append(piece)) {
        whole += piece;
        // Ends the loop after 1000 pieces if the disk takes everything, instead of running
        // forever.
        ASSERT_LT(whole.size(), 100000) << "the disk never filled up";
    }
    EXPECT_EQ(save.savedSize(), whole.size());
    EXPECT_EQ(save.failure()->reason(), QStringLiteral("não há espaço livre no disco"));
    // A single byte might still fit where 100 did not, but accepting it would leave a gap after
    // the lost piece.
    EXPECT_FALSE(save.append("x")) << "an append after a failure";
    EXPECT_EQ(fileBytes(target), kOldContent) << "replaced before the commit";
    // The earlier failure does not block the commit: the pieces already accepted still replace the
    // old file.
    EXPECT_TRUE(save.commit());
    EXPECT_EQ(fileBytes(target), whole);
    EXPECT_EQ(filesIn(disk.folder()), QStringList{QStringLiteral("dados.csv")});
}

TEST(CheckedSave, EndingAtOnceKeepsTheWholePiecesOrLeavesNothingNew) {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("dados.csv"));
    {
        StreamingSave save(target);
        ASSERT_TRUE(save.open());
        // Nothing was appended, so no file may appear, not even an empty one.
        save.finishAtOnce();
        EXPECT_TRUE(filesIn(folder.path()).isEmpty());
    }
    {
        StreamingSave save(target);
        ASSERT_TRUE(save.open());
        ASSERT_TRUE(save.append("cabeçalho"));
        ASSERT_TRUE(save.append("\r\nlinha"));
        save.finishAtOnce();
        EXPECT_EQ(fileBytes(target), QByteArray("cabeçalho\r\nlinha"));
    }
    // Checked after both blocks have closed, so it also covers what the destructors leave behind.
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("dados.csv")});

    // Once committed, or discarded, there is nothing left to finish.
    {
        StreamingSave save(target);
        ASSERT_TRUE(save.open());
        ASSERT_TRUE(save.append("novo"));
        save.discard();
        // Must do nothing after the discard; otherwise "novo" would replace the content saved by
        // the block before.
        save.finishAtOnce();
    }
    EXPECT_EQ(fileBytes(target), QByteArray("cabeçalho\r\nlinha"));
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("dados.csv")});
}

// A file that must be new is never put over another: a taken name is refused, or numbered.
TEST(CheckedSave, ANewFileNeverReplacesAnother) {
    QTemporaryDir folder;
    const QString taken = folder.filePath(QStringLiteral("Relatorio_A.pdf"));
    writeFile(taken, kOldContent);
    const std::optional<SaveFailure> refused = saveNewFile(taken, "novo");
    ASSERT_TRUE(refused.has_value());
    // The system's own text is taken from the failure itself, so the check holds whatever wording
    // the system gives.
    EXPECT_EQ(refused->reason(),
              QStringLiteral("erro de gravação: já existe um arquivo com esse nome (%1)")
                  .arg(refused->systemError));
    EXPECT_EQ(fileBytes(taken), kOldContent);
    // A symbolic link is a taken name too, whatever it points at.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("nenhum")),
                            folder.filePath(QStringLiteral("link.pdf"))));
    EXPECT_TRUE(saveNewFile(folder.filePath(QStringLiteral("link.pdf")), "novo").has_value());
    // Writing through the dangling link would have created this file, even though the link itself
    // looked unchanged.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("nenhum"))));

    const FreeNameSave second =
        saveUnderFreeName(folder.path(), QStringLiteral("Relatorio_A.pdf"), "segundo");
    // Numbering starts at 2 and goes before the extension. The next call finds both the plain name
    // and (2) taken, and so ends at (3).
    EXPECT_EQ(second.path, folder.filePath(QStringLiteral("Relatorio_A (2).pdf")));
    const FreeNameSave third =
        saveUnderFreeName(folder.path(), QStringLiteral("Relatorio_A.pdf"), "terceiro");
    EXPECT_EQ(third.path, folder.filePath(QStringLiteral("Relatorio_A (3).pdf")));
    EXPECT_EQ(fileBytes(taken), kOldContent);
    EXPECT_EQ(fileBytes(second.path), QByteArray("segundo"));
    EXPECT_EQ(fileBytes(third.path), QByteArray("terceiro"));
    QStringList files = filesIn(folder.path());
    // Puts the names in a fixed order for the comparison. A space sorts before a dot, so the
    // numbered names come ahead of the plain one.
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("Relatorio_A (2).pdf"),
                                  QStringLiteral("Relatorio_A (3).pdf"),
                                  QStringLiteral("Relatorio_A.pdf"), QStringLiteral("link.pdf")}));

    // Any other failure ends the numbering with its reason.
    const FreeNameSave gone =
        saveUnderFreeName(folder.filePath(QStringLiteral("nao-ha")), QStringLiteral("R.pdf"), "x");
    // A missing folder is not a taken name, so trying further numbers could not help; the path
    // stays empty and the failure carries the reason.
    EXPECT_TRUE(gone.path.isEmpty());
    ASSERT_TRUE(gone.failure.has_value());
    EXPECT_EQ(gone.failure->reason(), QStringLiteral("a pasta não existe"));
}

}  // namespace
}  // namespace qlx
