// Declares the command-line options of qlx4200-sim: board configuration and faults.
#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <optional>

#include "simulated_board.h"

namespace qlx {

struct FaultOption {
    char commandLetter = 'a';
    Fault fault = Fault::none;
    int count = -1;
    int lateMs = 0;
};

// What qlx4200-sim was asked to serve.
struct SimOptions {
    BoardConfig config;
    QList<FaultOption> faults;
    std::optional<int> goAwayAfter;
    std::optional<double> liveValue;
    bool liveCounter = false;
    // The calibrator's input at the start, and the file it is read from again before each
    // live-value reply (empty for none); the board's error it goes through.
    std::optional<double> appliedInput;
    QString appliedInputPath;
    MeasurementErrors errors;
    QString linkPath;
    QString frameLogPath;  // where each received frame is logged; empty for none
};

// "LETTER:KIND[:COUNT[:MS]]", e.g. "i:late:3:7000"; KIND is a Fault name such as "shortReply".
std::optional<FaultOption> parseFaultOption(const QString& text);

// Declares every option (with --help and --version) on `parser`.
void addSimOptions(QCommandLineParser& parser);

// Reads the options of a processed `parser`; on a bad value returns nullopt and sets `error`.
std::optional<SimOptions> readSimOptions(const QCommandLineParser& parser, QString& error);

// Puts the options into effect on `board`.
void applySimOptions(const SimOptions& options, SimulatedBoard& board);

}  // namespace qlx
