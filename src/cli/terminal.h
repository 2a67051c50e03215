// Declares where qlx4200-cli writes its results and its own messages.
#pragma once

#include <QString>
#include <QTextStream>

namespace qlx::cli {

// Where the program's results and its own messages go. Every line is flushed at once, so output
// interleaves with the link's diagnostic lines in the order things happened.
class Terminal {
  public:
    Terminal(QTextStream& out, QTextStream& err) : out_(out), err_(err) {}

    // A result line on standard output.
    void line(const QString& text);
    // Text on standard output as it is (help, JSON).
    void text(const QString& text);
    // A one-line message on standard error, after the program's name.
    void problem(const QString& text);

  private:
    QTextStream& out_;
    QTextStream& err_;
};

}  // namespace qlx::cli
