// Holds the Portuguese help texts of qlx4200-cli and its version line.
#include "help_text.h"

#include <QList>
#include <array>

#include "board_limits.h"
#include "qlx_version.h"

namespace qlx::cli {

namespace {

// One line (or a few) per exit code; each command's help lists the codes it can give.
struct ExitCodeHelp {
    // Compared with the list from exitCodesOf to decide whether the entry is printed. A code that
    // is in such a list but has no entry in the table simply leaves no line in the help; nothing
    // reports the gap.
    int code;
    // UTF-8 text appended exactly as it stands, so each entry carries its own indentation, its
    // continuation lines and its closing line end. Leaving out the last "\n" would run the next
    // code onto the same line.
    const char* text;
};

// The order here is the order on screen, since exitCodesText walks this table and uses a command's
// list only as a filter. The wording of 1, 3 and 130 speaks of reading and writing a
// configuration, which is why commands that do something else bring their own text from
// ownExitCodesText. The array's size is deduced from its entries, so a new code needs no count
// changed.
constexpr std::array kExitCodeHelp{
    ExitCodeHelp{0, "  0  sucesso\n"},
    ExitCodeHelp{
        1,
        "  1  nenhuma placa QLX-4200 encontrada, ou falha na conexão: a porta não pôde ser "
        "aberta, a\n"
        "     placa não respondeu, sua configuração não era plausível ou a leitura de volta "
        "falhou\n"
        "     (a mensagem diz qual); ou o tempo de --timeout se esgotou\n"},
    ExitCodeHelp{
        2, "  2  argumentos ou valores inválidos, ou perfil recusado; nada foi enviado à placa\n"},
    ExitCodeHelp{3,
                 "  3  algum campo não está na placa: recusado, ou lido de volta diferente; a "
                 "saída diz,\n"
                 "     campo a campo, o que a placa tem\n"},
    ExitCodeHelp{130,
                 "  130  write interrompido por Ctrl+C entre dois campos; a saída diz o que foi "
                 "feito\n"},
};

// The codes each command can end with; the program's own help lists them all.
QList<int> exitCodesOf(Command command) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a command that was added to Command but not here. Without a case of its own, a command would
    // get the full list after the switch.
    switch (command) {
        case Command::list:
        case Command::read:
        case Command::watch:
            return {0, 1, 2};
        case Command::wait:
            return {0, 1, 2, 130};
        case Command::write:
            // Of the commands whose help is drawn from the shared table, write alone asks for 3
            // and 130: those two entries are worded for sending fields, where one field may be
            // refused or a run may stop between two of them.
            return {0, 1, 2, 3, 130};
        case Command::history:
        case Command::report:
            return {0, 1, 2};
        case Command::check:
            return {0, 1, 2, 3, 130};
        case Command::none:
            // Leaves the switch instead of returning, so that the program's own help shares the
            // full list below with any value that has no case.
            break;
    }
    // The union of the codes in the table. It also gives the function a result on the path where
    // no case returned, which a non-void function must have.
    return {0, 1, 2, 3, 130};
}

// watch and wait neither write nor read a configuration back: their codes say what they do.
QString ownExitCodesText(Command command) {
    // Stopping watch with Ctrl+C or SIGTERM is its normal end and counts as 0, so this text has no
    // 130. Code 1 also covers causes the shared table does not know, such as a different board
    // plugged in or a CSV that could not be written.
    if (command == Command::watch) {
        return QStringLiteral(
            "  0  sucesso: --count amostras feitas, ou encerrado por Ctrl+C ou SIGTERM\n"
            "  1  nenhuma placa QLX-4200 encontrada, a porta não pôde ser aberta, a placa não\n"
            "     respondeu, outra placa foi conectada no lugar dela, o CSV não pôde ser gravado,\n"
            "     ou o tempo de --timeout se esgotou\n"
            "  2  argumentos inválidos, ou ARQUIVO de --csv recusado; nada foi enviado à placa\n");
    }
    // For check, 3 is a verdict on the measurement and not a field missing on the board, and 130
    // means that nothing was recorded, whereas the shared 130 line promises a field-by-field
    // account. Code 0 is judged on the last stage: a check that fails as found, has its offset
    // corrected and then passes as left ends with 0.
    if (command == Command::check) {
        return QStringLiteral(
            "  0  aprovada: todos os pontos da última verificação (como deixada, depois de uma\n"
            "     correção) dentro da tolerância\n"
            "  1  nenhuma placa QLX-4200 encontrada, a conexão falhou, --apply-command falhou, o\n"
            "     certificado não foi gravado, ou o tempo de --timeout se esgotou\n"
            "  2  argumentos ou plano inválidos, referência vencida sem --reference-expired-ok, "
            "ou\n"
            "     valores aplicados que faltam ou não são números; nada foi registrado\n"
            "  3  reprovada: algum ponto fora da tolerância, instável, \"Fora da faixa\" ou\n"
            "     \"Erro Sensor\"\n"
            "  130  interrompida por Ctrl+C; nada foi registrado\n");
    }
    // The history command is about stored entries, so its code 1 means a history that could not be
    // read and not a link failure. Code 3 belongs to --verify alone, and kHistory states the same
    // 0 and 3 beside that option, so the two texts have to change together.
    if (command == Command::history) {
        return QStringLiteral(
            "  0  sucesso; com --verify, cada cadeia do histórico está íntegra\n"
            "  1  o histórico (local ou do servidor) não pôde ser lido; a mensagem diz por quê\n"
            "  2  argumentos ou valores inválidos\n"
            "  3  --verify: uma cadeia do histórico está quebrada; a linha diz a primeira entrada\n"
            "     alterada, faltando, fora de ordem ou inserida\n");
    }
    // Code 1 has a single cause here, the time running out, because a board that is absent or
    // silent is what wait is waiting for. Without --timeout that leaves an answering board,
    // refused arguments or Ctrl+C as the ways to end.
    if (command == Command::wait) {
        return QStringLiteral(
            "  0  uma placa conectada respondeu\n"
            "  1  o tempo de --timeout se esgotou sem placa que respondesse\n"
            "  2  argumentos inválidos; nada foi enviado à placa\n"
            "  130  interrompido por Ctrl+C\n");
    }
    // Empty means that the command has no text of its own, and exitCodesText then falls back on
    // the shared table. This is how list, read, write, report and the program's own help get their
    // lines.
    return {};
}

// Builds the section that helpText puts after the body. A command's own text wins outright;
// otherwise the lines are picked from kExitCodeHelp, with additions for the program's help and for
// the commands that take --all.
QString exitCodesText(Command command) {
    const QList<int> codes = exitCodesOf(command);
    // The bodies end with a line end, so the one at the start of this heading produces the blank
    // line between the two parts.
    QString text = QStringLiteral("\nCódigos de saída:\n");
    // Returning here skips both the table and the sentence on --all below, so an own text must be
    // complete: every code of the command, each line with its indentation and line end. The list
    // in codes has no effect on these commands.
    if (const QString own = ownExitCodesText(command); !own.isEmpty()) {
        return text + own;
    }
    // Looping over the table and not over codes keeps the lines in ascending order however a list
    // is written. For read, with {0, 1, 2}, the first three entries are added and those for 3 and
    // 130 are passed over.
    for (const ExitCodeHelp& help : kExitCodeHelp) {
        if (codes.contains(help.code)) {
            text += QString::fromUtf8(help.text);
        }
        // The program's help speaks for all commands at once, but the table's line for 130
        // describes write only, so wait's meaning is added right under it. The seven spaces match
        // the width of "  130  ", which lines the note up with the text above. The condition
        // stands apart from the contains test and relies on the list for none including 130.
        if (help.code == 130 && command == Command::none) {
            text += QStringLiteral("       (wait: interrompido por Ctrl+C)\n");
        }
    }
    // Only read and write take --all, and the program's help covers them both. Taking the highest
    // code, as worstOf does, means that one bad board cannot be hidden by later good ones: boards
    // ending with 0, 3 and 1 give 3.
    if (command == Command::read || command == Command::write || command == Command::none) {
        text += QStringLiteral("Com --all o código de saída é o maior dentre os das placas.\n");
    }
    return text;
}

// A raw literal, so \xHH reaches the reader as typed; in an ordinary literal the compiler would
// try to read it as an escape sequence. The text starts directly after the opening parenthesis,
// which avoids an empty first line. The command names listed here are typed by hand, so a new
// command needs a line here as well as its case in helpText.
const char* const kProgram = R"text(Uso: qlx4200-cli [--sim] [--timeout S] <comando> [opções]

Configura, lê e registra placas QLX-4200 a partir de um terminal ou de um script, com o
mesmo protocolo e as mesmas verificações do QLX-4200 Toolkit.

Comandos:
  list    todas as portas seriais, indicando as placas QLX-4200
  read    a configuração e a identificação de uma placa
  write   altera a configuração de uma placa
  watch   consulta o valor atual uma vez por segundo, no terminal ou num arquivo CSV
  wait    espera até que uma placa esteja conectada e responda
  history o histórico das gravações feitas neste computador
  report  o relatório de uma página (PDF) de uma placa
  check   verifica a medição da placa contra uma referência, corrige o offset e emite o
          certificado

Opções gerais:
  --sim        uma placa simulada numa porta interna, chamada "simulada", em vez das portas seriais
               (uma placa nova a cada execução); suas gravações ficam só no histórico de
               demonstração, historico-demonstracao.sqlite
  --verbose    as linhas de diagnóstico da conexão serial (cada comando e resposta) na saída
               de erro; sem esta opção, a saída de erro traz só as mensagens do programa
  -q, --quiet  sem as linhas de diagnóstico (já é o padrão; aceita por compatibilidade)
  --timeout S  o comando termina com o código 1 se não acabar em S segundos (p. ex. 60 ou 2,5)
  -h, --help   esta ajuda; depois de um comando, a ajuda desse comando
  --version    a versão do programa

Sem --port nem --all, um comando usa a primeira placa QLX-4200 encontrada. Os resultados vão
para a saída padrão; as mensagens do programa e, com --verbose, as linhas de diagnóstico da
conexão serial vão para a saída de erro.
Caracteres de controle (vindos do nome da placa ou dos argumentos) aparecem como \xHH, e um
argumento de mais de 200 caracteres repetido numa mensagem aparece cortado, com "…" e seu
tamanho.
)text";

