// watch: one poll a second, the board's update rate, the terminal lines and the CSV file.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "cli_fixture.h"
#include "exit_codes.h"

namespace qlx::cli {
namespace {

class WatchTest : public CliTest {
  protected:
    [[nodiscard]] int liveRequests() const {
        return static_cast<int>(framesOf(*board).count(QStringLiteral("(i)")));
    }

    [[nodiscard]] QByteArray csvBytes() const {
        QFile file(csvPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir folder;
    QString csvPath = folder.filePath(QStringLiteral("registro.csv"));
};

TEST_F(WatchTest, OneLinePerSampleWithTheLivePanelsTexts) {
    board->setLiveValue(50.0);
    EXPECT_EQ(run({"watch", "--count", "3"}), kSuccess);
    const QStringList lines = outLines();
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression sample(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  50\\.0°C  12\\.000mA$"));
    for (const QString& line : lines) {
        EXPECT_TRUE(sample.match(line).hasMatch()) << line.toStdString();
    }
    EXPECT_EQ(liveRequests(), 3);
    EXPECT_TRUE(console.contains(QStringLiteral("command: (i) | Received: (i42480000)")));
}

TEST_F(WatchTest, PollsEverySecondAndShowsEveryUpdateRateTh) {
    BoardConfig config;
    config.samplingTime = 3;
    board->setConfig(config);
    EXPECT_EQ(run({"watch", "--count", "3"}), kSuccess);
    // The first sample at once, then one every third poll.
    EXPECT_EQ(outLines().size(), 3);
    EXPECT_EQ(liveRequests(), 7);
    EXPECT_EQ(ticks, 7);
}

TEST_F(WatchTest, SensorErrorsShowAsTheirWordsWithoutUnit) {
    board->setFault('i', Fault::nonHex);
    EXPECT_EQ(run({"watch", "--count", "1"}), kSuccess);
    EXPECT_TRUE(outLines().at(0).endsWith(QStringLiteral("  Erro Sensor  Erro Sensor")));
    board->clearFaults();
    board->setLiveValue(105.0);  // within the K thermocouple, beyond the 0...100 range
    EXPECT_EQ(run({"watch", "--count", "1"}), kSuccess);
    EXPECT_TRUE(outLines().at(0).endsWith(QStringLiteral("  Fora da faixa  Fora da faixa")));
}

TEST_F(WatchTest, CsvFileInTheDesktopToolsFormat) {
    BoardConfig config;
    config.name = "Forno, \"leste\"";
    board->setConfig(config);
    board->setLiveValue(25.0);
    EXPECT_EQ(run({"watch", "--count", "2", "--csv", csvPath}), kSuccess);
    const QList<QByteArray> rows = csvBytes().split('\n');
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0), QByteArray("Placa,Tempo,Indicacao,Retransmissao\r"));
    const QRegularExpression row(
        QStringLiteral("^\"Forno, \"\"leste\"\"\",\\d{1,2}:\\d{1,2}:\\d{1,2},25\\.0,8\\.000$"));
    EXPECT_TRUE(row.match(QString::fromUtf8(rows.at(1)).chopped(1)).hasMatch())
        << rows.at(1).data();
    EXPECT_TRUE(row.match(QString::fromUtf8(rows.at(2))).hasMatch()) << rows.at(2).data();
    EXPECT_EQ(outLines(),
              QStringList{QStringLiteral("/dev/ttyACM0: 2 amostras gravadas em ") + csvPath});
}

TEST_F(WatchTest, CtrlCEndsWithACompleteFile) {
    interruptAtTick = 4;
    EXPECT_EQ(run({"watch", "--csv", csvPath}), kSuccess);
    // The tick under way when Ctrl+C came still gave its row.
    EXPECT_EQ(csvBytes().count("\r\n"), 4);
    EXPECT_FALSE(csvBytes().endsWith("\r\n"));
    EXPECT_EQ(liveRequests(), 4);
}

TEST_F(WatchTest, ABoardThatStopsAnsweringEndsTheRunWithItsRowsKept) {
    board->goAwayAfter(11 + 2);  // the read, then two polls
    EXPECT_EQ(run({"watch", "--csv", csvPath}), kLinkFailure);
    EXPECT_EQ(csvBytes().count("\r\n"), 2);
    EXPECT_EQ(err, QStringLiteral("qlx4200-cli: /dev/ttyACM0: a placa parou de responder\n"));
    EXPECT_EQ(liveRequests(), 2 + 3);  // the last one three times
}

TEST_F(WatchTest, AnUnwritableFileIsRefusedBeforeTheBoardIsAsked) {
    EXPECT_EQ(run({"watch", "--csv", folder.filePath(QStringLiteral("no/such/folder.csv"))}),
              kInvalidArguments);
    EXPECT_TRUE(err.startsWith(QStringLiteral("qlx4200-cli: não foi possível gravar ")))
        << err.toStdString();
    EXPECT_TRUE(board->receivedFrames().isEmpty());
}

TEST_F(WatchTest, NoBoardLeavesNoNewFileAndAnOldOneUntouched) {
    board->setPluggedIn(false);
    EXPECT_EQ(run({"watch", "--csv", csvPath}), kLinkFailure);
    EXPECT_FALSE(QFile::exists(csvPath));

    QFile old(csvPath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("registro anterior");
    old.close();
    EXPECT_EQ(run({"watch", "--csv", csvPath}), kLinkFailure);
    EXPECT_EQ(csvBytes(), QByteArray("registro anterior"));
}

}  // namespace
}  // namespace qlx::cli
