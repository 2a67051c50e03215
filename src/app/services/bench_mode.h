// Bench mode: one profile applied and verified on each board as soon as it is connected.
#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <optional>

#include "app_services.h"
#include "bench_band.h"
#include "config_profile.h"
#include "config_read.h"
#include "config_write.h"
#include "shift_summary.h"

namespace qlx::ui {

// A board bench mode is to configure: where it is and what its connection's read found.
struct BenchBoard {
    QString port;
    FieldValues held;  // what the board holds (reals as their singles)
    IdentityTexts identity;
    bool plausible = true;  // false: a factory-fresh board, whose port the read closed
};

// What one board's turn came to.
struct BenchResult {
    QString serialNumber;
    ConfigWriteOutcome outcome;
    QString failure;  // empty when the board holds the profile, as read back
    // A factory-fresh board read again after its write: it is now connected with that read.
    std::optional<ConfigRead> reread;
    // Says loudly that the write is not in the history; empty when it is (or nothing was sent).
    QString historyWarning;
    // The board's hardware or firmware version is not the one the profile was read from, in the
    // words the command line warns with.
    QStringList versionWarnings;
    // The report written into the bench's report folder (its path), or why it was not; both
    // empty when no folder was chosen or the board failed before its report.
    QString reportPath;
    QString reportProblem;
    [[nodiscard]] bool verified() const { return failure.isEmpty(); }
    // Configured, verified, and its report written when one was asked for: the board is done.
    [[nodiscard]] bool done() const { return verified() && reportProblem.isEmpty(); }
};

// Applies the profile to each board it is handed, one at a time, behind whatever the link is
// doing: only the fields that differ (none for a board that holds the profile already, which is
// only verified), every field for a factory-fresh board, then the verifying read. Counts the
// boards by their serial numbers and the connections since it started. With a report folder,
// each board's report is written there once it was read back (a board whose report could not be
// written is not done, and counts as not verified).
class BenchMode : public QObject {
    Q_OBJECT
  public:
    BenchMode(ConfigProfile profile, bool withName, QObject* parent = nullptr);

    [[nodiscard]] const ConfigProfile& profile() const { return profile_; }
    [[nodiscard]] bool withName() const { return withName_; }
    // The boards' turns that ended, one per connection that read the board.
    [[nodiscard]] int turnsDone() const { return turns_; }
    [[nodiscard]] BenchCounts counts() const;
    [[nodiscard]] bool running() const { return running_; }
    // A connection whose board did not answer: counted, though its board cannot be told apart.
    void countSilentConnection() { ++silentConnections_; }

    // Where each board's report is written once it is done, with no dialog; empty: no reports.
    void setReportFolder(const QString& folder) { reportFolder_ = folder; }
    [[nodiscard]] const QString& reportFolder() const { return reportFolder_; }
    // Who works the bench and for which order, kept in each turn's result for the summary.
    void setOperator(const QString& operatorName, const QString& workOrder) {
        operatorName_ = operatorName;
        workOrder_ = workOrder;
    }
    // What each turn came to, in their order, for the shift's summary.
    [[nodiscard]] const QList<BoardResult>& results() const { return results_; }

    // Starts `board`'s turn on `services`' link (ignored while a turn runs); the result is
    // applied to the device state, recorded in `services`' history and reported by `finished`.
    void configure(const AppServicesPtr& services, const BenchBoard& board);

  signals:
    void finished(const qlx::ui::BenchResult& result);

  private:
    [[nodiscard]] BoardResult shiftResultOf(const BenchResult& result) const;

    ConfigProfile profile_;
    bool withName_;
    bool running_ = false;
    int turns_ = 0;
    int silentConnections_ = 0;
    // Whether each serial number's latest turn ended verified.
    QHash<QString, bool> verifiedBySerial_;
    // Boards that gave no serial number: each turn counts as a board of its own.
    int unnamedBoards_ = 0;
    int unnamedVerified_ = 0;
    QString reportFolder_;
    QList<BoardResult> results_;
    QString operatorName_;
    QString workOrder_;
};

// The board the latest connection attempt found, as bench mode takes it; nullopt when that
// attempt read nothing the board answered.
std::optional<BenchBoard> benchBoardOfLastAttempt(const AppServices& services);

}  // namespace qlx::ui
