// Writes results to standard output and messages to standard error, flushing each line.
#include "terminal.h"

#include <QIODevice>
#include <algorithm>

#include "console.h"
#include "display_text.h"

namespace qlx::cli {

namespace {

// How much of a cut argument is kept: enough to tell which one it was.
constexpr qsizetype kKeptOfCutEcho = 60;

}  // namespace

QString cutEcho(const QString& text) {
    qsizetype kept = std::min(kKeptOfCutEcho, text.size());
    // Never half a surrogate pair.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate()) {
        --kept;
    }
    return text.left(kept) + QStringLiteral("… (%1 caracteres)").arg(text.size());
}

void Terminal::cutEchoesOf(const QStringList& arguments) {
    longArguments_.clear();
    const auto keep = [this](const QString& piece) {
        if (piece.size() > kLongestEcho && !longArguments_.contains(piece)) {
            longArguments_.append(piece);
        }
    };
    for (const QString& argument : arguments) {
        keep(argument);
        if (argument.startsWith(QLatin1String("--"))) {
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            keep(argument.mid(2, equals < 0 ? -1 : equals - 2));
            if (equals >= 0) {
                keep(argument.mid(equals + 1));
            }
        }
    }
    // A whole argument before the parts it holds.
    std::stable_sort(longArguments_.begin(), longArguments_.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

QString Terminal::shownLine(const QString& text) const {
    QString shown = text;
    for (const QString& argument : longArguments_) {
        if (shown.contains(argument)) {
            shown.replace(argument, cutEcho(argument));
        }
    }
    return escapeControlCharacters(withBidiControlsReplaced(shown));
}

void Terminal::line(const QString& text) {
    out_ << shownLine(text) << '\n';
    out_.flush();
}

void Terminal::lines(const QStringList& texts) {
    for (const QString& text : texts) {
        out_ << shownLine(text) << '\n';
    }
    out_.flush();
}

void Terminal::text(const QString& text) {
    out_ << escapeControlCharacters(withBidiControlsReplaced(text), u"\n");
    out_.flush();
}

void Terminal::data(const QByteArray& bytes) {
    out_.flush();
    if (QIODevice* device = out_.device()) {
        device->write(bytes);
    } else {
        out_ << QString::fromUtf8(bytes);  // a stream on a string, in the tests
    }
    out_.flush();
}

Terminal Terminal::resultsOnStandardError() const {
    Terminal twin(err_, err_);
    twin.longArguments_ = longArguments_;
    return twin;
}

void Terminal::problem(const QString& text) {
    err_ << "qlx4200-cli: " << shownLine(text) << '\n';
    err_.flush();
}

}  // namespace qlx::cli