// The USB manufacturer text quoted here is a plain copy. If the rule for recognising a board
// changes, this help and the code that applies the rule must be changed separately, because
// nothing here links them.
const char* const kList = R"text(Uso: qlx4200-cli list [--json]

Lista todas as portas seriais com o fabricante, o produto e os identificadores de fabricante
e de produto USB, e indica as placas QLX-4200 (fabricante USB exatamente "KORVAN - KVQLX4200").

  --json   um vetor JSON em vez da tabela
)text";

// The JSON shape described here is a contract for scripts: one object for one board, an array with
// --all, and port and error for a board that failed. It is also the profile format that kWrite
// names for --profile, so a change of shape concerns both texts.
const char* const kRead = R"text(Uso: qlx4200-cli read [--port P | --all] [--json]

Lê toda a configuração e a identificação de uma placa: tipo de entrada e de saída, offset,
faixa com sua unidade e seus limites permitidos, sinal de erro, nome, taxa de atualização,
número de série, versões de hardware e de firmware, como a ferramenta gráfica os mostra.

  --port P   a placa na porta P (padrão: a primeira placa QLX-4200 encontrada)
  --all      cada placa QLX-4200, uma após a outra
  --json     um objeto JSON (um vetor com --all; uma placa que falhou traz port e error)
)text";

