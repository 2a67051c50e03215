// Keeps Qt's own messages in the diagnostic log.
#include "qt_message_log.h"

#include <QByteArray>
#include <atomic>
#include <cstdio>

#include "console.h"
#include "diagnostic_log.h"

namespace qlx {

namespace {

// Qt's handler is a plain function: it finds the log through the one live scope.
std::atomic<const QtMessagesToLog::Target*> currentTarget{nullptr};

QString kindOf(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return QStringLiteral("debug");
        case QtInfoMsg:
            return QStringLiteral("info");
        case QtWarningMsg:
            return QStringLiteral("warning");
        case QtCriticalMsg:
            return QStringLiteral("critical");
        case QtFatalMsg:
            return QStringLiteral("fatal");
    }
    // Reached only by a value outside the enumerators above; without a default label the compiler
    // can warn when one is not handled.
    return QStringLiteral("message");
}

void keepQtMessage(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
    // Loaded once, so the prefix, the append and the choice of standard error below all go by the
    // same target, even if the scope ends meanwhile.
    const QtMessagesToLog::Target* target = currentTarget.load();
    const QString line =
        qtMessageLine(target != nullptr ? target->program : QString(), type, message);
    if (target != nullptr) {
        target->log->append(line);
    }
    // With no scope alive the line has nowhere else to go. Flushing matters for a fatal message,
    // since Qt aborts the program once the handler returns.
    if (type == QtFatalMsg || target == nullptr) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    }
}

}  // namespace

QString qtMessageLine(const QString& program, QtMsgType type, const QString& message) {
    static constexpr char16_t kTab[] = {u'\t'};
    // Escaping runs on the assembled line, so the program name is covered as well as the message.
    return escapeControlCharacters(
        QStringLiteral("%1: Qt %2: %3").arg(program, kindOf(type), message), QStringView(kTab, 1));
}

QtMessagesToLog::QtMessagesToLog(DiagnosticLog& log, QString program)
    : target_{&log, std::move(program)} {
    // The target is published before the handler is installed, so the first message already finds
    // its log. The pointer refers to this object's own member, which is why the scope can be
    // neither copied nor moved, and `log` must outlive it.
    currentTarget.store(&target_);
    previous_ = qInstallMessageHandler(keepQtMessage);
}

QtMessagesToLog::~QtMessagesToLog() {
    // The reverse order of the constructor: were the target cleared first, a message arriving in
    // between would go to standard error.
    qInstallMessageHandler(previous_);
    currentTarget.store(nullptr);
}

}  // namespace qlx
