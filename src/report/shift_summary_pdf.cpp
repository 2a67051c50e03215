// Draws the shift summary on one A4 page with Qt's PDF writer.
#include "shift_summary_pdf.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include "counted_text.h"
#include "page_writer.h"
#include "person_time.h"

namespace qlx::report {

namespace {

// Used for the context, operator and work order. The failure and report file cells do not pass
// through it and may stay blank.
QString orNotGiven(const QString& text) {
    return text.isEmpty() ? QStringLiteral("não informado") : text;
}

// The boards' rows, as many as fit, and a line naming the rest.
void boardRows(PageWriter& page, const ShiftSummary& summary, const QTimeZone& zone) {
    // Seven fractions for seven cells, adding up to 1; a cell added to the rows needs a column
    // here, or row() leaves it out.
    const QList<double> columns{0.15, 0.14, 0.10, 0.19, 0.12, 0.10, 0.20};
    page.row(
        {QStringLiteral("Número de série"), QStringLiteral("Hora"), QStringLiteral("Resultado"),
         QStringLiteral("O que falhou"), QStringLiteral("Operador"),
         QStringLiteral("Ordem de serviço"), QStringLiteral("Relatório")},
        columns, true, 8.0);
    // Counts the rows really drawn, since the loop can stop early; the line below the table is
    // worked out from it.
    qsizetype shown = 0;
    for (const BoardResult& board : summary.boards) {
        const QStringList cells{
            board.serialNumber,  personTime(board.time, zone),   boardOutcomeText(board.outcome),
            board.failure,       orNotGiven(board.operatorName), orNotGiven(board.workOrder),
            board.reportFileName};
        // Room kept for the line that names the rows left out.
        if (page.remaining() < 2 * page.rowHeight(cells, columns, false, 8.0)) {
            break;
        }
        page.row(cells, columns, false, 8.0);
        ++shown;
    }
    // With 30 boards and 24 rows drawn, the line counts 6; when every row was drawn there is no
    // line.
    if (shown < summary.boards.size()) {
        page.line(QStringLiteral("Mais %1 no arquivo CSV do resumo")
                      .arg(counted(summary.boards.size() - shown, QStringLiteral("placa"),
                                   QStringLiteral("placas"))));
    }
}

}  // namespace

QByteArray shiftSummaryPdf(const ShiftSummary& summary, const QTimeZone& zone) {
    const ShiftContext& context = summary.context;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block closes the painter, then the writer, before bytes is returned; the PDF is
        // complete only after that.
        QPdfWriter writer(&buffer);
        setUpA4Page(writer, QStringLiteral("Resumo do turno"),
                    context.tool + QLatin1Char(' ') + context.toolVersion);
        QPainter painter(&writer);
        PageWriter page(painter, painter.viewport());

        page.line(QStringLiteral("Resumo do turno — QLX-4200"), 16, true);
        page.space();
        page.line(QStringLiteral("Ferramenta: %1 %2").arg(context.tool, context.toolVersion));
        page.line(QStringLiteral("Estação: %1").arg(orNotGiven(context.station)));
        page.line(QStringLiteral("Perfil: %1").arg(orNotGiven(context.profileName)));
        page.line(QStringLiteral("SHA-256 do perfil: %1").arg(orNotGiven(context.profileSha256)));
        // The time of drawing, not of the shift: the clock is read in UTC here and shown in
        // `zone`, so drawing the same summary later prints another time.
        page.line(
            QStringLiteral("Feito em: %1").arg(personTime(QDateTime::currentDateTimeUtc(), zone)));
        page.rule();
        // The total is the length of the board list, while passed and failed are taken from the
        // summary as given and not recounted here.
        page.line(QStringLiteral("%1 · %2 · %3")
                      .arg(counted(summary.boards.size(), QStringLiteral("placa"),
                                   QStringLiteral("placas")),
                           counted(summary.passed, QStringLiteral("aprovada"),
                                   QStringLiteral("aprovadas")),
                           counted(summary.failed, QStringLiteral("reprovada"),
                                   QStringLiteral("reprovadas"))),
                  12, true);
        page.space();
        // Drawn last, since the table may use all the height that is left.
        boardRows(page, summary, zone);
    }
    return bytes;
}

}  // namespace qlx::report
