// Provides the fixture that links a SerialManagement to one simulated board.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "global_variables.h"
#include "in_process_backend.h"
#include "serial_management.h"
#include "simulated_board.h"
#include "test_helpers.h"

namespace qlx {

// Short enough to keep the suite fast; the in-process backend never really waits anyway.
inline constexpr int kTestReplyTimeoutMs = 20;

// A simulated board on the in-process backend, and a link to it.
class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDeviceState(); }

    // Opens the board's port and forgets the frames sent so far.
    void connect() {
        link.setPort(QStringLiteral("/dev/ttyACM0"));
        link.openPort();
        board->clearReceivedFrames();
    }

    [[nodiscard]] QStringList framesSent() const {
        QStringList frames;
        for (const QByteArray& frame : board->receivedFrames()) {
            frames.append(QString::fromLatin1(frame));
        }
        return frames;
    }

    std::shared_ptr<SimulatedBoard> board = std::make_shared<SimulatedBoard>();
    SerialManagement link{makeInProcessBackend(board), kTestReplyTimeoutMs};
};

}  // namespace qlx
