// A backend whose reads can be held at a gate, so a test can act while a command waits for its
// reply on the link's thread, as it would while a real board keeps the line quiet.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "serial_port_seam.h"

namespace qlx::testing_support {

class ReadGate {
  public:
    // Reads from now on wait at the gate (their frame is already written).
    void close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    // Lets the waiting reads and every later one through.
    void open() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = false;
        }
        changed_.notify_all();
    }
    // Waits until a read stands at the closed gate; everything the link's thread did before
    // is then visible to the caller.
    bool waitUntilHeld(std::chrono::milliseconds limit = std::chrono::seconds(2)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return held_ > 0; });
    }
    [[nodiscard]] int held() {
        const std::lock_guard lock(mutex_);
        return held_;
    }

    void pass() {
        std::unique_lock lock(mutex_);
        if (!closed_) {
            return;
        }
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !closed_; });
        --held_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    int held_ = 0;
};

class GatedPort final : public SerialPortHandle {
  public:
    GatedPort(std::unique_ptr<SerialPortHandle> port, std::shared_ptr<ReadGate> gate)
        : port_(std::move(port)), gate_(std::move(gate)) {}
    UsbDescriptors usbDescriptors() override { return port_->usbDescriptors(); }
    bool open() override { return port_->open(); }
    bool configure115200_8N1() override { return port_->configure115200_8N1(); }
    int nonblockingWrite(const QByteArray& bytes) override {
        return port_->nonblockingWrite(bytes);
    }
    int blockingRead(QByteArray& into, int count, int timeoutMs) override {
        gate_->pass();
        return port_->blockingRead(into, count, timeoutMs);
    }
    int discardInput() override { return port_->discardInput(); }
    void close() override { port_->close(); }

  private:
    std::unique_ptr<SerialPortHandle> port_;
    std::shared_ptr<ReadGate> gate_;
};

class GatedBackend final : public SerialPortBackend {
  public:
    GatedBackend(std::shared_ptr<SerialPortBackend> backend, std::shared_ptr<ReadGate> gate)
        : backend_(std::move(backend)), gate_(std::move(gate)) {}
    std::optional<QStringList> listPortNames() override { return backend_->listPortNames(); }
    std::unique_ptr<SerialPortHandle> portByName(const QString& name) override {
        std::unique_ptr<SerialPortHandle> port = backend_->portByName(name);
        return port ? std::make_unique<GatedPort>(std::move(port), gate_) : nullptr;
    }
    PortError lastError() override { return backend_->lastError(); }

  private:
    std::shared_ptr<SerialPortBackend> backend_;
    std::shared_ptr<ReadGate> gate_;
};

}  // namespace qlx::testing_support