// The only body with placeholders: helpText fills %1 and %2 with the offset limits, %3 with the
// longest name, and %4 and %5 with the sampling time limits. Any other percent sign followed by a
// digit would be taken for a placeholder too. The delimiter word "text" is needed as well, since
// the body contains a closing parenthesis followed by a quote, which would end a raw literal
// without a delimiter.
const char* const kWrite =
    R"text(Uso: qlx4200-cli write [--port P | --all] [opções de campo] [--dry-run]
       qlx4200-cli write [--port P | --all] --profile ARQUIVO [--with-name] [--dry-run]
                         [--report-dir PASTA]
       (ambas com [--operator NOME] [--work-order OS] [--reason TEXTO])

Verifica cada valor com as regras da página de configuração e depois envia os campos que
diferem da placa, um comando cada, na ordem da ferramenta gráfica. Depois de cada gravação a
configuração é lida de volta e comparada campo a campo (números reais pelos 8 dígitos
hexadecimais enviados): "confirmado" quer dizer que a placa confirmou e que a leitura de volta
mostra o valor enviado. Se a placa recusar um campo, se sua confirmação se perder ou se a
leitura de volta mostrar outro valor, a linha do campo diz o que a placa tem: o novo valor
(confirmação perdida), o valor anterior ou outro; se a leitura de volta falhar, diz que não se
sabe. Se algum valor for inválido, diz por quê e não envia nada.

  --profile ARQUIVO  aplica um perfil (o JSON que read --json imprime, editado ou não): todos
                  os campos são conferidos e só os que diferem são enviados; uma placa cuja
                  configuração não é plausível (placa nova) recebe todos os campos. Um perfil
                  inválido é recusado inteiro, com cada problema; um perfil lido de uma placa
                  com outras versões de hardware ou firmware é aplicado com um aviso
  --with-name     com --profile, grava também o nome do perfil (sem ela cada placa mantém o
                  seu nome)
  --report-dir PASTA  depois da gravação lida de volta, grava o relatório de cada placa (o de
                  report) em PASTA como Relatorio_<série>_<AAAAMMDD-HHMMSS>.pdf, sem substituir
                  arquivo algum (um nome já usado ganha " (2)", " (3)"…); um relatório que não
                  pôde ser gravado é dito na saída de erro e sai com o código 1
  --input NOME    tipo de entrada: nome exibido (maiúsculas ou minúsculas, acentos opcionais),
                  nome do valor ou letra da placa, p. ex. "Termopar tipo K", "termorresistencia
                  pt-100", tipoK, pt100, letra:D. As letras da placa não são as dos termopares
                  (na placa K é a Termorresistência Ni-100): uma letra sozinha que pode ser as
                  duas coisas (B, E, J, K, N, S, T) é recusada; para o termopar use o nome ou
                  tipoK, para a letra da placa use letra:K
  --output NOME   tipo de saída, p. ex. "Corrente (4...20 mA)", A, ma4_20
  --offset X      offset, de %1 a %2
  --min X         faixa mínima, a partir do limite inferior do tipo de entrada, abaixo da máxima
  --max X         faixa máxima, acima da mínima, até o limite superior do tipo de entrada
  --error min|max a extremidade da faixa para onde a saída vai em caso de erro no sensor
  --name TEXTO    nome amigável, no máximo %3 caracteres Latin-1 imprimíveis, sem "(" nem ")"
  --rate N        taxa de atualização, de %4 a %5 segundos
  --dry-run       verifica e mostra o que seria enviado, sem enviar nada
  --port P        a placa na porta P (padrão: a primeira placa QLX-4200 encontrada)
  --all           cada placa QLX-4200, uma após a outra

