// The demo board's calibrator: a check's applied input moves its live value, with the board's own
// error, and its smooth signal stays as it was without one.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include "app_services.h"
#include "demo_board.h"
#include "serial_port_seam.h"
#include "simulated_board.h"

namespace qlx::ui {
namespace {

class DemoBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        useDemoBoard(config);
        port = config.backend->portByName(QStringLiteral("simulada"));
        ASSERT_NE(port, nullptr);
        ASSERT_TRUE(port->open());
    }

    // The next polling tick's live value, as the link would read it.
    float nextLiveValue() {
        config.beforeTick();
        EXPECT_EQ(port->nonblockingWrite("(i)"), 3);
        QByteArray reply;
        EXPECT_EQ(port->blockingRead(reply, 11, 1000), 11);
        return std::bit_cast<float>(
            static_cast<std::uint32_t>(reply.mid(2, 8).toUInt(nullptr, 16)));
    }

    AppConfig config;
    std::unique_ptr<SerialPortHandle> port;
};

TEST_F(DemoBoardTest, AppliedInputReadsWithAnOffsetErrorTheCorrectionCanRemove) {
    ASSERT_TRUE(config.applyCheckInput);
    {
        const QTemporaryDir folder;
        AppConfig quiet = config;
        quiet.timings.portScanMs = 0;
        quiet.historyDatabasePath = folder.filePath(QStringLiteral("historico.sqlite"));
        EXPECT_TRUE(makeAppServices(quiet)->applyCheckInput) << "handed on to the pages";
    }
    config.applyCheckInput(50.0);
    float settled = 0.0F;
    for (int tick = 0; tick < 3; ++tick) {
        settled = nextLiveValue();
    }
    // Outside the default tolerance of +/- 0.5, yet steady within its stability band.
    EXPECT_NEAR(settled, 50.6, 0.03);
    for (int tick = 0; tick < 10; ++tick) {
        EXPECT_NEAR(nextLiveValue(), 50.6, 0.03);
    }
    // The correction an as-found check proposes brings it within the tolerance.
    EXPECT_EQ(port->nonblockingWrite("(DBF19999A)"), 11);  // offset -0.6
    QByteArray acknowledgement;
    EXPECT_EQ(port->blockingRead(acknowledgement, 4, 1000), 4);
    EXPECT_EQ(acknowledgement, "(D+)");
    EXPECT_NEAR(nextLiveValue(), 50.0, 0.03);
}

TEST_F(DemoBoardTest, WithoutAnInputTheSmoothSignalIsAsItWas) {
    SimulatedBoard reference;  // a board without any measuring error
    for (int tick = 0; tick < 5; ++tick) {
        reference.advanceSeconds(1.0);
        EXPECT_EQ(nextLiveValue(), reference.currentLiveValue()) << tick;
    }
    config.applyCheckInput(20.0);
    EXPECT_NE(nextLiveValue(), reference.currentLiveValue());
    reference.advanceSeconds(1.0);
    config.applyCheckInput(std::nan(""));  // the check is over
    for (int tick = 0; tick < 5; ++tick) {
        reference.advanceSeconds(1.0);
        EXPECT_EQ(nextLiveValue(), reference.currentLiveValue()) << tick;
    }
}

}  // namespace
}  // namespace qlx::ui
