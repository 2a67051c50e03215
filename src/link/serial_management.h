// Declares the serial link to the board and its protocol: it speaks to the wire only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "command_reply.h"
#include "command_table.h"
#include "serial_port_seam.h"

namespace qlx {

inline const QString kBoardManufacturer = QStringLiteral("KORVAN - KVQLX4200");
inline constexpr int kDefaultReplyTimeoutMs = 5000;
inline constexpr int kCommandAttempts = 3;

// Whether a port's USB manufacturer string is exactly the board's.
bool isBoardPort(const UsbDescriptors& usb);

// A board's port as the port watcher tells ports apart: a re-plug between two looks leaves the
// name and gives the device a new USB address.
struct BoardPort {
    QString name;
    std::optional<int> usbBus;
    std::optional<int> usbAddress;
    friend bool operator==(const BoardPort&, const BoardPort&) = default;
};

// "/dev/ttyACM0 (USB 1:7)", for the console.
QString describeBoardPort(const BoardPort& port);

// Why the last command answered "ERROR", as far as the link can tell.
enum class CommandFailure {
    none,
    notSent,     // no port open, or a command or payload that cannot be framed
    portError,   // the port itself failed
    portGone,    // the port's device is gone (unplugged): nothing read, no further attempt
    noAnswer,    // nothing came within the timeout
    shortReply,  // less than the reply's length came
    unframed,    // the reply's length came, not between its brackets
    wrongEcho,   // a framed reply to another command
    refused,     // the board answered a write with "-"
};

// The serial link to the board and its protocol operations. It never touches the device state;
// the configuration transfer joins it with the state (session layer, device_config_state.h).
class SerialManagement {
  public:
    explicit SerialManagement(
        std::shared_ptr<SerialPortBackend> backend = makeLibserialportBackend(),
        int replyTimeoutMs = kDefaultReplyTimeoutMs);
    ~SerialManagement();
    SerialManagement(const SerialManagement&) = delete;
    SerialManagement& operator=(const SerialManagement&) = delete;

    // Link.
    QStringList searchPorts();
    // The board's ports as searchPorts finds them, without its console lines; nullopt when the
    // ports could not be listed.
    std::optional<QList<BoardPort>> listBoardPorts();
    void setPort(const QString& portName);
    void openPort();
    void closePort();
    void sendText(const QString& text);
    QString receiveText(int expectedLength, const QString& frame);
    QString getDeviceName();
    [[nodiscard]] const QString& portNameStr() const { return portNameStr_; }

    // Protocol.
    QString sendCommand(ComandosUART command, const QString& payload = QString());

    // Why the last sendCommand answered "ERROR" (none after one that did not).
    [[nodiscard]] CommandFailure lastCommandFailure() const { return lastCommandFailure_; }
    // Whether the last sendCommand wrote its frame to the port in any of its attempts: a command
    // whose port failed before that never reached the board.
    [[nodiscard]] bool lastCommandWritten() const { return lastCommandWritten_; }
    // Told each attempt's number (1 to kCommandAttempts) as sendCommand starts it; empty: no one.
    void setAttemptStarted(std::function<void(int)> hook) { attemptStarted_ = std::move(hook); }

    // The error of the last failed openPort, if the last open failed (cleared by a good open).
    [[nodiscard]] const std::optional<PortError>& lastOpenError() const { return lastOpenError_; }

  private:
    // False when the port failed with an error that means its device is gone.
    bool discardWaitingInput();
    bool writeFrame(const QString& text);

    std::shared_ptr<SerialPortBackend> backend_;
    int replyTimeoutMs_;
    QString portNameStr_;
    std::unique_ptr<SerialPortHandle> port_;
    std::optional<PortError> lastOpenError_;
    CommandFailure lastCommandFailure_ = CommandFailure::none;
    bool lastCommandWritten_ = false;
    std::function<void(int)> attemptStarted_;
};

}  // namespace qlx