Números têm no máximo 7 caracteres entre dígitos, ".", ",", "+" e "-" ("," é separador
decimal). Os limites de --min e --max são os do novo tipo de entrada quando --input também é
dado; escolher outro tipo de entrada traz a faixa para dentro dos seus limites, como na página
de configuração.

Ctrl+C durante o envio para depois do comando em andamento, mostra o que foi feito em cada
campo e sai com o código 130 (um segundo Ctrl+C encerra de imediato). Um campo cuja
confirmação se perdeu mas que a leitura de volta mostra na placa conta como gravado.

Cada gravação entra no histórico (veja qlx4200-cli history --help) antes de ser dada como
feita; se nem o histórico local puder ser gravado, a gravação na placa segue e uma linha na
saída de erro diz que ela não está no histórico.

  --history URL   o servidor PostgreSQL compartilhado, postgresql://usuário@servidor:porta/banco

Quem grava, para qual ordem de serviço e por quê ficam com cada gravação no histórico; o que
não for dado fica "não informado".

  --operator NOME     o operador (padrão: a variável de ambiente QLX4200_OPERATOR)
  --work-order OS     a ordem de serviço (padrão: a variável QLX4200_WORK_ORDER)
  --reason TEXTO      o motivo da alteração
)text";

// The order given for the server's address (--history, then QLX4200_HISTORY, then the settings
// file) is the order in which openHistory hands the three sources to configuredServerUrl, so keep
// them in step. The remark on waiting entries describes the line finishHistory writes, and the one
// on --sim matches the simulatedBoard option. "(simulada)" in quotes makes the raw literal's
// delimiter necessary here too.
const char* const kHistory =
    R"text(Uso: qlx4200-cli history [--checks] [--serial S] [--since AAAA-MM-DD] [--json | --csv]
                        [--history URL]
       qlx4200-cli history --verify [--history URL]
       qlx4200-cli history --summary [--since AAAA-MM-DD] [--work-order OS] [--json | --csv]
                        [--from-server] [--history URL]

