// The link's own thread: one request at a time in the order asked, answers on the owner thread,
// requests of a gone page dropped, and nothing written once the link is stopped.
#include <QCoreApplication>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "connection_attempt.h"
#include "link_fixture.h"
#include "read_gate.h"
#include "serial_link.h"
#include "test_helpers.h"

namespace qlx {
namespace {

using testing_support::GatedBackend;
using testing_support::ReadGate;

const QString kPort = QStringLiteral("/dev/ttyACM0");

// Opens the board's port on the link's thread and sends `command`.
QString openAndSend(LinkJob& job, ComandosUART command) {
    // Must run inside a job, since the port belongs to the link's thread. The open is not checked
    // here: if it fails, the command's reply is the error text, and the caller's comparison shows
    // it.
    job.link().setPort(kPort);
    job.link().openPort();
    return job.link().sendCommand(command);
}

// Puts a gate between the link and the simulated board. With the gate closed, a job stops inside
// its read, after its frame has gone out, so a test can act at a known point in the middle of a
// command.
class SerialLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDeviceState();
        quiet.emplace();
    }
    // The order matters. Destroying the link waits for the read in progress, so a gate still
    // closed would hang the test; the console stays quiet until the link's thread can print no
    // more.
    void TearDown() override {
        gate->open();
        link.reset();
        quiet.reset();
    }

    [[nodiscard]] QStringList framesSent() const {
        QStringList frames;
        for (const QByteArray& frame : board->receivedFrames()) {
            frames.append(QString::fromLatin1(frame));
        }
        return frames;
    }

    // QCoreApplication keeps references to argc and argv, so they are members declared before it
    // and outlive it. The array holds the ten letters of the name plus the terminating zero.
    int argc = 1;
    char name[11] = "link_tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    std::shared_ptr<SimulatedBoard> board = std::make_shared<SimulatedBoard>();
    std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
    // Declared after the application, so it is destroyed first even if TearDown has not already
    // reset it.
    std::unique_ptr<SerialLink> link = std::make_unique<SerialLink>(
        std::make_shared<GatedBackend>(makeInProcessBackend(board), gate), kTestReplyTimeoutMs);
    std::optional<QuietConsole> quiet;
};

// Carries the thread the job ran on back with the reply, so the test can compare threads on the
// owner's side.
struct Answer {
    QString data;
    std::thread::id thread;
};

TEST_F(SerialLinkTest, RequestsRunOneAtATimeInOrderAndAnswerOnTheOwnerThread) {
    const std::thread::id owner = std::this_thread::get_id();
    std::vector<QString> answers;
    std::vector<std::thread::id> workThreads;
    // Runs on the owner thread, as its first check confirms, so the two vectors need no lock.
    const auto record = [&](const Answer& answer) {
        EXPECT_EQ(std::this_thread::get_id(), owner);
        answers.push_back(answer.data);
        workThreads.push_back(answer.thread);
    };
    // Closed before the first request, so that job cannot finish before the second one is queued.
    gate->close();
    link->request(
        nullptr,
        [](LinkJob& job) {
            return Answer{openAndSend(job, ComandosUART::requisitaTipoDeEntrada),
                          std::this_thread::get_id()};
        },
        record);
    link->request(
        nullptr,
        [](LinkJob& job) {
            // Opens nothing itself: it relies on the port that the first job left open, which also
            // shows that the port outlives a job.
            return Answer{job.link().sendCommand(ComandosUART::requisitaTipoDeSaida),
                          std::this_thread::get_id()};
        },
        record);

    ASSERT_TRUE(gate->waitUntilHeld());
    EXPECT_TRUE(link->busy());
    EXPECT_EQ(framesSent(), QStringList{"(a)"});  // the second waits behind the first

    gate->open();
    // Answers are delivered through the owner's event loop, so they arrive only while events are
    // being processed.
    ASSERT_TRUE(processEventsUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<QString>{"D", "A"}));
    EXPECT_EQ(framesSent(), (QStringList{"(a)", "(b)"}));
    EXPECT_FALSE(link->busy());
    EXPECT_EQ(link->portNameStr(), kPort);
    // Both jobs share one worker thread, which is what keeps their frames from mixing on the port.
    EXPECT_EQ(workThreads[0], workThreads[1]);
    EXPECT_NE(workThreads[0], owner);
}

