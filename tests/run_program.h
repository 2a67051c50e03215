// Runs a program to its end and keeps what it wrote, for the tests' own servers and files.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <vector>

namespace qlx {

// True when `program` (looked up in PATH) ran in `folder` and exited with 0; `output` gets its
// standard output and error, through a file in `folder`. posix_spawn rather than QProcess:
// ThreadSanitizer sees its children, so the sender's thread can be checked meanwhile.
inline bool runProgram(const QString& program, const QStringList& arguments, const QString& folder,
                       QString* output) {
    const QString outputPath = QDir(folder).filePath(QStringLiteral("command-output"));
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString& argument : arguments) {
        words.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outputFile = outputPath.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const QByteArray where = folder.toLocal8Bit();
    pid_t child = 0;
    // The child starts in `folder`, which the postgres user can enter.
    const QByteArray previous = QDir::currentPath().toLocal8Bit();
    const bool changed = ::chdir(where.constData()) == 0;
    const int spawned = posix_spawnp(&child, argv.front(), &actions, nullptr, argv.data(), environ);
    if (changed) {
        (void)::chdir(previous.constData());
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const bool ended = spawned == 0 && ::waitpid(child, &status, 0) == child;
    QFile file(outputPath);
    *output = file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qlx