Mostra as gravações guardadas neste computador, da mais nova para a mais antiga, uma linha por
campo enviado: hora (UTC), número de série, estação, usuário, ferramenta e versão, campo, valor
anterior, valor enviado e o que a placa confirmou ou mostrou lendo de volta. Com --checks,
mostra as verificações de medição, uma linha por verificação: hora, número de série, etapa
(como encontrada ou como deixada), resultado, pontos aprovados e a referência usada.

O histórico fica em historico.sqlite na pasta de dados do programa. Com um servidor
PostgreSQL configurado, cada gravação também vai para ele, na ordem e uma vez só; enquanto o
servidor não responde, as gravações esperam no arquivo local e a saída de erro diz quantas
entradas esperam. O servidor vem, nesta ordem, de --history URL, da variável de ambiente
QLX4200_HISTORY ou da chave history/url do arquivo qlx4200-toolkit.conf (formato INI) na pasta
de configuração do usuário (~/.config/qlx4200-toolkit/). A URL não leva senha: o PostgreSQL a
lê do seu arquivo de senhas (~/.pgpass ou PGPASSFILE); uma URL com senha é recusada.

Um servidor em outro computador só é usado por TLS, com o certificado e o nome do servidor
conferidos (sslmode=verify-full) pelas autoridades do sistema ou pelo arquivo sslrootcert; a
URL pode baixar isso (?sslmode=require, prefer ou disable), e a saída de erro diz então, uma
vez, que o histórico vai sem criptografia verificada. sslrootcert, sslcert e sslkey (caminhos
completos) vêm da URL ou das chaves history/sslrootcert, history/sslcert e history/sslkey.

Com --sim, as gravações da placa simulada ficam no histórico de demonstração,
historico-demonstracao.sqlite ao lado de historico.sqlite, e nunca vão para o servidor, mesmo
configurado; --sim history e --sim report leem esse histórico, e cada linha diz "(simulada)".

  --checks            as verificações de medição em vez das gravações
  --summary           o resumo do turno: cada placa (número de série) das gravações e
                      verificações, com o resultado da última gravação (verificada ou não; de
                      uma placa só verificada, o da verificação), operador e ordem de serviço,
                      as contagens de aprovadas e reprovadas, o perfil com seu SHA-256, a
                      estação e a ferramenta; --csv o mesmo CSV da bancada, --json um objeto
  --work-order OS     com --summary, só as gravações e verificações da ordem de serviço OS
  --from-server       com --summary, o resumo do histórico do servidor compartilhado (as
                      placas de todas as estações) em vez do arquivo deste computador
  --serial S          só as gravações da placa com número de série S
  --since AAAA-MM-DD  só as gravações desse dia (UTC) em diante
  --json              um objeto JSON: entries (uma por campo) e waitingForServer; com
                      --checks, a lista das verificações como guardadas
  --csv               CSV (UTF-8), uma linha por campo; com --checks, por verificação
  --history URL       o servidor PostgreSQL compartilhado
  --verify            confere a cadeia das entradas (gravações e verificações) de cada
                      estação, no arquivo local e, com um servidor configurado, no servidor:
                      uma linha por origem, "íntegro" ou a primeira entrada alterada, faltando,
                      fora de ordem ou inserida; sai com 0 se íntegro, 3 se não
)text";

// Two ways of working share this text: with a board, the configuration read now is compared with
// what the last recorded write left, and only a match counts as verified; with --serial no board
// is read and the report rests on the history alone. The usage line therefore offers --port and
// --serial as alternatives.
const char* const kReport =
    R"text(Uso: qlx4200-cli report --pdf ARQUIVO [--port P | --serial S] [--history URL]
                       [--operator NOME] [--work-order OS]

Lê a configuração da placa e grava em ARQUIVO um relatório de uma página (PDF): ferramenta e
versão, estação, data, identificação da placa, configuração encontrada e deixada na última
gravação, a configuração lida agora, cada campo alterado desde a última gravação registrada,
resultado da verificação e as últimas gravações da placa no histórico. A placa só é dada como
conferida quando tem agora a configuração que a última gravação deixou; a saída padrão diz os
campos alterados.

  --pdf ARQUIVO   onde gravar o relatório
  --port P        a placa na porta P (padrão: a primeira placa QLX-4200 encontrada)
  --serial S      sem ler placa alguma: o relatório da placa S feito só com o histórico
  --history URL   o servidor PostgreSQL compartilhado
  --operator NOME quem faz o relatório (padrão: a variável de ambiente QLX4200_OPERATOR)
  --work-order OS para qual ordem de serviço (padrão: a variável QLX4200_WORK_ORDER)

