// Declares what qlx4200-cli takes from the world, so tests can run it in-process.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "history.h"
#include "serial_management.h"

namespace qlx {
class StreamingSave;
}

namespace qlx::cli {

// The serial ports a run talks to.
struct LinkSetup {
    std::shared_ptr<SerialPortBackend> backend;
    std::function<void()> beforeTick;  // moves a simulated board's clock on by one second
    // A simulated board's calibrator: check applies each point's value with it. Empty for real
    // ports, where the technician or --apply-command applies it.
    std::function<void(double)> applyCheckInput;
};

// Where the history of writes is kept.
struct HistorySetup {
    // The local file; --sim uses the demonstration history beside it. Empty: no history (tests
    // that do not look at it).
    QString databasePath;
    QString environmentUrl;  // QLX4200_HISTORY
    QString settingsPath;    // qlx4200-toolkit.conf
    // How long the sender waits before it tries an unreachable server again.
    std::chrono::milliseconds retry{std::chrono::seconds(30)};
    // How long the last pass may send without --timeout; with it, the time it leaves.
    std::chrono::milliseconds finishing = history::kFinishingWait;
    std::chrono::milliseconds statementTimeout = history::kStatementTimeout;
};

// What the program takes from the world, so tests can run every command in-process.
struct Environment {
    HistorySetup history;
    // The ports: the real ones, or (true) a simulated board.
    std::function<LinkSetup(bool sim)> linkFor;
    int replyTimeoutMs = kDefaultReplyTimeoutMs;
    // Called when watch starts polling: from then on Ctrl+C or SIGTERM asks it to stop, and a
    // second one ends the program at once.
    std::function<void()> catchInterrupts;
    // Called with the file watch is writing, and with nullptr once it is closed: a program ended
    // at once first leaves that file as the run would have (StreamingSave::finishAtOnce).
    std::function<void(const StreamingSave*)> finishOnAbruptEnd;
    // Waits until the time comes; false when a stop was asked for meanwhile.
    std::function<bool(std::chrono::steady_clock::time_point)> waitUntil;
    std::function<bool()> stopRequested;
    // The clock of waitUntil and --timeout; empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> now;
    // Who works and for which work order when --operator and --work-order do not say
    // (QLX4200_OPERATOR, QLX4200_WORK_ORDER); empty: not given.
    QString operatorName;
    QString workOrder;
    // One line typed on standard input, without its line end; nullopt at its end (check reads
    // the values applied and its question there). Empty: standard input is at its end.
    std::function<std::optional<QString>()> readLine;
    // The report's drawing module (report_drawing.h), which report alone loads; empty: report
    // cannot write its PDF.
    QString reportModule;
};

// A fresh simulated board on an in-process port, as qlx4200-toolkit --demo has.
LinkSetup simulatedLink();
// The computer's serial ports through libserialport.
LinkSetup serialPortLink();

}  // namespace qlx::cli
