// A test's own local time zone: TZ set (and tzset called) while it lives, the former value back
// after, so a test of text shown in local time reads the same on every machine.
#pragma once

#include <QByteArray>
#include <ctime>

namespace qlx {

class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone)
        : had_(qEnvironmentVariableIsSet("TZ")), former_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) {
            qputenv("TZ", former_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    bool had_;
    QByteArray former_;
};

}  // namespace qlx
