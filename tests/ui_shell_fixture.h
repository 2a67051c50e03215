// The whole application on a simulated board, with every wait shortened, for the shell tests.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "board_disconnected_page.h"
#include "connection_failure_page.h"
#include "global_variables.h"
#include "home_page.h"
#include "in_process_backend.h"
#include "initialization_screen.h"
#include "menu_widgets.h"
#include "my_app.h"
#include "navigator.h"
#include "operator_question.h"
#include "page_flow.h"
#include "simulated_board.h"
#include "test_helpers.h"
#include "timer_function.h"

namespace qlx::ui::shell_testing {

// Lets pages scheduled for deletion go.
inline void flushDeletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

enum class BoardCondition { absent, silent, answering };

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDeviceState();
        board = std::make_shared<SimulatedBoard>();
        board->setLiveValue(50.0);
    }

    void TearDown() override {
        app.reset();
        flushDeletions();
        resetDeviceState();  // the running recording's journal lives there
    }

    void setBoard(BoardCondition condition) {
        board->setPluggedIn(condition != BoardCondition::absent);
        if (condition == BoardCondition::silent) {
            board->goAwayAfter(0);
        } else {
            board->comeBack();
        }
    }

    [[nodiscard]] AppConfig config() {
        AppConfig result;
        result.backend = makeInProcessBackend(board);
        result.replyTimeoutMs = 20;
        // No real waits; the test drives the polling ticks itself, and the port watcher only
        // runs where a test asks for it.
        result.timings = Timings{0, 0, 3'600'000, portScanMs};
        result.choosePath = [this](QWidget* /*parent*/,
                                   std::function<void(const QString&)> onChosen) {
            pendingSaves.push_back(std::move(onChosen));
        };
        result.chooseRecordPath = [this](QWidget* /*parent*/, const SaveDialog& dialog,
                                         std::function<void(const QString&)> onChosen) {
            recordDialogs.push_back(dialog);
            pendingSaves.push_back(std::move(onChosen));
        };
        result.ask = [this](QWidget* /*parent*/, const Question& question,
                            std::function<void(int)> answered) {
            questions.push_back({question, std::move(answered)});
        };
        result.askList = [this](QWidget* /*parent*/, const ListQuestion& question,
                                std::function<void(int)> answered) {
            listQuestions.push_back({question, std::move(answered)});
        };
        result.askOperator = [this](QWidget* /*parent*/, const OnDuty& current,
                                    std::function<void(std::optional<OnDuty>)> answered) {
            operatorQuestions.push_back({current, answered});
            if (onDutyAnswer) {
                answered(*onDutyAnswer);
            }
        };
        result.journalFolder = dataFolder.filePath(QStringLiteral("qlx4200-toolkit"));
        result.historyDatabasePath = historyPath();
        result.chooseExportPath = [this](QWidget* /*parent*/, const SaveDialog& dialog,
                                         std::function<void(const QString&)> onChosen) {
            proposedSaves.push_back(dialog);
            pendingSaves.push_back(std::move(onChosen));
        };
        result.chooseReportPath = [this](QWidget* /*parent*/, const SaveDialog& dialog,
                                         std::function<void(const QString&)> onChosen) {
            proposedSaves.push_back(dialog);
            pendingReports.push_back(std::move(onChosen));
        };
        return result;
    }

    // Starts the application and waits until the start-up screen has handed over.
    void start() {
        app = std::make_unique<MyApp>(config());
        const QuietConsole quiet;
        app->show();
        processEventsUntil(
            [this] { return qobject_cast<InitializationScreen*>(top()) == nullptr; });
    }

    [[nodiscard]] QWidget* top() const { return app->navigator()->top(); }
    [[nodiscard]] QString historyPath() const {
        return dataFolder.filePath(QStringLiteral("qlx4200-toolkit/historico.sqlite"));
    }

    template <typename Page>
    [[nodiscard]] Page* shown() const {
        return qobject_cast<Page*>(top());
    }

    // Presses the connection page's button and waits until the attempt is over.
    void press(ConnectionPage* page) {
        QWidget* before = top();
        {
            const QuietConsole quiet;
            page->button()->click();
            processEventsUntil([&] { return top() != before || !page->conexaoEmAndamento(); });
        }
        flushDeletions();
    }

    // One polling tick of the shown home page, waited for.
    TickOutcome tick() {
        auto* home = shown<HomePage>();
        EXPECT_NE(home, nullptr);
        if (home == nullptr) {
            return TickOutcome::dropped;
        }
        std::optional<TickOutcome> outcome;
        const QMetaObject::Connection finished =
            QObject::connect(home->timerFunction(), &TimerFunction::tickFinished,
                             [&outcome](TickOutcome done) { outcome = done; });
        {
            const QuietConsole quiet;
            EXPECT_TRUE(home->timerFunction()->tick());
            processEventsUntil([&outcome] { return outcome.has_value(); });
        }
        QObject::disconnect(finished);
        flushDeletions();
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(TickOutcome::dropped);
    }

    std::shared_ptr<SimulatedBoard> board;
    int portScanMs = 0;  // the port watcher's period; 0: not watching
    std::unique_ptr<MyApp> app;
    std::vector<std::function<void(const QString&)>> pendingSaves;
    std::vector<std::function<void(const QString&)>> pendingReports;
    // The title and name each export or report dialog proposed, in order.
    std::vector<SaveDialog> proposedSaves;
    // The title and name each stopped recording's dialog proposed, in order.
    std::vector<SaveDialog> recordDialogs;
    // Questions put to the user, each with its way to answer.
    struct Asked {
        Question question;
        std::function<void(int)> answer;
    };
    std::vector<Asked> questions;
    struct AskedList {
        ListQuestion question;
        std::function<void(int)> answer;
    };
    std::vector<AskedList> listQuestions;
    // Who is on duty: each question with what it proposed, answered at once with
    // `onDutyAnswer` (nullopt: left open for the test to answer).
    struct AskedOnDuty {
        OnDuty proposed;
        std::function<void(std::optional<OnDuty>)> answer;
    };
    std::vector<AskedOnDuty> operatorQuestions;
    std::optional<OnDuty> onDutyAnswer = OnDuty{};
    QTemporaryDir dataFolder;
};

}  // namespace qlx::ui::shell_testing
