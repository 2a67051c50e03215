// What the probes that time whole qlx4200-cli commands inside one process share: a terminal
// whose lines they keep, an environment that opens ports through libserialport, and the timed
// runs.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "environment.h"
#include "runner.h"
#include "terminal.h"

namespace qlx::bench {

class CliProbe {
  public:
    CliProbe() {
        environment_.linkFor = [](bool) { return cli::serialPortLink(); };
    }

    // Runs one command; its standard output is what `out()` holds afterwards.
    int run(const QStringList& arguments) {
        out_.clear();
        return cli::runCli(arguments, environment_, terminal_);
    }

    // Runs `warmUps` + `runs` commands, `argumentsOf(run)` each, and returns the milliseconds of
    // all but the warm-ups; nothing, after a line on standard error, when one fails.
    std::optional<std::vector<double>> timedRuns(
        int warmUps, int runs, const std::function<QStringList(int run)>& argumentsOf) {
        std::vector<double> milliseconds;
        for (int index = 0; index < warmUps + runs; ++index) {
            const QStringList arguments = argumentsOf(index);
            out_.clear();
            const auto start = std::chrono::steady_clock::now();
            const int code = cli::runCli(arguments, environment_, terminal_);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            if (code != 0) {
                std::fprintf(stderr, "%s failed with %d: %s\n", qPrintable(arguments.value(0)),
                             code, qPrintable(err_));
                return std::nullopt;
            }
            if (index >= warmUps) {
                milliseconds.push_back(took.count());
            }
        }
        return milliseconds;
    }

    [[nodiscard]] const QString& out() const { return out_; }
    [[nodiscard]] const QString& err() const { return err_; }

  private:
    QString out_;
    QString err_;
    QTextStream outStream_{&out_};
    QTextStream errStream_{&err_};
    cli::Terminal terminal_{outStream_, errStream_};
    cli::Environment environment_;
};

}  // namespace qlx::bench