O relatório diz também o operador, a ordem de serviço e o motivo da última gravação, como
ficaram no histórico ("não informado" quando não foram dados).
)text";

// The defaults (five points, tolerance 0.5, 5 samples, 60 seconds) are typed into the text, unlike
// the limits in kWrite, so changing one in the code leaves this help behind. Error is indication
// minus reference: simulatedLink's board reads about 0.6 too high, so a point applied at 250 shows
// about 250.6, which fails the default 0.5 as found and can pass once the offset is corrected. The
// braces in {valor} and {unidade} are literal and are not filled in here.
const char* const kCheck =
    R"text(Uso: qlx4200-cli check [--port P] [--points LISTA] [--tolerance T] [--samples N]
                         [--stability-limit S] [--reference TEXTO] [--reference-id ID]
                         [--reference-due AAAA-MM-DD] [--reference-uncertainty TEXTO]
                         [--reference-expired-ok] [--as-left] [--correct] [--json]
                         [--certificate ARQUIVO.pdf] [--apply-command 'CMD {valor} {unidade}']
                         [--applied-from ARQUIVO|-] [--history URL]
                         [--operator NOME] [--work-order OS]

Verifica a medição da placa: em cada ponto mostra o valor a aplicar, lê o valor aplicado (Enter:
o valor pedido), toma as amostras do valor atual como watch até que as últimas N fiquem dentro
da faixa de estabilidade (um quarto da tolerância) e julga o erro (indicação - referência)
contra a tolerância. Quando a verificação como encontrada reprova com erros de um só lado,
propõe a correção do offset; aceita (ou com --correct), grava o offset como write --offset,
confere lendo de volta e verifica de novo, como deixada, com o mesmo plano. Cada verificação vai
para o histórico.

  --points LISTA     pontos em % da faixa configurada (0,25,50,75,100%, o padrão) ou na
                     unidade da indicação (0,250,500)
  --tolerance T      ± na unidade da indicação (0.5, o padrão), ± em % da faixa (0.25%) ou
                     dos dois lados (-0.2,+0.5)
  --samples N        amostras usadas por ponto (padrão 5)
  --stability-limit S  segundos até um ponto que não estabiliza ser registrado como "Instável"
                     (padrão 60)
  --reference TEXTO, --reference-id ID, --reference-due AAAA-MM-DD,
  --reference-uncertainty TEXTO
                     o instrumento de referência: descrição, identificação, vencimento da
                     calibração e incerteza declarada; uma referência vencida é recusada
  --reference-expired-ok  usa a referência vencida assim mesmo; o certificado diz que estava
                     vencida
  --as-left          uma verificação como deixada (depois de um reparo), sem correção
  --correct          corrige o offset sem perguntar quando a verificação reprova
  --json             as verificações feitas, como ficam no histórico, num array JSON na saída
                     padrão; os pontos e as perguntas vão para a saída de erro
  --certificate ARQUIVO.pdf  grava o certificado de verificação (uma página A4)
  --apply-command 'CMD {valor} {unidade}'
                     roda CMD antes de cada ponto (um calibrador programável); o modelo é
                     dividido em palavras antes de {valor} e {unidade} entrarem, sem shell
  --applied-from ARQUIVO|-  os valores aplicados, um por linha (vazia: o valor pedido)
  --history URL      o servidor PostgreSQL compartilhado
  --operator NOME    quem verifica (padrão: a variável de ambiente QLX4200_OPERATOR)
  --work-order OS    para qual ordem de serviço (padrão: a variável QLX4200_WORK_ORDER)

Sem --apply-command nem --applied-from a verificação é interativa.
)text";

// The CSV header is quoted without accents because it is the literal first line of the file, so it
// must not be corrected like the prose around it. The promise about the temporary file concerns a
// run that ends in order; for a second Ctrl+C, which ends the program at once,
// Environment::finishOnAbruptEnd is given the file being written.
const char* const kWatch = R"text(Uso: qlx4200-cli watch [--port P] [--count N] [--csv ARQUIVO]

