#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "serial_port_seam.h"

namespace qlx {

// The board's command table. 8 and 9 are not used.
enum class ComandosUART : int {
    defineTipoDeEntrada = 0,
    defineTipoDeSaida = 1,
    defineTipoDeSinalDeErro = 2,
    defineOffset = 3,
    defineFaixaMinima = 4,
    defineFaixaMaxima = 5,
    defineTempoDeAmostragem = 6,
    defineNomeDaPlaca = 7,
    requisitaTipoDeEntrada = 10,
    requisitaTipoDeSaida = 11,
    requisitaTipoDeSinalDeErro = 12,
    requisitaOffset = 13,
    requisitaFaixaMinima = 14,
    requisitaFaixaMaxima = 15,
    requisitaTempoDeAmostragem = 16,
    requisitaNomeDaPlaca = 17,
    requsitaValorDaSaida = 18,
    requisitaVersaoDeHardware = 19,
    requisitaVersaoDeFirmware = 20,
    requisitaNumeroSerial = 21,
};

struct CommandSpec {
    char letter;
    int replyLength;
    bool writes;
};

CommandSpec commandSpec(ComandosUART command);

inline const QString kBoardManufacturer = QStringLiteral("KORVAN - KVQLX4200");
inline constexpr int kDefaultReplyTimeoutMs = 5000;
inline constexpr int kCommandAttempts = 3;

// What sendCommand answers for a failed command and for an acknowledged write.
inline const QString kCommandError = QStringLiteral("ERROR");
inline const QString kCommandSuccess = QStringLiteral("Success");

// The serial link to the board and its protocol operations.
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
    void setPort(const QString& portName);
    void openPort();
    void closePort();
    void sendText(const QString& text);
    QString receiveText(int expectedLength, const QString& frame);
    QString getDeviceName();
    [[nodiscard]] const QString& portNameStr() const { return portNameStr_; }

    // Protocol.
    QString sendCommand(ComandosUART command, const QString& payload = QString());

    // Configuration transfer.
    bool receiveConfigFromDevice();
    void sendConfigToDevice();

    // The error of the last failed openPort, if the last open failed (cleared by a good open).
    [[nodiscard]] const std::optional<PortError>& lastOpenError() const { return lastOpenError_; }

  private:
    std::shared_ptr<SerialPortBackend> backend_;
    int replyTimeoutMs_;
    QString portNameStr_;
    std::unique_ptr<SerialPortHandle> port_;
    std::optional<PortError> lastOpenError_;
};

}  // namespace qlx
