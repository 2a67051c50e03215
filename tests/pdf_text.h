// Reads a PDF's text back with poppler's pdftotext, for the tests of the pages the tools draw.
#pragma once

#include <QProcess>
#include <QString>
#include <optional>

namespace qlx {

// The text of a PDF through poppler's pdftotext; nullopt when the tool is not there.
inline std::optional<QString> pdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForStarted() || !process.waitForFinished(30000)) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

#define QLX_PDF_TEXT(text, pdf)                                    \
    const std::optional<QString> text##Read = pdfText(pdf);        \
    if (!text##Read) {                                             \
        if (qEnvironmentVariable("CI") == QLatin1String("true")) { \
            FAIL() << "CI=true and no pdftotext (poppler-utils)";  \
        }                                                          \
        GTEST_SKIP() << "no pdftotext (poppler-utils)";            \
    }                                                              \
    const QString& text = *text##Read

}  // namespace qlx
