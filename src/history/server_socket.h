// Declares how the owner of a server connection's thread ends a call that waits on the server:
// through the connection's socket, which is closed for both directions without being freed.
#pragma once

class QSqlDatabase;

namespace qlx::history {

// The socket of an open PostgreSQL connection of Qt's driver; -1 when it cannot be told.
int serverSocketOf(const QSqlDatabase& db);

// From any thread: every call waiting on `socket` ends at once, as if the server had gone away.
// The socket stays allocated, so its number cannot be reused until its connection is closed.
void interruptSocket(int socket);

}  // namespace qlx::history
