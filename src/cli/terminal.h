// Declares where qlx4200-cli writes its results and its own messages.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace qlx::cli {

// Where the program's results and its own messages go. Every line is flushed at once, so output
// interleaves with the link's diagnostic lines in the order things happened. Control characters
// (from a board's name or from the command line) are written as \xHH, bidirectional controls as
// U+FFFD (they would reorder the rest of the line), and an echo of a command line argument longer
// than kLongestEcho characters is cut.
class Terminal {
  public:
    static constexpr qsizetype kLongestEcho = 200;

    Terminal(QTextStream& out, QTextStream& err) : out_(out), err_(err) {}

    // The command line whose long arguments are cut wherever a line or message repeats them:
    // each argument, and for "--name=value" also its name and its value.
    void cutEchoesOf(const QStringList& arguments);

    // A result line on standard output.
    void line(const QString& text);
    // Result lines, each as `line` writes it, flushed once after the last.
    void lines(const QStringList& texts);
    // Text on standard output as it is but for control characters other than line breaks and
    // bidirectional controls (help, JSON; JSON text has its own escapes and keeps them).
    void text(const QString& text);
    // A file's own bytes on standard output, exactly (`--csv -`: CR LF and all).
    void data(const QByteArray& bytes);
    // A one-line message on standard error, after the program's name.
    void problem(const QString& text);

    // The same terminal with its results on standard error: a command's progress beside a
    // result that must be alone on standard output (check --json).
    [[nodiscard]] Terminal resultsOnStandardError() const;

  private:
    [[nodiscard]] QString shownLine(const QString& text) const;

    QTextStream& out_;
    QTextStream& err_;
    QStringList longArguments_;  // longest first
};

// `text` shortened to its beginning, with "…" and its length, e.g. "AAAA… (102400 caracteres)".
QString cutEcho(const QString& text);

}  // namespace qlx::cli
