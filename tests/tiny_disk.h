// Runs a piece of a test against a tiny file system that is full or read-only, in a child process
// with a private mount namespace, so the machine's own disks are never filled.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace qlx {

enum class TinyDiskState {
    full,      // every block taken: creating a file works, writing its content fails
    readOnly,  // mounted read-only after `prepare` ran
};

// What a child reports when it cannot make its namespace or its file system.
inline constexpr int kTinyDiskUnavailable = 77;

struct TinyDiskRun {
    bool available = false;
    int exitCode = -1;
    std::string unavailableReason;
};

namespace tiny_disk_detail {

inline bool writeFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// A private mount namespace: as root directly, otherwise inside a user namespace of our own.
inline bool enterPrivateMountNamespace() {
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return false;
        }
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return false;
        }
    }
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Takes every free block of the file system that holds `dir`.
inline void fillUp(const std::string& dir) {
    FILE* filler = std::fopen((dir + "/.filler").c_str(), "w");
    if (filler == nullptr) {
        return;
    }
    std::setvbuf(filler, nullptr, _IONBF, 0);
    const char block[512] = {};
    while (std::fwrite(block, 1, sizeof block, filler) == sizeof block) {
    }
    std::fclose(filler);
}

}  // namespace tiny_disk_detail

// Forks; the child mounts an 8 KB tmpfs on a new folder, runs `prepare(folder)` (which may fill
// the disk's last blocks with test files), makes the file system full or read-only, runs
// `body(folder)` and exits with its result. The parent waits and returns what happened. The child
// must not use gtest assertions; it reports through its exit code (0 for success).
inline TinyDiskRun runOnTinyDisk(TinyDiskState state,
                                 const std::function<void(const std::string&)>& prepare,
                                 const std::function<int(const std::string&)>& body) {
    char folderTemplate[] = "/tmp/qlx-tiny-disk-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) {
        return {false, -1, "no temporary folder"};
    }
    const std::string folder = folderTemplate;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        using namespace tiny_disk_detail;
        if (!enterPrivateMountNamespace() ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8k,mode=0777") != 0) {
            std::_Exit(kTinyDiskUnavailable);
        }
        if (prepare) {
            prepare(folder);
        }
        if (state == TinyDiskState::full) {
            fillUp(folder);
        } else if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            std::_Exit(kTinyDiskUnavailable);
        }
        std::_Exit(body(folder));
    }
    TinyDiskRun run;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        run.unavailableReason = "fork failed";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kTinyDiskUnavailable) {
        run.unavailableReason = "no private mount namespace with a tmpfs can be made here";
    } else {
        run.available = true;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    rmdir(folder.c_str());
    return run;
}

}  // namespace qlx

// Skips the test with the reason when no tiny disk can be made; under CI, where the capability is
// installed, that is a failure instead.
#define QLX_REQUIRE_TINY_DISK(run)                                                          \
    do {                                                                                    \
        if (!(run).available) {                                                             \
            if (std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true") { \
                FAIL() << (run).unavailableReason;                                          \
            }                                                                               \
            GTEST_SKIP() << (run).unavailableReason;                                        \
        }                                                                                   \
    } while (false)