TEST_F(SerialLinkTest, RequestsOfAGonePageAreNeitherRunNorAnswered) {
    auto running = std::make_unique<QObject>();
    auto waiting = std::make_unique<QObject>();
    int answered = 0;
    gate->close();
    link->request(
        running.get(), [](LinkJob& job) { return openAndSend(job, ComandosUART::requisitaOffset); },
        [&](const QString&) { ++answered; });
    link->request(
        waiting.get(), [](LinkJob& job) { return openAndSend(job, ComandosUART::requisitaOffset); },
        [&](const QString&) { ++answered; });
    ASSERT_TRUE(gate->waitUntilHeld());
    // Both pages go while the gate is still closed: the first job is already in its read and the
    // second has not begun. Opening the gate earlier could let an answer through before its page
    // is gone.
    running.reset();
    waiting.reset();
    gate->open();

    ASSERT_TRUE(processEventsUntil([&] { return !link->busy(); }));
    EXPECT_EQ(answered, 0);
    // The one frame belongs to the job that was already running. It is completed but not answered;
    // a second (d) would mean that the waiting job had run.
    EXPECT_EQ(framesSent(), QStringList{"(d)"});
}

TEST_F(SerialLinkTest, ProgressComesBeforeTheAnswerBothOnTheOwnerThread) {
    std::vector<QString> events;
    const std::thread::id ownerThread = std::this_thread::get_id();
    link->request(
        nullptr,
        [](LinkJob& job) {
            job.reportProgress(1);
            job.reportProgress(2);
            return std::this_thread::get_id();
        },
        [&](std::thread::id jobThread) {
            EXPECT_NE(jobThread, ownerThread);
            EXPECT_EQ(std::this_thread::get_id(), ownerThread);
            events.emplace_back(QStringLiteral("done"));
        },
        [&](int done) {
            EXPECT_EQ(std::this_thread::get_id(), ownerThread);
            events.push_back(QString::number(done));
        });

    ASSERT_TRUE(processEventsUntil([&] { return !link->busy(); }));
    // Progress and answer share one ordered path to the owner, so a page never gets a progress
    // report after its answer.
    EXPECT_EQ(events, (std::vector<QString>{"1", "2", "done"}));
}

TEST_F(SerialLinkTest, StopEndsTheRunningJobBeforeItsNextWriteAndTakesNoMoreWork) {
    int answered = 0;
    gate->close();
    link->request(
        nullptr,
        [](LinkJob& job) {
            // Its reply is dropped on purpose. This command is there to hold the job between its
            // first write and the second one below.
            openAndSend(job, ComandosUART::requisitaTipoDeEntrada);
            return job.link().sendCommand(ComandosUART::requisitaTipoDeSaida);
        },
        [&](const QString&) { ++answered; });
    link->request(
        nullptr, [](LinkJob& job) { return job.link().sendCommand(ComandosUART::requisitaOffset); },
        [&](const QString&) { ++answered; });
    ASSERT_TRUE(gate->waitUntilHeld());

    // Stops while the read is held, so the frame (a) is already out and (b) is the next write the
    // job would make.
    link->stop();
    EXPECT_TRUE(link->stopped());
    EXPECT_FALSE(link->requestIfIdle(
        nullptr, [](LinkJob& job) { return job.link().sendCommand(ComandosUART::requisitaOffset); },
        [&](const QString&) { ++answered; }));
    gate->open();
    link.reset();  // returns once the read in progress has returned

    EXPECT_EQ(answered, 0);
    // Neither the job's second command (b) nor the queued request's (d) reached the board.
    EXPECT_EQ(framesSent(), QStringList{"(a)"});
}

TEST_F(SerialLinkTest, StopCutsAPauseShort) {
    link->request(
        nullptr,
        [](LinkJob& job) {
            job.pause(3'600'000);
            return openAndSend(job, ComandosUART::requisitaTipoDeEntrada);
        },
        [](const QString&) {});
    QCoreApplication::processEvents();
    link.reset();  // would wait an hour if the pause held
    // The job writes only after its pause, so a frame here would mean that it carried on after
    // being stopped.
    EXPECT_TRUE(framesSent().isEmpty());
}

