// Serves a simulated board on a pseudo-terminal, with replies sent at their due time.
#include "pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>

namespace qlx {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxFrameBytes = 256;
// Longest wait in one poll, and so about how long serve() takes to notice `stop` while the line is
// quiet.
constexpr int kIdlePollMs = 100;

QString osError(const char* what) {
    return QString::fromLatin1(what) + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(errno));
}

// Writes in as many parts as the terminal takes, since the master is non-blocking. A full buffer
// or an interrupted call is tried again after a wait for room; on another error the remaining
// bytes are dropped without a report.
void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (written > 0) {
            done += written;
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, kIdlePollMs);
        } else {
            return;
        }
    }
}

}  // namespace

// Call it until it returns nullopt: one append can bring several frames or part of one, and an
// unfinished frame waits for more bytes, up to kMaxFrameBytes. Traced with "xx(a(b)c": dropping
// the noise leaves "(a(b)c", the ")" is at 4 and the last "(" before it at 2, so "(b)" is returned
// and "c" stays, to be dropped later as noise.
std::optional<QByteArray> FrameSplitter::next() {
    const qsizetype start = buffer_.indexOf('(');
    if (start < 0) {
        buffer_.clear();
        return std::nullopt;
    }
    buffer_.remove(0, start);
    const qsizetype end = buffer_.indexOf(')');
    if (end < 0) {
        if (buffer_.size() > kMaxFrameBytes) {
            buffer_.clear();
        }
        return std::nullopt;
    }
    const qsizetype restart = buffer_.lastIndexOf('(', end);
    QByteArray frame = buffer_.mid(restart, end - restart + 1);
    buffer_.remove(0, end + 1);
    return frame;
}

PtyServer::PtyServer(int master, int slave, QString devicePath)
    : master_(master), slave_(slave), devicePath_(std::move(devicePath)) {}

// `other` is left with -1 for both descriptors, so its destructor closes nothing and each
// descriptor has one owner. open() relies on this move to return the server in an optional.
PtyServer::PtyServer(PtyServer&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      slave_(std::exchange(other.slave_, -1)),
      devicePath_(std::move(other.devicePath_)) {}

PtyServer::~PtyServer() {
    if (slave_ >= 0) {
        ::close(slave_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

std::optional<PtyServer> PtyServer::open(QString& error) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        error = osError("posix_openpt");
        return std::nullopt;
    }
    std::array<char, 128> name{};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name.data(), name.size()) != 0) {
        // The message is made before close(), which may change errno.
        error = osError("preparing the pseudo-terminal");
        ::close(master);
        return std::nullopt;
    }
    const int slave = ::open(name.data(), O_RDWR | O_NOCTTY);
    termios line{};
    if (slave < 0 || ::tcgetattr(slave, &line) != 0) {
        error = osError("opening the terminal side");
        ::close(master);
        return std::nullopt;
    }
    // Raw: no echo, no line editing, no translation of CR/LF; the bytes pass as they are.
    ::cfmakeraw(&line);
    ::cfsetspeed(&line, B115200);
    if (::tcsetattr(slave, TCSANOW, &line) != 0 ||
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK) != 0) {
        error = osError("setting raw mode");
        ::close(slave);
        ::close(master);
        return std::nullopt;
    }
    return PtyServer(master, slave, QString::fromLocal8Bit(name.data()));
}

void PtyServer::serve(SimulatedBoard& board, const std::atomic<bool>& stop,
                      const FrameHook& beforeEachFrame) {
    FrameSplitter splitter;
    std::multimap<Clock::time_point, QByteArray> due;  // replies by the time they go out
    Clock::time_point lastFrame = Clock::now();
    std::array<char, 512> chunk{};

    while (!stop) {
        int waitMs = kIdlePollMs;
        if (!due.empty()) {
            const auto untilNext = std::chrono::duration_cast<std::chrono::milliseconds>(
                due.begin()->first - Clock::now());
            // Wakes for the next reply or after 100 ms, whichever is sooner. An overdue reply
            // gives a negative difference, raised to 0 because poll takes a negative timeout as no
            // limit.
            waitMs = std::clamp(static_cast<int>(untilNext.count()), 0, kIdlePollMs);
        }
        pollfd in{master_, POLLIN, 0};
        if (::poll(&in, 1, waitMs) > 0 && (in.revents & POLLIN) != 0) {
            const ssize_t got = ::read(master_, chunk.data(), chunk.size());
            if (got > 0) {
                splitter.append(QByteArray(chunk.data(), got));
            }
        }
        while (const std::optional<QByteArray> frame = splitter.next()) {
            const Clock::time_point now = Clock::now();
            // The board's clock moves on by the real time since the frame before, or since serve()
            // began for the first one.
            board.advanceSeconds(std::chrono::duration<double>(now - lastFrame).count());
            lastFrame = now;
            if (beforeEachFrame) {
                beforeEachFrame(*frame);
            }
            const BoardReply reply = board.handleFrame(*frame);
            if (!reply.bytes.isEmpty()) {
                // One frame after the other: a prompt reply waits for a late one before it.
                Clock::time_point goesOut = now + std::chrono::milliseconds(reply.delayMs);
                if (!due.empty()) {
                    // The map is sorted by time, so its last entry is the latest reply waiting.
                    // With one due at 7000 ms, a reply ready at 5200 ms is moved to 7000 ms; equal
                    // times keep the order of insertion, so it still goes second.
                    goesOut = std::max(goesOut, std::prev(due.end())->first);
                }
                due.emplace(goesOut, reply.bytes);
            }
        }
        while (!due.empty() && due.begin()->first <= Clock::now()) {
            writeAll(master_, due.begin()->second);
            due.erase(due.begin());
        }
    }
}

}  // namespace qlx
