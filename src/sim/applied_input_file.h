// Declares the file a calibrator's script writes qlx4200-sim's applied input to.
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace qlx {

// The applied input a text names: its first word, a number with a point or a comma for the
// decimals ("25.5", "25,5"); anything after that word (a unit) is left aside. nullopt for a text
// without a finite number first.
std::optional<double> appliedInputOf(const QString& text);

// A file holding the applied input on its first line, as `echo 25.5 > FILE` writes it, read
// again before each live-value reply so a script moves the input while the board runs.
class AppliedInputFile {
  public:
    explicit AppliedInputFile(QString path) : path_(std::move(path)) {}

    // What the file says now: a value, or nullopt while it is missing, empty or names no number
    // (the input then stays as it was). `unreadText` gets the text of a file that names no
    // number, empty otherwise.
    [[nodiscard]] std::optional<double> read(QString& unreadText) const;

    [[nodiscard]] const QString& path() const { return path_; }

  private:
    QString path_;
};

}  // namespace qlx
