// Keeps a tiny disk (tiny_disk.h) mounted while the test itself works on it through
// /proc/<child>/root, so the code under test and the assertions run in the test's own process.
#pragma once

#include <unistd.h>

#include <QString>
#include <functional>
#include <string>
#include <thread>

#include "tiny_disk.h"

namespace qlx {

// A child process holds the tiny disk in its private mount namespace until this is destroyed;
// path() names a file on it as the test process sees it.
class HeldTinyDisk {
  public:
    explicit HeldTinyDisk(TinyDiskState state,
                          std::function<void(const std::string&)> prepare = {}) {
        if (pipe(ready_) != 0 || pipe(release_) != 0) {
            status_.unavailableReason = "no pipe";
            return;
        }
        runner_ = std::thread([this, state, prepare = std::move(prepare)] {
            const TinyDiskRun run =
                runOnTinyDisk(state, prepare, [this](const std::string& folder) {
                    close(release_[1]);  // so the parent's close is seen as the end
                    const std::string where = std::to_string(getpid()) + " " + folder + "\n";
                    if (write(ready_[1], where.data(), where.size()) !=
                        static_cast<ssize_t>(where.size())) {
                        return 1;
                    }
                    char released = 0;
                    return read(release_[0], &released, 1) >= 0 ? 0 : 1;
                });
            if (!run.available) {
                status_ = run;
            }
            close(ready_[1]);
        });
        std::string where;
        char buffer[256];
        ssize_t got = 0;
        while (where.find('\n') == std::string::npos &&
               (got = read(ready_[0], buffer, sizeof buffer)) > 0) {
            where.append(buffer, static_cast<std::size_t>(got));
        }
        close(ready_[0]);
        const std::size_t blank = where.find(' ');
        const std::size_t end = where.find('\n');
        if (blank == std::string::npos || end == std::string::npos) {
            release();
            return;
        }
        root_ = QStringLiteral("/proc/%1/root%2")
                    .arg(QString::fromStdString(where.substr(0, blank)),
                         QString::fromStdString(where.substr(blank + 1, end - blank - 1)));
        status_.available = true;
    }

    ~HeldTinyDisk() { release(); }
    HeldTinyDisk(const HeldTinyDisk&) = delete;
    HeldTinyDisk& operator=(const HeldTinyDisk&) = delete;
    HeldTinyDisk(HeldTinyDisk&&) = delete;
    HeldTinyDisk& operator=(HeldTinyDisk&&) = delete;

    // For QLX_REQUIRE_TINY_DISK.
    [[nodiscard]] const TinyDiskRun& status() const { return status_; }
    // The disk's folder, and a file in it.
    [[nodiscard]] const QString& folder() const { return root_; }
    [[nodiscard]] QString path(const QString& name) const {
        return root_ + QLatin1Char('/') + name;
    }

  private:
    void release() {
        if (runner_.joinable()) {
            close(release_[1]);
            runner_.join();
            close(release_[0]);
        }
    }

    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    std::thread runner_;
    TinyDiskRun status_;
    QString root_;
};

}  // namespace qlx
