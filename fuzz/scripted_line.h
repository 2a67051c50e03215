// Simulates a serial line whose replies the fuzzer makes up, and logs what the link did.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "serial_port_seam.h"

namespace qlx::fuzz {

// What the port did during one operation, for the checks to replay.
struct LineLog {
    QList<QByteArray> writes;
    QList<std::optional<QByteArray>> reads;  // nullopt: the read failed
};

// A serial line whose replies the fuzzer makes up as they are read. Bytes come in bursts; a
// read takes up to `count` bytes of the current burst and stops where the burst ends (the line
// fell silent until the timeout), leaving the rest of a longer burst waiting in the input buffer
// until it is read or discarded. A new burst is made only when the previous one has been used up,
// and often looks like a reply to the frame just written so the fuzzer gets past the framing.
class ScriptedLine {
  public:
    // `replyLengthOf` gives the reply length of a command letter (0 when unknown).
    ScriptedLine(FuzzedDataProvider& input, LineLog& log, std::function<int(char)> replyLengthOf)
        : input_(input), log_(log), replyLengthOf_(std::move(replyLengthOf)) {}

    bool open() {
        open_ = input_.remaining_bytes() == 0 || input_.ConsumeIntegralInRange(0, 31) != 0;
        return open_;
    }

    [[nodiscard]] bool isOpen() const { return open_; }
    void close() { open_ = false; }

    int write(const QByteArray& bytes) {
        log_.writes.append(bytes);
        return open_ ? static_cast<int>(bytes.size()) : -1;
    }

    // Drops what is left of the current burst, as a flush of the input buffer would.
    int discard() {
        if (!open_) {
            return -1;
        }
        const auto dropped = static_cast<int>(pending_.size());
        pending_.clear();
        return dropped;
    }

    int read(QByteArray& into, int count) {
        if (!open_) {
            log_.reads.append(std::nullopt);
            return -1;
        }
        if (pending_.isEmpty()) {
            if (!makeBurst()) {
                log_.reads.append(std::nullopt);
                return -1;
            }
        }
        const QByteArray taken = pending_.left(count);
        pending_.remove(0, taken.size());
        into = taken;
        log_.reads.append(taken);
        return static_cast<int>(taken.size());
    }

  private:
    // False when the burst is a read error.
    bool makeBurst() {
        if (input_.remaining_bytes() == 0) {
            return true;  // silence from here on
        }
        const QByteArray frame = log_.writes.isEmpty() ? QByteArray("(?)") : log_.writes.back();
        const char letter = frame.size() > 1 ? frame.at(1) : '?';
        switch (input_.ConsumeIntegralInRange(0, 9)) {
            case 0:
                return false;
            case 1: {
                const std::string raw = input_.ConsumeRandomLengthString(40);
                pending_ = QByteArray(raw.data(), static_cast<qsizetype>(raw.size()));
                return true;
            }
            case 2:  // silence for this read
                return true;
            default: {
                // "(" echo data ")" with the echo and the data length mostly right.
                const bool rightEcho = input_.ConsumeIntegralInRange(0, 7) != 0;
                const char echo = rightEcho ? letter : input_.ConsumeIntegral<char>();
                const int rightLength = replyLengthOf_(letter) - 3;
                std::string data;
                const int shape = input_.ConsumeIntegralInRange(0, 7);
                if (rightLength >= 0 && shape >= 4) {
                    data = plausibleData(letter, rightLength);
                } else if (rightLength >= 0 && shape != 0) {
                    data = input_.ConsumeBytesAsString(static_cast<std::size_t>(rightLength));
                    data.resize(static_cast<std::size_t>(rightLength), '0');
                } else {
                    data = input_.ConsumeRandomLengthString(30);
                }
                pending_ = QByteArray(1, '(') + echo +
                           QByteArray(data.data(), static_cast<qsizetype>(data.size())) + ')';
                return true;
            }
        }
    }

    // Data a working board could send for a reading command, so that whole configuration
    // reads succeed often enough for the fuzzer to explore what follows them.
    std::string plausibleData(char letter, int length) {
        static const char kInputLetters[] = "ABCDEFGHIJKLMNQSTUV";
        const auto hexOfSingle = [](float value) {
            return QByteArray::number(std::bit_cast<std::uint32_t>(value), 16)
                .rightJustified(8, '0')
                .toUpper()
                .toStdString();
        };
        std::string data;
        switch (letter) {
            case 'a':
                data = std::string(1, kInputLetters[input_.ConsumeIntegralInRange(0, 18)]);
                break;
            case 'b':
                data = std::string(1, static_cast<char>('A' + input_.ConsumeIntegralInRange(0, 7)));
                break;
            case 'c':
                data = input_.ConsumeBool() ? "H" : "L";
                break;
            case 'd':
            case 'e':
            case 'f':
            case 'i':
                data = hexOfSingle(
                    static_cast<float>(input_.ConsumeIntegralInRange(-10000, 1200000)) / 10.0F);
                break;
            case 'g': {
                const int seconds = input_.ConsumeIntegralInRange(0, 99);
                data = {static_cast<char>('0' + seconds / 10),
                        static_cast<char>('0' + seconds % 10)};
                break;
            }
            default:
                data = input_.ConsumeBytesAsString(static_cast<std::size_t>(length));
                break;
        }
        data.resize(static_cast<std::size_t>(length), '\0');
        return data;
    }

    FuzzedDataProvider& input_;
    LineLog& log_;
    std::function<int(char)> replyLengthOf_;
    QByteArray pending_;
    bool open_ = false;
};

class ScriptedHandle : public SerialPortHandle {
  public:
    explicit ScriptedHandle(std::shared_ptr<ScriptedLine> line) : line_(std::move(line)) {}
    UsbDescriptors usbDescriptors() override {
        return {QByteArray("KORVAN - KVQLX4200"), QByteArray("QLX-4200"), 0x0483, 0x5740};
    }
    bool open() override { return line_->open(); }
    bool configure115200_8N1() override { return line_->isOpen(); }
    int nonblockingWrite(const QByteArray& bytes) override { return line_->write(bytes); }
    int blockingRead(QByteArray& into, int count, int /*timeoutMs*/) override {
        return line_->read(into, count);
    }
    int discardInput() override { return line_->discard(); }
    void close() override { line_->close(); }

  private:
    std::shared_ptr<ScriptedLine> line_;
};

class ScriptedBackend : public SerialPortBackend {
  public:
    explicit ScriptedBackend(std::shared_ptr<ScriptedLine> line) : line_(std::move(line)) {}
    std::optional<QStringList> listPortNames() override {
        return QStringList{QStringLiteral("/dev/ttyACM0")};
    }
    std::unique_ptr<SerialPortHandle> portByName(const QString& /*name*/) override {
        return std::make_unique<ScriptedHandle>(line_);
    }
    PortError lastError() override { return {QStringLiteral("scripted failure"), -1, false}; }

  private:
    std::shared_ptr<ScriptedLine> line_;
};

}  // namespace qlx::fuzz
