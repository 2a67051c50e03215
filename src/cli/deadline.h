// Declares the time limit of a run (--timeout) and the ports that keep to it.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "serial_port_seam.h"

namespace qlx::cli {

// Thrown from a port call or a wait once the run's time is up; runCli ends the run with it.
struct TimeLimitReached {};

// When the run must end, on the environment's clock; without a limit, never.
class Deadline {
  public:
    using Clock = std::chrono::steady_clock;

    Deadline(std::function<Clock::time_point()> now, std::optional<double> seconds);

    [[nodiscard]] bool passed() const;
    // `timeoutMs` cut to the time left; throws TimeLimitReached when none is left.
    [[nodiscard]] int cut(int timeoutMs) const;
    // `due`, or the limit when that comes first.
    [[nodiscard]] Clock::time_point limit(Clock::time_point due) const;
    [[nodiscard]] Clock::time_point now() const { return now_(); }
    // The time left, none once the limit has passed; nullopt without a limit.
    [[nodiscard]] std::optional<std::chrono::milliseconds> left() const;
    // "o comando não terminou em 5 s", for the problem line.
    [[nodiscard]] QString reachedText() const;

    // While one lives, the limit cuts no command off half-way, which would lose what the fields
    // before it did: a wait that reaches it ends at once unanswered, and the write stops before
    // its next field (it asks passed()), so what reached the board is still told and recorded.
    class WriteInProgress {
      public:
        explicit WriteInProgress(const Deadline& deadline) : deadline_(deadline) {
            deadline_.writing_ = true;
        }
        ~WriteInProgress() { deadline_.writing_ = false; }
        WriteInProgress(const WriteInProgress&) = delete;
        WriteInProgress& operator=(const WriteInProgress&) = delete;
        WriteInProgress(WriteInProgress&&) = delete;
        WriteInProgress& operator=(WriteInProgress&&) = delete;

      private:
        const Deadline& deadline_;
    };
    // Whether the ports give up at the limit (no write is under way).
    [[nodiscard]] bool givesUp() const { return !writing_; }

  private:
    std::function<Clock::time_point()> now_;
    std::optional<double> seconds_;
    std::optional<Clock::time_point> at_;
    mutable std::atomic<bool> writing_{false};
};

// `backend` whose ports give up once `deadline` has passed and never wait beyond it.
std::shared_ptr<SerialPortBackend> boundedBy(std::shared_ptr<SerialPortBackend> backend,
                                             std::shared_ptr<const Deadline> deadline);

}  // namespace qlx::cli
