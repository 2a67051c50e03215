// A configuration read from a simulated board, shared by the page tests.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <optional>

#include "connection_attempt.h"
#include "device_config_state.h"
#include "global_variables.h"
#include "in_process_backend.h"
#include "serial_link.h"
#include "simulated_board.h"
#include "test_helpers.h"

namespace qlx::ui::testing_support {

class ConnectedBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDeviceState();
        board_ = std::make_shared<SimulatedBoard>(BoardConfig{});
        link_ = std::make_unique<SerialLink>(makeInProcessBackend(board_), 20);
        std::optional<ConnectionAttempt> attempt;
        link_->request(
            nullptr, [](LinkJob& job) { return wire::attemptConnection(job); },
            [&attempt](const ConnectionAttempt& done) {
                state::applyConfigRead(*done.read);
                attempt = done;
            });
        processEventsUntil([&attempt] { return attempt.has_value(); });
        ASSERT_TRUE(attempt.has_value());
        ASSERT_EQ(attempt->outcome, ConnectionOutcome::connected);
        board_->clearReceivedFrames();
    }

    // The command letters of the frames the board received since the last clear.
    [[nodiscard]] QByteArray sentLetters() const {
        QByteArray letters;
        for (const QByteArray& frame : board_->receivedFrames()) {
            letters.append(frame.size() > 1 ? frame.at(1) : '?');
        }
        return letters;
    }

    static char letterOf(ComandosUART command) { return commandEntry(command)->letter; }

    // Replaces the field's text as a user would: select all, delete, type.
    static void retype(QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, text);
    }

    // One key press per character, any character (QTest::keyClicks takes ASCII only).
    static void typeText(QWidget* widget, const QString& text) {
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                              QString(character));
            QCoreApplication::sendEvent(widget, &release);
        }
    }

    std::shared_ptr<SimulatedBoard> board_;
    std::unique_ptr<SerialLink> link_;
};

}  // namespace qlx::ui::testing_support
