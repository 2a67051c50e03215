// Declares where Qt's own messages go: the diagnostic log, never the user's terminal.
#pragma once

#include <QString>
#include <QtGlobal>

namespace qlx {

class DiagnosticLog;

// Qt's message as one diagnostic line: "<program>: Qt <kind>: <message>", control characters
// escaped (a message may quote a file, a server or a board).
QString qtMessageLine(const QString& program, QtMsgType type, const QString& message);

// Sends Qt's own messages (a driver's warnings, a platform's notes) to `log` for its lifetime,
// then gives them back to the handler before it. A fatal message also reaches standard error,
// since the program ends with it. One scope at a time, made and ended on the main thread while
// no other thread runs Qt (Qt may call the handler from any thread).
class QtMessagesToLog {
  public:
    QtMessagesToLog(DiagnosticLog& log, QString program);
    ~QtMessagesToLog();
    QtMessagesToLog(const QtMessagesToLog&) = delete;
    QtMessagesToLog& operator=(const QtMessagesToLog&) = delete;
    QtMessagesToLog(QtMessagesToLog&&) = delete;
    QtMessagesToLog& operator=(QtMessagesToLog&&) = delete;

    // Where the handler sends the lines while this scope lives.
    struct Target {
        DiagnosticLog* log;
        QString program;
    };

  private:
    Target target_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace qlx
