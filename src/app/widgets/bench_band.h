// The large band over the window that bench mode speaks through.
#pragma once

#include <QWidget>

class QLabel;

namespace qlx::ui {

// What bench mode did last, in large type across the window: waiting for a board, a board's
// serial number with "configurada e verificada" on green, or what failed on red; and how many
// boards were done since bench mode started.
class BenchBand : public QWidget {
    Q_OBJECT
  public:
    enum class Shade { waiting, verified, failed };

    explicit BenchBand(QWidget* parent = nullptr);

    // `text` shown as plain text, its lines kept, whatever the board's texts in it hold.
    void showResult(const QString& text, Shade shade, int done, int verified);
    [[nodiscard]] QString resultText() const;
    [[nodiscard]] Shade shade() const { return shade_; }

  private:
    QLabel* result_ = nullptr;
    QLabel* count_ = nullptr;
    Shade shade_ = Shade::waiting;
};

}  // namespace qlx::ui