Pede à placa seu valor atual uma vez por segundo e processa cada resposta que a taxa de
atualização da placa pede (a primeira de imediato). Mostra uma linha por amostra: hora,
indicação e retransmissão. Ctrl+C, SIGTERM ou --count encerra.

  --port P       a placa na porta P (padrão: a primeira placa QLX-4200 encontrada)
  --count N      para depois de N amostras
  --csv ARQUIVO  grava as amostras em ARQUIVO no formato CSV da ferramenta gráfica (UTF-8,
                 cabeçalho Placa,Tempo,Indicacao,Retransmissao, CR LF entre as linhas); "-"
                 escreve o CSV na saída padrão. ARQUIVO é um arquivo comum ou um arquivo novo
                 numa pasta gravável; outra coisa é recusada antes de a placa ser consultada.
                 As linhas vão, cada uma inteira, para um arquivo temporário ao lado, que
                 substitui ARQUIVO quando a execução termina (Ctrl+C, SIGTERM, --count ou
                 falha); um arquivo existente só é substituído depois que o cabeçalho foi
                 gravado, e uma linha que não coube no disco não fica nem é contada

Se a placa for desconectada, uma linha na saída de erro o diz e watch espera que ela volte:
a mesma placa (mesmo número de série) conectada de novo retoma as amostras; outra placa
encerra com o código 1.
)text";

// The example depends on the exit codes: the shell runs the part after && only if wait ended with
// 0, so a timeout (1) or Ctrl+C (130) keeps write from starting. With two looks per second,
// --timeout 60 allows about 120 tries.
const char* const kWait = R"text(Uso: qlx4200-cli wait [--timeout S]

Espera até que uma placa QLX-4200 esteja conectada e responda (olha as portas duas vezes por
segundo) e mostra sua porta e seu número de série. Sem --timeout espera até Ctrl+C. Para
scripts de bancada:

  qlx4200-cli wait --timeout 60 && qlx4200-cli write --rate 5
)text";

}  // namespace

// Puts a help page together in three steps: choose the body, fill in the limits if it is write's,
// and append the exit codes for the same command. The result ends with a line end, so the caller
// need not add one.
QString helpText(Command command) {
    // The program's text is the starting value, so Command::none, or a command without a case
    // below, still gets a usable page and never a null pointer.
    const char* body = kProgram;
    switch (command) {
        case Command::list:
            body = kList;
            break;
        case Command::read:
            body = kRead;
            break;
        case Command::write:
            body = kWrite;
            break;
        case Command::watch:
            body = kWatch;
            break;
        case Command::wait:
            body = kWait;
            break;
        case Command::history:
            body = kHistory;
            break;
        case Command::report:
            body = kReport;
            break;
        case Command::check:
            body = kCheck;
            break;
        // Listed although it changes nothing, so that the switch names every command and a
        // compiler's warning about a missing enumerator stays meaningful.
        case Command::none:
            break;
    }
    // The bodies hold accented letters and "…" as UTF-8 bytes, so they must be decoded as such;
    // reading them as Latin-1 would show two or more wrong characters for each.
    QString text = QString::fromUtf8(body);
    // The other bodies do not pass through arg, so a %1 written into one of them would be shown to
    // the user as it stands.
    if (command == Command::write) {
        // The order of the arguments is what ties them to %1 to %5, so swapping two would print
        // wrong limits without any error. Passing all five in one call replaces them in a single
        // pass, and inserted text is not searched for further placeholders. Taking the numbers
        // from the constants keeps the help equal to the limits they define.
        text = text.arg(QString::number(kLowestOffset), QString::number(kHighestOffset),
                        QString::number(kFriendlyNameLength), QString::number(kLowestSamplingTime),
                        QString::number(kHighestSamplingTime));
    }
    // Appended after arg has run, so a percent sign in an exit code text could never be mistaken
    // for a placeholder.
    return text + exitCodesText(command);
}

// QLX_VERSION has to be a macro that expands to a string literal: the compiler joins it to the
// name before it, and QStringLiteral accepts only literals. A constant variable in its place would
// not compile.
QString versionText() { return QStringLiteral("qlx4200-cli " QLX_VERSION); }

}  // namespace qlx::cli
