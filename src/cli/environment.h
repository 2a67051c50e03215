// Declares what qlx4200-cli takes from the world, so tests can run it in-process.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "serial_management.h"

namespace qlx::cli {

// The serial ports a run talks to.
struct LinkSetup {
    std::shared_ptr<SerialPortBackend> backend;
    std::function<void()> beforeTick;  // moves a simulated board's clock on by one second
};

// What the program takes from the world, so tests can run every command in-process.
struct Environment {
    // The ports: the real ones, or (true) a simulated board.
    std::function<LinkSetup(bool sim)> linkFor;
    int replyTimeoutMs = kDefaultReplyTimeoutMs;
    // Called when watch starts polling: from then on Ctrl+C asks it to stop.
    std::function<void()> catchInterrupts;
    // Waits until the time comes; false when a stop was asked for meanwhile.
    std::function<bool(std::chrono::steady_clock::time_point)> waitUntil;
    std::function<bool()> stopRequested;
};

// A fresh simulated board on an in-process port, as qlx4200-toolkit --demo has.
LinkSetup simulatedLink();
// The computer's serial ports through libserialport.
LinkSetup serialPortLink();

}  // namespace qlx::cli
