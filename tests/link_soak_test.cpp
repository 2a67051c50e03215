// Long run of the polling tick against the simulated board with a recording (and its journal)
// running and faults injected at random: silence, short and unframed replies, wrong echoes,
// undecodable data, replies later than the timeout, stray bytes before replies, refused writes,
// the board going quiet and the cable being pulled, each followed by reconnection attempts as the
// connection pages make them. The board's live value counts its live-value frames, so once a
// fault is over every processed sample must be the value sent for its own tick.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <utility>

#include "chart_series.h"
#include "config_session.h"
#include "connection_session.h"
#include "csv_export.h"
#include "global_variables.h"
#include "in_process_backend.h"
#include "live_value.h"
#include "polling_session.h"
#include "recording.h"
#include "recording_journal.h"
#include "serial_management.h"
#include "simulated_board.h"
#include "test_helpers.h"

// Sanitizers hold freed memory back (quarantine) or keep shadow and history memory per
// access, so resident memory says nothing about leaks under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QLX_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QLX_UNDER_SANITIZER 1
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

class LinkSoak : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDeviceState();
        // A resistance input whose range holds every count the run reaches.
        BoardConfig ohms;
        ohms.inputLetter = 'V';
        ohms.rangeMaximum = 120000.0F;
        board->setConfig(ohms);
        board->setLiveCounter(true);
    }

    // What a connection page's button does: one connection attempt, then fresh charts.
    bool reconnect() {
        if (attemptConnection(link).outcome != ConnectionOutcome::connected) {
            return false;
        }
        cleanChartSpots();
        return true;
    }

    // One random fault, or a disturbance that lasts for some ticks.
    void disturb() {
        static const Fault kReplyFaults[] = {Fault::silent,    Fault::shortReply, Fault::unframed,
                                             Fault::wrongEcho, Fault::nonHex,     Fault::late,
                                             Fault::stray};
        const int roll = pick(0, 999);
        if (roll < 35) {
            // Late replies come during the next attempt.
            replyFault = kReplyFaults[pick(0, 6)];
            board->setFault('i', replyFault, pick(1, 3),
                            pick(kReplyTimeoutMs + 1, 2 * kReplyTimeoutMs));
        } else if (roll < 40) {
            board->goAwayAfter(pick(0, 4));
            ticksUntilBack = pick(1, 20);
        } else if (roll < 43) {
            board->setPluggedIn(false);
            ticksUntilBack = pick(1, 20);
        } else if (roll < 48) {
            // A sampling-time change from the configuration page, sometimes refused.
            if (pick(0, 1) == 1) {
                board->setFault('G', Fault::refuse, 1);
            }
            deviceState().tempoDeAmostragemEditado = pick(1, 3);
            sendConfigToDevice(link);
        } else if (roll < 51) {
            // The next configuration read gets undecodable data and fails.
            board->setFault(pick(0, 1) == 1 ? 'd' : 'g', Fault::nonHex, 1);
        }
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::mt19937 random{4200};
    std::shared_ptr<SimulatedBoard> board = std::make_shared<SimulatedBoard>();
    SerialManagement link{makeInProcessBackend(board), kReplyTimeoutMs};
    int ticksUntilBack = 0;
    Fault replyFault = Fault::none;  // the last fault on the live value, until a clean sample
};

TEST_F(LinkSoak, TenThousandTicksWithFaultsKeepEverySampleInTheRecording) {
    std::optional<QuietConsole> quiet(std::in_place);
    QDateTime now(QDate(2026, 1, 5), QTime(8, 0, 0));
    ASSERT_TRUE(reconnect());
    ASSERT_FALSE(toggleRecording(now).has_value());
    const QTemporaryDir journalFolder;
    const std::shared_ptr<RecordingJournal> journal =
        RecordingJournal::create(journalFolder.path(), now);
    ASSERT_NE(journal, nullptr);
    deviceState().recordingJournal = journal;

    CsvTable expectedTable{csvHeaderRow()};
    int processed = 0;
    int lost = 0;
    int reconnects = 0;
    std::map<Fault, int> currentAfterFault;  // faults on the live value followed by a clean sample
    [[maybe_unused]] long residentAfterWarmUp = -1;  // unread under the sanitizers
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

        const bool clean = !board->faultPending('i');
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
            if (clean) {
                // Nothing left over from a fault: the value is the one sent for this tick.
                ASSERT_EQ(s.receivedData.value().toDouble(), board->liveRequestCount())
                    << "tick " << ticks << " after a fault of kind "
                    << static_cast<int>(replyFault);
                ++currentAfterFault[std::exchange(replyFault, Fault::none)];
            }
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
    for (const Fault fault : {Fault::silent, Fault::shortReply, Fault::unframed, Fault::wrongEcho,
                              Fault::nonHex, Fault::late, Fault::stray}) {
        EXPECT_GT(currentAfterFault[fault], 5) << "fault kind " << static_cast<int>(fault);
    }
    EXPECT_EQ(deviceState().tabelaCSV, expectedTable);

    const std::optional<SampleRows> saved = toggleRecording(now);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, expectedTable);
    EXPECT_TRUE(deviceState().tabelaCSV.isEmpty());
    // Every sample reached the journal too, through the lost connections and reconnections.
    journal->close();
    EXPECT_EQ(readRecordingJournalFile(journal->path()).table, expectedTable);

#ifndef QLX_UNDER_SANITIZER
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
