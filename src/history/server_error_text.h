// Declares the Portuguese reading of the database drivers' own messages, which come in English.
#pragma once

#include <QString>

namespace qlx::history {

// The driver's message `detail` (one line) led by what it means in Portuguese, e.g. "conexão
// recusada: nenhum servidor responde nesse endereço e porta (Connection refused …)"; a message
// it does not know stays as it is, after "resposta do servidor:".
QString serverErrorText(const QString& detail);

}  // namespace qlx::history
