// Declares the time limit of a run (--timeout) and the ports that keep to it.
#pragma once

#include <QString>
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
    // "o comando não terminou em 5 s", for the problem line.
    [[nodiscard]] QString reachedText() const;

  private:
    std::function<Clock::time_point()> now_;
    std::optional<double> seconds_;
    std::optional<Clock::time_point> at_;
};

// `backend` whose ports give up once `deadline` has passed and never wait beyond it.
std::shared_ptr<SerialPortBackend> boundedBy(std::shared_ptr<SerialPortBackend> backend,
                                             std::shared_ptr<const Deadline> deadline);

}  // namespace qlx::cli
