// Long run of the polling tick against the simulated board with a recording running and faults
// injected at random: silence, short and unframed replies, wrong echoes, undecodable data, late
// bytes, refused writes, the board going quiet and the cable being pulled, each followed by
// reconnection attempts as the connection pages make them.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <memory>
#include <optional>
#include <random>

#include "chart_series.h"
#include "csv_export.h"
#include "global_variables.h"
#include "in_process_backend.h"
#include "live_value.h"
#include "measurement_polling.h"
#include "recording.h"
#include "serial_management.h"
#include "simulated_board.h"

#if defined(__SANITIZE_ADDRESS__)
#define QLX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QLX_UNDER_ASAN 1
#endif
#endif

namespace qlx {
namespace {

constexpr int kTicks = 10000;
constexpr int kReplyTimeoutMs = 5;  // reads never sleep; only the late fault compares against it

// Resident memory of this process in KiB, or -1 where /proc is not there.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toLong();
        }
    }
    return -1;
}

// Keeps the run's console lines out of the test log, and releases the capture on any exit.
class QuietStdout {
  public:
    QuietStdout() { testing::internal::CaptureStdout(); }
    ~QuietStdout() { testing::internal::GetCapturedStdout(); }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;
    QuietStdout(QuietStdout&&) = delete;
    QuietStdout& operator=(QuietStdout&&) = delete;
};

class LinkSoak : public ::testing::Test {
  protected:
    void SetUp() override { resetDeviceState(); }

    // What a connection page's button does: search, open the first port, read the configuration.
    bool reconnect() {
        const QStringList ports = link.searchPorts();
        if (ports.isEmpty()) {
            return false;
        }
        link.setPort(ports.front());
        link.openPort();
        if (link.receiveConfigFromDevice()) {
            cleanChartSpots();
            return true;
        }
        link.closePort();
        return false;
    }

    // One random fault, or a disturbance that lasts for some ticks.
    void disturb() {
        static const Fault kReplyFaults[] = {Fault::silent,    Fault::shortReply, Fault::unframed,
                                             Fault::wrongEcho, Fault::nonHex,     Fault::late};
        const int roll = pick(0, 999);
        if (roll < 30) {
            board->setFault('i', kReplyFaults[pick(0, 5)], pick(1, 3), kReplyTimeoutMs + 1);
        } else if (roll < 35) {
            board->goAwayAfter(pick(0, 4));
            ticksUntilBack = pick(1, 20);
        } else if (roll < 38) {
            board->setPluggedIn(false);
            ticksUntilBack = pick(1, 20);
        } else if (roll < 43) {
            // A sampling-time change from the configuration page, sometimes refused.
            if (pick(0, 1) == 1) {
                board->setFault('G', Fault::refuse, 1);
            }
            deviceState().tempoDeAmostragemEditado = pick(1, 3);
            link.sendConfigToDevice();
        } else if (roll < 46) {
            // The next configuration read gets undecodable data and fails.
            board->setFault(pick(0, 1) == 1 ? 'd' : 'g', Fault::nonHex, 1);
        }
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::mt19937 random{4200};
    std::shared_ptr<SimulatedBoard> board = std::make_shared<SimulatedBoard>();
    SerialManagement link{makeInProcessBackend(board), kReplyTimeoutMs};
    int ticksUntilBack = 0;
};

TEST_F(LinkSoak, TenThousandTicksWithFaultsKeepEverySampleInTheRecording) {
    std::optional<QuietStdout> quiet(std::in_place);
    QDateTime now(QDate(2026, 1, 5), QTime(8, 0, 0));
    ASSERT_TRUE(reconnect());
    ASSERT_FALSE(toggleRecording(now).has_value());

    CsvTable expectedTable{csvHeaderRow()};
    int processed = 0;
    int lost = 0;
    int reconnects = 0;
    [[maybe_unused]] long residentAfterWarmUp = -1;  // unread under AddressSanitizer
    bool connected = true;
    int ticks = 0;
    for (int step = 0; ticks < kTicks; ++step) {
        ASSERT_LT(step, 20 * kTicks) << "the board never came back";
        now = now.addSecs(1);
        board->advanceSeconds(1.0);
        if (ticksUntilBack > 0 && --ticksUntilBack == 0) {
            board->comeBack();
            board->setPluggedIn(true);
        }
        if (!connected) {
            connected = reconnect();
            reconnects += connected ? 1 : 0;
            continue;
        }
        disturb();

        const TickOutcome outcome = runPollingTick(link, now);
        ++ticks;
        const DeviceState& s = deviceState();
        if (outcome == TickOutcome::connectionLost) {
            ++lost;
            connected = false;
            ASSERT_TRUE(link.portNameStr().isEmpty()) << "tick " << ticks;
        } else if (outcome == TickOutcome::processed) {
            ++processed;
            expectedTable.append({s.nomeAmigavelPLACA.value(), sampleTimeText(now.time()),
                                  s.receivedData.value(), s.transmissionData.value()});
        }
        // The table grows by exactly the processed samples, and the series never grow.
        ASSERT_EQ(s.tabelaCSV.size(), expectedTable.size()) << "tick " << ticks;
        ASSERT_EQ(s.tabelaCSV.back(), expectedTable.back()) << "tick " << ticks;
        ASSERT_EQ(s.chartSpotsIndication.size(), kChartPointCount) << "tick " << ticks;
        ASSERT_EQ(s.chartSpotsRetransmission.size(), kChartPointCount) << "tick " << ticks;
        ASSERT_TRUE(s.registroEmAndamento.value()) << "tick " << ticks;
        if (ticks == kTicks / 5) {
            residentAfterWarmUp = residentKiB();
        }
    }
    [[maybe_unused]] const long residentAtEnd = residentKiB();
    quiet.reset();

    RecordProperty("processed", processed);
    RecordProperty("connections_lost", lost);
    RecordProperty("reconnections", reconnects);
    // The run went through every kind of trouble and recovered from it.
    EXPECT_GT(lost, 20);
    EXPECT_GT(reconnects, 20);
    EXPECT_GT(processed, kTicks / 4);
    EXPECT_EQ(deviceState().tabelaCSV, expectedTable);

    const std::optional<CsvTable> saved = toggleRecording(now);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, expectedTable);
    EXPECT_TRUE(deviceState().tabelaCSV.isEmpty());

#ifndef QLX_UNDER_ASAN  // the sanitizer's quarantine holds freed memory back on purpose
    if (residentAfterWarmUp > 0 && residentAtEnd > 0) {
        // The recorded rows are a few MiB at most; anything near this bound is a leak per tick.
        EXPECT_LT(residentAtEnd - residentAfterWarmUp, 32 * 1024)
            << "resident memory grew from " << residentAfterWarmUp << " KiB to " << residentAtEnd
            << " KiB";
    }
#endif
}

}  // namespace
}  // namespace qlx
