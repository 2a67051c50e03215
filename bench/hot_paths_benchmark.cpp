// The paths that run every second while the board is polled, and the save of an hour's
// recording. Run: build-bench/bench/qlx_benchmarks [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <ext/stdio_filebuf.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <iostream>
#include <memory>

#include "chart_series.h"
#include "config_profile.h"
#include "config_session.h"
#include "csv_export.h"
#include "demo_board_setup.h"
#include "device_config_state.h"
#include "global_variables.h"
#include "history.h"
#include "in_process_backend.h"
#include "live_value.h"
#include "polling_session.h"
#include "recording_journal.h"
#include "sample_rows.h"
#include "sensor_ranges.h"
#include "serial_management.h"
#include "simulated_board.h"
#include "write_capture.h"

namespace {

void BM_DecodeLiveReply(benchmark::State& state) {
    qlx::bench::configureDemoBoard();
    const QString reply = QStringLiteral("42491EB8");  // 50.28
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library idiom
        benchmark::DoNotOptimize(qlx::updateValuesFromStringReceived(reply));
    }
}
BENCHMARK(BM_DecodeLiveReply);

void BM_ChartUpdate(benchmark::State& state) {
    qlx::bench::configureDemoBoard();
    const QString indication = QStringLiteral("50.3");
    const QString retransmission = QStringLiteral("12.045");
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library idiom
        qlx::atualizaValoresGrafico(indication, retransmission);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ChartUpdate);

// An hour of a recording's rows at one a second, as the CSV export takes them.
template <typename Table>
Table anHourOfRows() {
    Table table{qlx::csvHeaderRow()};
    const QTime start(14, 0, 0);
    for (int second = 0; second < 3600; ++second) {
        table.append({QStringLiteral("Forno 3, zona A"), qlx::sampleTimeText(start.addSecs(second)),
                      QString::number(25.0 + second / 100.0, 'f', 1),
                      QString::number(4.0 + second / 300.0, 'f', 3)});
    }
    return table;
}

void BM_CsvTextOfAnHour(benchmark::State& state) {
    const auto table = anHourOfRows<qlx::CsvTable>();
    qsizetype bytes = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library idiom
        const QByteArray text = qlx::csvText(table);
        bytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["rows"] = static_cast<double>(table.size());
}
BENCHMARK(BM_CsvTextOfAnHour)->Unit(benchmark::kMillisecond);

// The memory a day of recording at one sample a second adds: the heap in use before and after
// 86,400 rows, for the table as it is held (the compact rows) and as lists of strings.
template <typename Table>
double heapBytesPerRow(int rows) {
    const QTime start(0, 0, 0);
    const size_t before = mallinfo2().uordblks;
    {
        Table table{qlx::csvHeaderRow()};
        for (int second = 0; second < rows; ++second) {
            const QStringList row{QStringLiteral("QLX Demo"),
                                  qlx::sampleTimeText(start.addSecs(second)),
                                  QString::number(25.0 + (second % 1000) / 10.0, 'f', 1),
                                  QString::number(4.0 + (second % 1000) / 100.0, 'f', 3)};
            table.append(row);
        }
        const size_t after = mallinfo2().uordblks;
        benchmark::DoNotOptimize(table.size());
        return static_cast<double>(after - before) / rows;
    }
}

void BM_RecordingMemoryPerRow(benchmark::State& state) {
    constexpr int kDayOfSeconds = 86'400;
    double compact = 0.0;
    double lists = 0.0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library idiom
        compact = heapBytesPerRow<qlx::SampleRows>(kDayOfSeconds);
        lists = heapBytesPerRow<qlx::CsvTable>(kDayOfSeconds);
    }
    state.counters["bytes_per_row"] = compact;
    state.counters["day_MB"] = compact * kDayOfSeconds / 1e6;
    state.counters["as_lists_bytes_per_row"] = lists;
    state.counters["as_lists_day_MB"] = lists * kDayOfSeconds / 1e6;
}
BENCHMARK(BM_RecordingMemoryPerRow)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CsvTextOfAnHourCompact(benchmark::State& state) {
    const auto table = anHourOfRows<qlx::SampleRows>();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library idiom
        const QByteArray text = qlx::csvText(table);
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_CsvTextOfAnHourCompact)->Unit(benchmark::kMillisecond);

// Connects the in-process board as the desktop tool does and reads its configuration; skips the
// benchmark when that fails.
bool connectAndRead(qlx::SerialManagement& link, benchmark::State& state) {
    link.setPort(link.searchPorts().value(0));
    link.openPort();
    if (!qlx::receiveConfigFromDevice(link)) {
        state.SkipWithError("the simulated board's configuration did not read");
        return false;
    }
    return true;
}

