// A backend that unplugs its simulated board right after a given frame went out, so the link
// finds the device gone while it waits for that frame's reply.
#pragma once

#include <QByteArray>
#include <memory>
#include <utility>

#include "serial_port_seam.h"
#include "simulated_board.h"

namespace qlx {

// Wraps another backend and hands out ports that forward each call to the real one, watching only
// what is written. When a write equals the chosen frame, the port marks the shared board as
// unplugged. The board given here has to be the one behind the inner backend, or the link would
// not notice the change.
class UnplugAfterFrame final : public SerialPortBackend {
  public:
    UnplugAfterFrame(std::shared_ptr<SerialPortBackend> inner,
                     std::shared_ptr<SimulatedBoard> board, QByteArray frame)
        : inner_(std::move(inner)), board_(std::move(board)), frame_(std::move(frame)) {}

    std::optional<QStringList> listPortNames() override { return inner_->listPortNames(); }
    std::unique_ptr<SerialPortHandle> portByName(const QString& name) override {
        std::unique_ptr<SerialPortHandle> port = inner_->portByName(name);
        // A port the inner backend does not find stays null instead of becoming a wrapper around
        // nothing.
        return port ? std::make_unique<Port>(std::move(port), board_, frame_) : nullptr;
    }
    PortError lastError() override { return inner_->lastError(); }

  private:
    // Owns its inner port alone but shares the board, so it can still unplug it if the backend is
    // gone.
    class Port final : public SerialPortHandle {
      public:
        Port(std::unique_ptr<SerialPortHandle> inner, std::shared_ptr<SimulatedBoard> board,
             QByteArray frame)
            : inner_(std::move(inner)), board_(std::move(board)), frame_(std::move(frame)) {}
        UsbDescriptors usbDescriptors() override { return inner_->usbDescriptors(); }
        bool open() override { return inner_->open(); }
        bool configure115200_8N1() override { return inner_->configure115200_8N1(); }
        int nonblockingWrite(const QByteArray& bytes) override {
            // Writing comes first: unplugging before it would make the write itself meet a missing
            // device, not the wait for the reply.
            const int written = inner_->nonblockingWrite(bytes);
            // The whole buffer must match, so a frame sent in two pieces or joined with other
            // bytes does not unplug the board.
            if (bytes == frame_) {
                board_->setPluggedIn(false);
            }
            return written;
        }
        int blockingRead(QByteArray& into, int count, int timeoutMs) override {
            return inner_->blockingRead(into, count, timeoutMs);
        }
        int discardInput() override { return inner_->discardInput(); }
        void close() override { inner_->close(); }

      private:
        std::unique_ptr<SerialPortHandle> inner_;
        std::shared_ptr<SimulatedBoard> board_;
        QByteArray frame_;
    };

    std::shared_ptr<SerialPortBackend> inner_;
    std::shared_ptr<SimulatedBoard> board_;
    QByteArray frame_;
};

}  // namespace qlx
