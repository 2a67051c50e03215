// The drivers' English messages reach the user led by their Portuguese meaning.
#include <gtest/gtest.h>

#include "server_error_text.h"

namespace qlx::history {
namespace {

// Known messages become a Portuguese phrase with the driver's text after an opening parenthesis,
// so their expected starts end in one. The last case matches no known message and takes the
// general lead, with the text after a colon.
TEST(ServerErrorText, KnownMessagesAreSaidInPortugueseWithTheDriversWordsKept) {
    const struct {
        const char* detail;
        const char* starts;
    } cases[] = {
        {"connection to server at \"10.0.0.9\", port 5432 failed: Connection refused Is the server "
         "running on that host and accepting TCP/IP connections?",
         "conexão recusada: nenhum servidor responde nesse endereço e porta ("},
        {"could not translate host name \"historico.fabrica\" to address: Name or service not "
         "known",
         "nome de servidor desconhecido ("},
        {"FATAL: password authentication failed for user \"bancada\"",
         "usuário ou senha recusados pelo servidor ("},
        {"FATAL: database \"historico\" does not exist",
         "o servidor não tem o banco de dados ou o usuário indicado ("},
        {"ERROR: canceling statement due to statement timeout",
         "o servidor demorou demais para responder ("},
        {"server closed the connection unexpectedly", "o servidor encerrou a conexão ("},
        {"ERROR: permission denied for table history_writes",
         "o servidor negou a permissão a esse usuário ("},
        {"something new from a later driver", "resposta do servidor: something new"},
    };
    // Two checks hold for each case: the meaning comes first, and the driver's message is still
    // there in one unbroken piece. The unknown message, for example, must start with the general
    // lead and yet contain all its words, so nothing is lost when no translation fits.
    for (const auto& c : cases) {
        const QString text = serverErrorText(QString::fromUtf8(c.detail));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.starts))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.detail))) << text.toStdString();
    }
}

}  // namespace
}  // namespace qlx::history
