// Lets libserialport open a pseudo-terminal as if it were a USB serial port: a pty has no modem
// lines, so the kernel refuses TIOCMGET/TIOCMBIS/TIOCMBIC/TIOCMSET with ENOTTY. This definition
// of ioctl, exported from the test executable (or preloaded as libmodem_line_shim.so into the
// real program), takes precedence over the C library's for libserialport too; every other request
// goes straight to the system call.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace {

constexpr unsigned kFirstPtySlaveMajor = 136;
constexpr unsigned kLastPtySlaveMajor = 143;

bool isPtySlave(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) &&
           major(status.st_rdev) >= kFirstPtySlaveMajor &&
           major(status.st_rdev) <= kLastPtySlaveMajor;
}

bool isModemLineRequest(unsigned long request) {
    return request == TIOCMGET || request == TIOCMBIS || request == TIOCMBIC || request == TIOCMSET;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);

    const long result = ::syscall(SYS_ioctl, fd, request, argument);
    if (result < 0 && errno == ENOTTY && isModemLineRequest(request) && isPtySlave(fd)) {
        if (request == TIOCMGET && argument != nullptr) {
            *static_cast<int*>(argument) = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR;
        }
        errno = 0;
        return 0;
    }
    return static_cast<int>(result);
}
