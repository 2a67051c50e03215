// Declares the frame splitter and the pseudo-terminal server of qlx4200-sim.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

#include "simulated_board.h"

namespace qlx {

// Cuts request frames out of the bytes that come in: from a "(" to the next ")". Bytes before a
// "(" are line noise and dropped; a "(" before the ")" starts the frame again.
class FrameSplitter {
  public:
    void append(const QByteArray& bytes) { buffer_.append(bytes); }
    std::optional<QByteArray> next();

  private:
    QByteArray buffer_;
};

// A pseudo-terminal in raw mode whose other end is served by a SimulatedBoard.
class PtyServer {
  public:
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;
    PtyServer(PtyServer&& other) noexcept;
    PtyServer& operator=(PtyServer&&) = delete;
    ~PtyServer();

    // Opens the pair; on failure returns nullopt with the reason in `error`.
    static std::optional<PtyServer> open(QString& error);

    [[nodiscard]] const QString& devicePath() const { return devicePath_; }

    // Called with every frame that comes in, before the board answers it.
    using FrameHook = std::function<void(const QByteArray& frame)>;

    // Answers frames in their order (late replies after their real delay, and the replies after
    // a late one no earlier than it) until `stop` becomes non-zero.
    void serve(SimulatedBoard& board, const std::atomic<bool>& stop,
               const FrameHook& beforeEachFrame = {});

  private:
    PtyServer(int master, int slave, QString devicePath);

    int master_;
    int slave_;  // held open so the line stays up while no client has it open
    QString devicePath_;
};

}  // namespace qlx
