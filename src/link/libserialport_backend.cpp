// Implements the serial port seam on libserialport for the computer's real ports.
#include <libserialport.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#ifdef _WIN32
#include <windows.h>
#endif
#include <utility>

#include "serial_port_seam.h"

namespace qlx {

namespace {

// How long a blocking read waits before it checks that the device is still there.
constexpr long long kGoneCheckMs = 100;

// The last failing library call, shared by the backend and its handles. Only SP_ERR_FAIL carries
// an OS error, taken at once before a later call can change errno; the other results have a fixed
// meaning of their own.
class LastResult {
  public:
    bool record(sp_return value) {
        if (value >= 0) {
            return true;
        }
        error_ = value == SP_ERR_FAIL ? osError() : fixedError(value);
        return false;
    }

    [[nodiscard]] const PortError& error() const { return error_; }

  private:
    static PortError osError() {
        PortError error;
        error.code = sp_last_error_code();
        char* message = sp_last_error_message();
        error.message = message != nullptr ? QString::fromLocal8Bit(message) : QString();
        sp_free_error_message(message);
        error.permissionDenied = error.code == EACCES || error.code == EPERM;
        error.deviceGone = isDeviceGoneError(error.code);
        return error;
    }

    static PortError fixedError(sp_return value) {
        switch (value) {
            case SP_ERR_ARG:
                return {QStringLiteral("Invalid arguments"), SP_ERR_ARG, false};
            case SP_ERR_MEM:
                return {QStringLiteral("Memory allocation failed"), SP_ERR_MEM, false};
            case SP_ERR_SUPP:
                return {QStringLiteral("Not supported"), SP_ERR_SUPP, false};
            default:
                return {QStringLiteral("Unknown error"), value, false};
        }
    }

    PortError error_{QStringLiteral("No error"), SP_OK, false};
};

class LibserialportHandle final : public SerialPortHandle {
  public:
    LibserialportHandle(sp_port* port, std::shared_ptr<LastResult> last)
        : port_(port), last_(std::move(last)) {}
    LibserialportHandle(const LibserialportHandle&) = delete;
    LibserialportHandle& operator=(const LibserialportHandle&) = delete;

    ~LibserialportHandle() override {
        close();
        sp_free_port(port_);
    }

    UsbDescriptors usbDescriptors() override {
        UsbDescriptors usb;
        if (const char* text = sp_get_port_usb_manufacturer(port_)) {
            usb.manufacturer = QByteArray(text);
        }
        if (const char* text = sp_get_port_usb_product(port_)) {
            usb.product = QByteArray(text);
        }
        int vendorId = 0;
        int productId = 0;
        if (sp_get_port_usb_vid_pid(port_, &vendorId, &productId) == SP_OK) {
            usb.vendorId = vendorId;
            usb.productId = productId;
        }
        int bus = 0;
        int address = 0;
        if (sp_get_port_usb_bus_address(port_, &bus, &address) == SP_OK) {
            usb.usbBus = bus;
            usb.usbAddress = address;
        }
        return usb;
    }

    bool open() override {
        open_ = last_->record(sp_open(port_, SP_MODE_READ_WRITE));
        return open_;
    }

    bool configure115200_8N1() override {
        if (config_ == nullptr && !last_->record(sp_new_config(&config_))) {
            return false;
        }
        return last_->record(sp_get_config(port_, config_)) &&
               last_->record(sp_set_config_baudrate(config_, 115200)) &&
               last_->record(sp_set_config_parity(config_, SP_PARITY_NONE)) &&
               last_->record(sp_set_config_stopbits(config_, 1)) &&
               last_->record(sp_set_config_bits(config_, 8)) &&
               last_->record(sp_set_config(port_, config_));
    }

    int nonblockingWrite(const QByteArray& bytes) override {
        const sp_return written = sp_nonblocking_write(port_, bytes.constData(), bytes.size());
        last_->record(written);
        return written;
    }

    // libserialport's blocking read sees only silence on a port whose device is gone, and would
    // wait out its whole timeout: it waits in slices, and between two the input query, which
    // does see the error, ends the read with it.
    int blockingRead(QByteArray& into, int count, int timeoutMs) override {
        using Clock = std::chrono::steady_clock;
        into.resize(count);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        int total = 0;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // Never 0, which libserialport takes as "wait for ever".
            const int slice =
                static_cast<int>(std::clamp<long long>(left.count(), 1, kGoneCheckMs));
            const sp_return got =
                sp_blocking_read(port_, into.data() + total, static_cast<size_t>(count - total),
                                 static_cast<unsigned>(slice));
            if (!last_->record(got)) {
                into.clear();
                return got;
            }
            total += got;
            if (total == count || left.count() <= slice) {
                break;
            }
            const sp_return waiting = sp_input_waiting(port_);
            if (!last_->record(waiting) && last_->error().deviceGone) {
                into.clear();
                return waiting;
            }
        }
        into.resize(total);
        return total;
    }

    int discardInput() override {
        const sp_return waiting = sp_input_waiting(port_);
        if (!last_->record(waiting)) {
            return waiting;
        }
        // Bytes that come between the two calls are dropped too, only not counted.
        if (waiting > 0) {
            const sp_return flushed = sp_flush(port_, SP_BUF_INPUT);
            if (!last_->record(flushed)) {
                return flushed;
            }
        }
        return waiting;
    }

    void close() override {
        if (open_) {
            sp_close(port_);
            open_ = false;
        }
        if (config_ != nullptr) {
            sp_free_config(config_);
            config_ = nullptr;
        }
    }

  private:
    sp_port* port_;
    sp_port_config* config_ = nullptr;
    bool open_ = false;
    std::shared_ptr<LastResult> last_;
};

class LibserialportBackend final : public SerialPortBackend {
  public:
    std::optional<QStringList> listPortNames() override {
        sp_port** list = nullptr;
        if (!last_->record(sp_list_ports(&list))) {
            return std::nullopt;
        }
        QStringList names;
        for (sp_port** entry = list; *entry != nullptr; ++entry) {
            names.append(QString::fromLocal8Bit(sp_get_port_name(*entry)));
        }
        sp_free_port_list(list);
        return names;
    }

    std::unique_ptr<SerialPortHandle> portByName(const QString& name) override {
        sp_port* port = nullptr;
        if (!last_->record(sp_get_port_by_name(name.toLocal8Bit().constData(), &port))) {
            return nullptr;
        }
        return std::make_unique<LibserialportHandle>(port, last_);
    }

    PortError lastError() override { return last_->error(); }

  private:
    std::shared_ptr<LastResult> last_ = std::make_shared<LastResult>();
};

}  // namespace

// The errors a write or an input query meets on a port whose device was unplugged.
bool isDeviceGoneError(int osErrorCode) {
#ifdef _WIN32
    return osErrorCode == ERROR_DEVICE_NOT_CONNECTED || osErrorCode == ERROR_BAD_COMMAND ||
           osErrorCode == ERROR_GEN_FAILURE || osErrorCode == ERROR_OPERATION_ABORTED;
#else
    // macOS reports ENXIO for a removed device as Linux reports EIO.
    return osErrorCode == EIO || osErrorCode == ENXIO || osErrorCode == ENODEV;
#endif
}

std::shared_ptr<SerialPortBackend> makeLibserialportBackend() {
    return std::make_shared<LibserialportBackend>();
}

}  // namespace qlx
