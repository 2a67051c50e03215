// The large band over the window that bench mode speaks through.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace qlx::ui {

// What bench mode counted since it started: the boards told apart by their serial numbers (a
// board seated again is one board), the connections (each seating, a silent board's too), and
// the boards whose latest turn ended verified.
struct BenchCounts {
    int boards = 0;
    int connections = 0;
    int verified = 0;
};

// "3 placas (4 conexões)" over "2 verificadas", singular and plural agreeing.
QString benchCountText(const BenchCounts& counts);

// "Perfil bancada.json · SHA-256 0123456789ab…": the profile by its file and the start of its
// SHA-256, enough to tell two versions of one file apart at a glance.
QString benchProfileText(const QString& fileName, const QString& sha256);

// What bench mode did last, in large type across the window: waiting for a board, a board's
// serial number with "configurada e verificada" on green, or what failed on red; under it the
// profile applied, beside it the counts, "Salvar relatório de cada placa em…", "Resumo do
// turno…" and "Sair do modo bancada".
class BenchBand : public QWidget {
    Q_OBJECT
  public:
    enum class Shade { waiting, verified, failed };

    explicit BenchBand(QWidget* parent = nullptr);

    // `text` shown as plain text, its lines kept, whatever the board's texts in it hold.
    void showResult(const QString& text, Shade shade, const BenchCounts& counts);
    [[nodiscard]] QString resultText() const;
    [[nodiscard]] Shade shade() const { return shade_; }
    // The profile's file name and SHA-256, as benchProfileText says them.
    void showProfile(const QString& fileName, const QString& sha256);
    // "Sair do modo bancada" can be pressed (not while a board's turn runs).
    void setLeaveEnabled(bool enabled);
    // The folder each board's report goes to, in the button's tooltip; empty: none chosen.
    void showReportFolder(const QString& folder);

  signals:
    // "Sair do modo bancada" was pressed.
    void leaveRequested();
    // "Salvar relatório de cada placa em…" was pressed.
    void reportFolderRequested();
    // "Resumo do turno…" was pressed.
    void summaryRequested();

  private:
    QLabel* result_ = nullptr;
    QLabel* profile_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* leave_ = nullptr;
    QPushButton* reportFolder_ = nullptr;
    Shade shade_ = Shade::waiting;
};

}  // namespace qlx::ui
