// Declares the seam between the link and a serial port library, real or simulated.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qlx {

// USB descriptors of a port; empty optionals for what a non-USB port lacks.
struct UsbDescriptors {
    std::optional<QByteArray> manufacturer;  // raw bytes as the library gives them
    std::optional<QByteArray> product;
    std::optional<int> vendorId;
    std::optional<int> productId;
    // Where the device sits on its USB bus; a re-plug gives it a new address.
    std::optional<int> usbBus{};
    std::optional<int> usbAddress{};
};

// Why the last failing call failed: libserialport's message and code (or errno for OS errors).
struct PortError {
    QString message;
    int code = 0;
    bool permissionDenied = false;  // the OS refused access to the device (EACCES/EPERM)
    bool deviceGone = false;        // the device is no longer there: it was unplugged
};

// One port handle, shaped like the libserialport calls the link needs.
class SerialPortHandle {
  public:
    virtual ~SerialPortHandle() = default;
    virtual UsbDescriptors usbDescriptors() = 0;
    virtual bool open() = 0;                                    // sp_open, read and write
    virtual bool configure115200_8N1() = 0;                     // sp_*config* calls
    virtual int nonblockingWrite(const QByteArray& bytes) = 0;  // bytes accepted, <0 on error
    // Blocks until `count` bytes have come or `timeoutMs` has passed; <0 on error, a device
    // that is gone included.
    virtual int blockingRead(QByteArray& into, int count, int timeoutMs) = 0;
    // Drops every byte already waiting in the input buffer, without blocking; how many, <0 on
    // error (sp_input_waiting, then sp_flush of the input buffer). Unlike the blocking read,
    // which sees nothing but silence on a port whose device was unplugged, this and the write
    // fail with the OS's "device gone" error.
    virtual int discardInput() = 0;
    virtual void close() = 0;  // sp_close; safe when not open
};

// Lists ports and makes handles: the one seam under SerialManagement.
class SerialPortBackend {
  public:
    virtual ~SerialPortBackend() = default;
    virtual std::optional<QStringList> listPortNames() = 0;  // nullopt when listing failed
    virtual std::unique_ptr<SerialPortHandle> portByName(const QString& name) = 0;  // null = fail
    virtual PortError lastError() = 0;
};

// Whether an OS error code of a port call means the device is gone (unplugged): EIO, ENXIO or
// ENODEV here, their counterparts on Windows.
bool isDeviceGoneError(int osErrorCode);

// The real backend on libserialport.
std::shared_ptr<SerialPortBackend> makeLibserialportBackend();

}  // namespace qlx
