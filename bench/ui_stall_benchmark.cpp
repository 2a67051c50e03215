// The longest stall of the user-interface event loop while the board keeps the link waiting: the
// largest gap between the callbacks of a 10 ms timer, during a connection to a board that does
// not answer, and during a save whose one command the board does not answer. The serial reads
// really wait for their timeout (a simulated board behind a backend that sleeps as
// sp_blocking_read does when the reply stays short).
//   ui_stall_benchmark [reply-timeout-ms] | grep ^stall:   (default 500; the program uses 5000)
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "board_config_page.h"
#include "global_variables.h"
#include "home_page.h"
#include "in_process_backend.h"
#include "initialization_screen.h"
#include "my_app.h"
#include "navigator.h"
#include "simulated_board.h"

namespace {

// A port whose short reads last their whole timeout, like a real line.
class WaitingHandle final : public qlx::SerialPortHandle {
  public:
    explicit WaitingHandle(std::unique_ptr<qlx::SerialPortHandle> inner)
        : inner_(std::move(inner)) {}
    qlx::UsbDescriptors usbDescriptors() override { return inner_->usbDescriptors(); }
    bool open() override { return inner_->open(); }
    bool configure115200_8N1() override { return inner_->configure115200_8N1(); }
    int nonblockingWrite(const QByteArray& bytes) override {
        return inner_->nonblockingWrite(bytes);
    }
    int blockingRead(QByteArray& into, int count, int timeoutMs) override {
        const int read = inner_->blockingRead(into, count, timeoutMs);
        if (read >= 0 && read < count) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        }
        return read;
    }
    int discardInput() override { return inner_->discardInput(); }
    void close() override { inner_->close(); }

  private:
    std::unique_ptr<qlx::SerialPortHandle> inner_;
};

class WaitingBackend final : public qlx::SerialPortBackend {
  public:
    explicit WaitingBackend(std::shared_ptr<qlx::SerialPortBackend> inner)
        : inner_(std::move(inner)) {}
    std::optional<QStringList> listPortNames() override { return inner_->listPortNames(); }
    std::unique_ptr<qlx::SerialPortHandle> portByName(const QString& name) override {
        auto handle = inner_->portByName(name);
        return handle ? std::make_unique<WaitingHandle>(std::move(handle)) : nullptr;
    }
    qlx::PortError lastError() override { return inner_->lastError(); }

  private:
    std::shared_ptr<qlx::SerialPortBackend> inner_;
};

// The gaps between the callbacks of a 10 ms timer since start().
class StallMeter {
  public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { note(); });
    }
    void start() {
        clock_.start();
        lastNs_ = 0;
        longestNs_ = 0;
        longestAtNs_ = 0;
        callbacks_ = 0;
        over50_ = 0;
        timer_.start();
    }
    void stop() {
        // The stretch since the last callback counts too.
        note();
        timer_.stop();
    }
    [[nodiscard]] double longestMs() const { return static_cast<double>(longestNs_) / 1e6; }
    // When the longest gap ended, from start().
    [[nodiscard]] double longestAtMs() const { return static_cast<double>(longestAtNs_) / 1e6; }
    [[nodiscard]] double elapsedMs() const {
        return static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    }
    [[nodiscard]] long callbacks() const { return callbacks_; }
    [[nodiscard]] long gapsOver50Ms() const { return over50_; }

  private:
    void note() {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 gap = now - lastNs_;
        if (gap > longestNs_) {
            longestNs_ = gap;
            longestAtNs_ = now;
        }
        over50_ += gap > 50'000'000 ? 1 : 0;
        lastNs_ = now;
        ++callbacks_;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
    qint64 longestNs_ = 0;
    qint64 longestAtNs_ = 0;
    long callbacks_ = 0;
    long over50_ = 0;
};

bool runUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

qlx::ui::AppConfig configFor(const std::shared_ptr<qlx::SimulatedBoard>& board, int timeoutMs) {
    qlx::ui::AppConfig config;
    config.backend = std::make_shared<WaitingBackend>(qlx::makeInProcessBackend(board));
    config.replyTimeoutMs = timeoutMs;
    return config;
}

void report(const char* scenario, const StallMeter& meter, int timeoutMs) {
    // The link's console lines share stdout; the figures start with "stall:" for grep.
    std::printf(
        "stall: %-28s longest %9.1f ms at %.1f s of %.1f s; %ld gaps over 50 ms in %ld "
        "callbacks; reply timeout %d ms\n",
        scenario, meter.longestMs(), meter.longestAtMs() / 1000.0, meter.elapsedMs() / 1000.0,
        meter.gapsOver50Ms(), meter.callbacks(), timeoutMs);
    std::fflush(stdout);
}

// Start-up against a board on the port that answers nothing: 11 commands x 3 attempts.
bool connectToSilentBoard(int timeoutMs) {
    qlx::resetDeviceState();
    auto board = std::make_shared<qlx::SimulatedBoard>();
    board->goAwayAfter(0);
    qlx::ui::MyApp shell(configFor(board, timeoutMs));
    StallMeter meter;
    meter.start();
    shell.show();
    const bool done = runUntil(
        [&shell] {
            return qobject_cast<qlx::ui::InitializationScreen*>(shell.navigator()->top()) ==
                   nullptr;
        },
        40 * 3 * timeoutMs + 10000);
    meter.stop();
    report("connect to a silent board", meter, timeoutMs);
    return done;
}

// A save of one changed offset whose command the board leaves unanswered: 3 attempts.
bool saveWithSilentCommand(int timeoutMs) {
    qlx::resetDeviceState();
    auto board = std::make_shared<qlx::SimulatedBoard>();
    board->setFault('D', qlx::Fault::silent);
    qlx::ui::MyApp shell(configFor(board, timeoutMs));
    shell.show();
    if (!runUntil(
            [&shell] {
                return qobject_cast<qlx::ui::HomePage*>(shell.navigator()->top()) != nullptr;
            },
            10000)) {
        std::fputs("the home page did not come\n", stderr);
        return false;
    }
    auto* page = shell.navigator()->top()->findChild<qlx::ui::MenuParteIndicacao*>();
    auto* offset = page->findChild<QLineEdit*>(QStringLiteral("offsetField"));
    auto* save = page->findChild<QPushButton*>(QStringLiteral("saveButton"));
    offset->setFocus();
    offset->selectAll();
    offset->insert(QStringLiteral("2.5"));  // as typed: emits textEdited
    if (qlx::deviceState().offsetEditado != 2.5) {
        std::fputs("the offset was not taken\n", stderr);
        return false;
    }
    StallMeter meter;
    meter.start();
    save->click();
    const bool done =
        runUntil([page] { return !page->envioEmAndamento(); }, 10 * timeoutMs + 10000);
    meter.stop();
    report("save with a silent command", meter, timeoutMs);
    return done;
}

// The same meter over an event loop with nothing to do: what the machine itself costs.
void idleControl(int timeoutMs) {
    StallMeter meter;
    meter.start();
    runUntil([] { return false; }, 3000);
    meter.stop();
    report("idle event loop (control)", meter, timeoutMs);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    qlx::ui::MyApp::configure(app);
    const int timeoutMs = argc > 1 ? std::atoi(argv[1]) : 500;
    if (timeoutMs <= 0) {
        std::fputs("usage: ui_stall_benchmark [reply-timeout-ms]\n", stderr);
        return 2;
    }
    idleControl(timeoutMs);
    const bool connected = connectToSilentBoard(timeoutMs);
    const bool saved = saveWithSilentCommand(timeoutMs);
    return connected && saved ? 0 : 1;
}
