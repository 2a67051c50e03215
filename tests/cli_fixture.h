// Runs qlx4200-cli command lines in-process against simulated boards for the CLI tests.
#pragma once

#include <QTextStream>

#include "environment.h"
#include "link_fixture.h"
#include "runner.h"
#include "terminal.h"

namespace qlx::cli {

// Runs qlx4200-cli command lines in-process against simulated boards, with a short reply
// timeout and a polling clock that never really waits.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDeviceState(); }

    int run(const QStringList& arguments) {
        out.clear();
        err.clear();
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        Terminal terminal(outStream, errStream);
        Environment environment;
        environment.linkFor = [this](bool sim) {
            simAsked = sim;
            return LinkSetup{backend,
                             [this] {
                                 ++ticks;
                                 board->advanceSeconds(1.0);
                                 if (ticks == interruptAtTick) {
                                     interrupted = true;  // Ctrl+C while this tick runs
                                 }
                                 if (onTick) {
                                     onTick(ticks);
                                 }
                             },
                             {}};
        };
        environment.replyTimeoutMs = kTestReplyTimeoutMs;
        environment.history = history;
        // The clock moves with the board's (reads that wait) and with every wait.
        environment.now = [this] { return clockNow(); };
        environment.waitUntil = [this](std::chrono::steady_clock::time_point due) {
            if (due > clockNow()) {
                waited += due - clockNow();
            }
            ++waits;
            if (onWait) {
                onWait(waits);
            }
            return !interrupted;
        };
        environment.stopRequested = [this] { return interrupted; };
        environment.reportModule = reportModule;
        environment.operatorName = environmentOperator;  // as QLX4200_OPERATOR
        environment.workOrder = environmentWorkOrder;    // as QLX4200_WORK_ORDER
        environment.readLine = [this]() -> std::optional<QString> {
            if (input.isEmpty()) {
                return std::nullopt;
            }
            return input.takeFirst();
        };
        int code = -1;
        console = consoleLinesOf([&] { code = runCli(arguments, environment, terminal); });
        return code;
    }

    [[nodiscard]] std::chrono::steady_clock::time_point clockNow() const {
        return std::chrono::steady_clock::time_point{} +
               std::chrono::microseconds(board->clockMicroseconds()) + waited;
    }

    [[nodiscard]] QStringList outLines() const {
        QString text = out;
        if (text.endsWith(QLatin1Char('\n'))) {
            text.chop(1);
        }
        return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
    }

    [[nodiscard]] static QStringList framesOf(const SimulatedBoard& target) {
        QStringList frames;
        for (const QByteArray& frame : target.receivedFrames()) {
            frames.append(QString::fromLatin1(frame));
        }
        return frames;
    }

    // The writing commands sent to the board (upper-case letters).
    [[nodiscard]] static QStringList writesTo(const SimulatedBoard& target) {
        QStringList writes;
        for (const QString& frame : framesOf(target)) {
            if (frame.size() > 1 && frame.at(1).isUpper()) {
                writes.append(frame);
            }
        }
        return writes;
    }

  public:
    // Public so that named cases can arrange them.
    std::shared_ptr<SimulatedBoard> board = std::make_shared<SimulatedBoard>();
    std::shared_ptr<SerialPortBackend> backend = makeInProcessBackend(board);
    QString out;
    QString err;
    QStringList console;  // the link's diagnostic lines
    bool simAsked = false;
    int ticks = 0;
    int interruptAtTick = -1;
    bool interrupted = false;
    std::function<void(int tick)> onTick;  // before each polling tick's request
    std::function<void(int wait)> onWait;  // after each wait of a command
    int waits = 0;
    std::chrono::steady_clock::duration waited{};
    HistorySetup history;  // no history unless a test sets its file
    QStringList input;     // standard input's lines, taken one by one
    QString reportModule = QStringLiteral(QLX_REPORT_MODULE);  // report's drawing, as built
    QString environmentOperator;   // what QLX4200_OPERATOR holds for the run
    QString environmentWorkOrder;  // what QLX4200_WORK_ORDER holds
};

}  // namespace qlx::cli
