// Writes results to standard output and messages to standard error, flushing each line.
#include "terminal.h"

namespace qlx::cli {

void Terminal::line(const QString& text) {
    out_ << text << '\n';
    out_.flush();
}

void Terminal::text(const QString& text) {
    out_ << text;
    out_.flush();
}

void Terminal::problem(const QString& text) {
    err_ << "qlx4200-cli: " << text << '\n';
    err_.flush();
}

}  // namespace qlx::cli