// A whole tick: the live-value command over the in-process port, the decoding, the panel, the
// chart series and a recorded row, in the table and queued for its journal (the recording is
// restarted now and then so it stays an hour). The journal's writer thread syncs the rows to
// disk on its own time, outside this thread's CPU figure.
void BM_PollingTick(benchmark::State& state) {
    qlx::resetDeviceState();
    auto board = std::make_shared<qlx::SimulatedBoard>();
    qlx::SerialManagement link(qlx::makeInProcessBackend(board));
    if (!connectAndRead(link, state)) {
        return;
    }
    auto& s = qlx::deviceState();
    s.registroEmAndamento.set(true);
    QDateTime now = QDateTime::currentDateTime();
    const QTemporaryDir journalFolder;
    s.recordingJournal = qlx::RecordingJournal::create(journalFolder.path(), now);
    if (!s.recordingJournal) {
        state.SkipWithError("the journal could not be made");
        return;
    }
    int ticks = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library idiom
        now = now.addSecs(1);
        board->advanceSeconds(1.0);
        if (qlx::runPollingTick(link, now) != qlx::TickOutcome::processed) {
            state.SkipWithError("a tick was not processed");
            break;
        }
        if (++ticks % 3600 == 0) {
            state.PauseTiming();
            s.tabelaCSV = {qlx::csvHeaderRow()};
            s.recordingJournal->remove();
            s.recordingJournal = qlx::RecordingJournal::create(journalFolder.path(), now);
            state.ResumeTiming();
        }
    }
    if (s.recordingJournal) {
        s.recordingJournal->remove();
    }
}
BENCHMARK(BM_PollingTick)->Unit(benchmark::kMicrosecond);

// A profile's apply and verify of two changed fields against the in-process board, as
// qlx4200-cli write --profile makes it (the writes, then every field read back): without a
// history (0) and recorded in the local database, committed to disk (1). The difference is what
// the history adds to a write.
void BM_ProfileApplyRecorded(benchmark::State& state) {
    qlx::resetDeviceState();
    auto board = std::make_shared<qlx::SimulatedBoard>();
    qlx::SerialManagement link(qlx::makeInProcessBackend(board));
    if (!connectAndRead(link, state)) {
        return;
    }
    const QTemporaryDir folder;
    std::unique_ptr<qlx::history::History> history;
    if (state.range(0) == 1) {
        history = std::make_unique<qlx::history::History>(qlx::history::HistoryOptions{
            folder.filePath(QStringLiteral("historico.sqlite")), QString(), {}, {}});
    }
    const qlx::ProfileOrigin profile =
        qlx::profileOrigin(QStringLiteral("perfil.json"), QByteArrayLiteral("{}"));
    int round = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library idiom
        ++round;
        qlx::FieldValues target = qlx::state::boardConfiguration(qlx::deviceState());
        target[qlx::BoardField::offset] = static_cast<double>(round % 50);
        target[qlx::BoardField::samplingTime] = qlx::integer{1 + round % 5};
        const qlx::ConfigSendPlan plan =
            qlx::profilePlan(target, qlx::state::boardConfiguration(qlx::deviceState()), false);
        const qlx::ConfigWriteOutcome outcome = qlx::writeConfigAndVerify(link, plan);
        const qlx::history::RecordResult recorded =
            qlx::history::recordWrite(history.get(), {QStringLiteral("bench"), profile}, outcome,
                                      qlx::state::boardIdentity(qlx::deviceState()));
        if (history && !recorded.kept) {
            state.SkipWithError("the history did not keep a write");
            break;
        }
    }
}
BENCHMARK(BM_ProfileApplyRecorded)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// The code under test writes a console line per command to stdout; those lines go to
// /dev/null here so that stdout carries the report alone.
int main(int argc, char** argv) {
    const int reportFd = ::dup(STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (reportFd < 0 || devNull < 0 || ::dup2(devNull, STDOUT_FILENO) < 0) {
        std::cerr << "cannot redirect the console lines\n";
        return 1;
    }
    ::close(devNull);
    __gnu_cxx::stdio_filebuf<char> reportBuffer(reportFd, std::ios::out);
    std::streambuf* const consoleBuffer = std::cout.rdbuf(&reportBuffer);

    benchmark::Initialize(&argc, argv);
    int status = 1;
    if (!benchmark::ReportUnrecognizedArguments(argc, argv)) {
        benchmark::RunSpecifiedBenchmarks();
        status = 0;
    }
    benchmark::Shutdown();
    std::cout.flush();
    std::cout.rdbuf(consoleBuffer);
    return status;
}
