// Finds a PostgreSQL connection's socket and cuts it short.
#include "server_socket.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#ifdef __unix__
#include <dlfcn.h>
#include <sys/socket.h>
#endif

namespace qlx::history {

int serverSocketOf(const QSqlDatabase& db) {
#ifdef __unix__
    const QSqlDriver* driver = db.driver();
    if (driver == nullptr || !db.isOpen()) {
        return -1;
    }
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0) {
        return -1;
    }
    const void* connection = *static_cast<void* const*>(handle.constData());
    // The package only recommends the PostgreSQL driver, so the history does not link libpq:
    // the driver has loaded it whenever such a connection is open.
    void* libpq = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
    if (libpq == nullptr || connection == nullptr) {
        return -1;
    }
    using SocketOf = int (*)(const void*);
    const auto socketOf = reinterpret_cast<SocketOf>(dlsym(libpq, "PQsocket"));
    const int socket = socketOf != nullptr ? socketOf(connection) : -1;
    dlclose(libpq);  // only drops the reference taken above
    return socket;
#else
    (void)db;
    return -1;
#endif
}

void interruptSocket(int socket) {
#ifdef __unix__
    if (socket >= 0) {
        ::shutdown(socket, SHUT_RDWR);
    }
#else
    (void)socket;
#endif
}

}  // namespace qlx::history