// Runs a connection attempt on the link and gathers where it said it was.
struct ReportedAttempt {
    std::vector<QString> progress;
    // Stays empty until the attempt is answered, which is how a test tells a cancelled attempt
    // from a failed one.
    std::optional<ConnectionOutcome> outcome;
};

// The callbacks write through a reference, so `reported` must outlive the request.
void requestConnection(SerialLink& link, ReportedAttempt& reported) {
    link.request(
        nullptr, [](LinkJob& job) { return wire::attemptConnection(job); },
        [&reported](const ConnectionAttempt& attempt) { reported.outcome = attempt.outcome; },
        [&reported](int packed) {
            const ConnectionProgress at = unpackConnectionProgress(packed);
            // Attempt 0 marks a finished command and gives "done 3" for three commands done;
            // otherwise the second attempt of command 4 gives "4/2".
            reported.progress.push_back(
                at.attempt == 0 ? QStringLiteral("done %1").arg(at.commandsDone)
                                : QStringLiteral("%1/%2").arg(at.command).arg(at.attempt));
        });
}

TEST_F(SerialLinkTest, ASilentBoardsAttemptReportsEveryCommandAndAttemptInOrder) {
    // The board stays plugged in and receives frames but answers none, so the full number of
    // attempts is made instead of ending at once as for a lost device.
    board->goAwayAfter(0);
    ReportedAttempt reported;
    requestConnection(*link, reported);
    ASSERT_TRUE(processEventsUntil([&] { return reported.outcome.has_value(); }));

    // Builds 1/1, 1/2, 1/3, done 1, 2/1 and so on: a command that fails does not stop the ones
    // after it.
    std::vector<QString> expected;
    for (int command = 1; command <= kConnectionCommandCount; ++command) {
        for (int attempt = 1; attempt <= kCommandAttempts; ++attempt) {
            expected.push_back(QStringLiteral("%1/%2").arg(command).arg(attempt));
        }
        expected.push_back(QStringLiteral("done %1").arg(command));
    }
    EXPECT_EQ(reported.progress, expected);
    EXPECT_EQ(*reported.outcome, ConnectionOutcome::configReadFailed);
    EXPECT_EQ(framesSent().size(), kConnectionCommandCount * kCommandAttempts);
}

TEST_F(SerialLinkTest, CancelEndsTheRunningAttemptClosesItsPortAndTheLinkGoesOn) {
    gate->close();
    ReportedAttempt reported;
    requestConnection(*link, reported);
    ASSERT_TRUE(gate->waitUntilHeld());  // the first command waits for its answer
    // The job has already reported, but the report waits in the owner's event queue until events
    // are processed.
    ASSERT_TRUE(processEventsUntil([&] { return !reported.progress.empty(); }));
    EXPECT_EQ(reported.progress, std::vector<QString>{QStringLiteral("1/1")});

    // Cancelled before the gate opens, so the job finds the cancel as soon as its read returns and
    // before it can write again.
    link->cancelRunning();
    gate->open();
    std::optional<QString> portAfter;
    // Queued behind the cancelled job, so its answer shows both that the link still takes work and
    // what that job left of the port.
    link->request(
        nullptr, [](LinkJob& job) { return job.link().portNameStr(); },
        [&](const QString& port) { portAfter = port; });
    ASSERT_TRUE(processEventsUntil([&] { return portAfter.has_value(); }));

    EXPECT_FALSE(reported.outcome.has_value());  // a cancelled attempt gives no answer
    EXPECT_EQ(reported.progress.size(), 1U);
    EXPECT_TRUE(portAfter->isEmpty());  // its port was closed
    EXPECT_EQ(framesSent().size(), 1);  // nothing written after the cancel
    // Unlike stop(), a cancel ends just the running job and leaves the link in service.
    EXPECT_FALSE(link->stopped());
}

}  // namespace
}  // namespace qlx
