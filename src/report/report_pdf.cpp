// Draws a board's report on one A4 page with Qt's PDF writer.
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include "history_rows.h"
#include "page_writer.h"
#include "report_pdf.h"

namespace qlx::report {

namespace {

// A value that changed, as shown, and by its wire text too where the shown texts are alike.
QString changeText(const history::ValueTexts& left, const history::ValueTexts& now) {
    // Shown texts can agree while the wire texts differ, and without the wire text the line would
    // name a change between two equal values. For example, "10" sent as "10.0" and read as "10.00"
    // gives "deixado 10 (10.0), lido agora 10 (10.00)".
    if (left.shown == now.shown) {
        return QStringLiteral("deixado %1 (%2), lido agora %3 (%4)")
            .arg(orDash(left.shown), left.wire, orDash(now.shown), now.wire);
    }
    // All values go into one arg() call, so a "%2" inside a value is printed as it stands and not
    // taken for a placeholder.
    return QStringLiteral("deixado %1, lido agora %2").arg(orDash(left.shown), orDash(now.shown));
}

// The latest write's configurations as found and as left, beside the one read now, each change
// since named, and the verification.
void configurationOfLastWrite(PageWriter& page, const BoardReport& report) {
    // lastWrite is read without a check here; reportPdf() calls this function only when it is set.
    const history::WriteRecord& last = report.lastWrite->record;
    page.line(QStringLiteral("Configuração na última gravação (%1, %2 em %3)")
                  .arg(history::shownTime(last.time), last.user, last.station),
              11, true);
    // Who wrote, for which work order and why, as the write was recorded.
    page.line(onDutyLine(last.operatorName, last.workOrder));
    page.paragraph(QStringLiteral("Motivo: ") + givenOrNot(last.reason));
    // The columns, the heading and the cells all depend on report.current and must change
    // together, because row() drops cells that have no column. With a current reading there are
    // four quarters; without one, 0.28 + 0.36 + 0.36 fill the width.
    const QList<double> columns =
        report.current ? QList<double>{0.25, 0.25, 0.25, 0.25} : QList<double>{0.28, 0.36, 0.36};
    QStringList heading{QStringLiteral("Campo"), QStringLiteral("Como encontrada"),
                        QStringLiteral("Como deixada")};
    if (report.current) {
        heading.append(QStringLiteral("Lida agora"));
    }
    page.row(heading, columns, true);
    for (const BoardField field : kAllBoardFields) {
        // One fieldIndex() picks the same field from the found, left and current values, so a row
        // never mixes fields.
        QStringList cells{fieldLabel(field), last.asFound.at(fieldIndex(field)).shown,
                          last.asLeft.at(fieldIndex(field)).shown};
        if (report.current) {
            cells.append(report.current->at(fieldIndex(field)).shown);
        }
        page.row(cells, columns);
    }
    // Without a reading of the board there is nothing to compare, so neither the changes nor the
    // sentence that there are none is printed.
    if (report.current) {
        page.space();
        const QList<BoardField> changed = changedSinceLastWrite(report);
        if (changed.isEmpty()) {
            page.line(QStringLiteral(
                "A placa tem agora a configuração deixada pela última gravação registrada."));
        }
        // Runs zero times when the list is empty, so the page carries either the sentence above or
        // one paragraph per changed field.
        for (const BoardField field : changed) {
            page.paragraph(
                QStringLiteral("%1: alterado desde a última gravação registrada (%2)")
                    .arg(fieldLabel(field), changeText(last.asLeft.at(fieldIndex(field)),
                                                       report.current->at(fieldIndex(field)))));
        }
    }
    page.space();
    // Outside the test for a current reading: the verification is printed for a report made from
    // the history alone too.
    page.line(QStringLiteral("Verificação da última gravação"), 10, true);
    page.paragraph(boardVerificationText(report));
    // A write recorded without a profile name gets no profile line, rather than one with an empty
    // name and hash.
    if (!last.profileName.isEmpty()) {
        page.line(
            QStringLiteral("Perfil: %1 (SHA-256 %2)").arg(last.profileName, last.profileSha256));
    }
}

}  // namespace

QByteArray reportPdf(const BoardReport& report) {
    QByteArray bytes;
    // The buffer writes straight into bytes, so bytes has to outlive both the buffer and the
    // writer on it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter before the writer, and both before bytes is returned.
        // The PDF is completed when the painter ends, so returning from inside the block would
        // copy an unfinished document.
        QPdfWriter writer(&buffer);
        setUpA4Page(writer, QStringLiteral("Relatório da placa %1").arg(report.board.serialNumber),
                    report.tool + QLatin1Char(' ') + report.toolVersion);
        QPainter painter(&writer);
        // The viewport is the page inside the margins, in dots, so PageWriter needs to know
        // nothing of the margins.
        PageWriter page(painter, painter.viewport());

        page.line(QStringLiteral("Relatório da placa QLX-4200"), 16, true);
        page.line(QStringLiteral("Número de série: %1").arg(orDash(report.board.serialNumber)), 12,
                  true);
        if (report.simulated) {
            page.line(QStringLiteral("Placa simulada: gravações do histórico de demonstração, "
                                     "fora do histórico real"),
                      12, true);
        }
        page.space();
        page.line(QStringLiteral("Ferramenta: %1 %2").arg(report.tool, report.toolVersion));
        page.line(QStringLiteral("Estação: %1    Usuário: %2")
                      .arg(orDash(report.station), orDash(report.user)));
        page.line(QStringLiteral("Data: %1").arg(history::shownTime(report.generated)));
        page.line(onDutyLine(report.operatorName, report.workOrder));
        // Says plainly that the values come from the history, since the rest of the page then has
        // no column of values read now.
        if (!report.current) {
            page.line(QStringLiteral("Feito só com o histórico, em %1: a placa não foi lida")
                          .arg(history::shownTime(report.generated)),
                      9.5, true);
        }
        page.rule();

        page.line(QStringLiteral("Identificação"), 11, true);
        page.line(QStringLiteral("Nome: %1").arg(orDash(report.boardName)));
        page.line(
            QStringLiteral("Versão de hardware: %1    Versão de firmware: %2")
                .arg(orDash(report.board.hardwareVersion), orDash(report.board.firmwareVersion)));
        page.rule();

        // Three cases, in this order: a recorded write gives the full comparison, with the current
        // reading beside it if there is one; a reading alone gives the plain table; neither leaves
        // a single line saying so. The first case has to be tested first, as it covers a report
        // that has both.
        if (report.lastWrite) {
            configurationOfLastWrite(page, report);
        } else if (report.current) {
            page.line(QStringLiteral("Configuração (lida agora; nenhuma gravação desta placa no "
                                     "histórico)"),
                      11, true);
            const QList<double> configColumns{0.28, 0.36, 0.36};
            page.row({QStringLiteral("Campo"), QStringLiteral("Como encontrada"),
                      QStringLiteral("Como deixada")},
                     configColumns, true);
            for (const BoardField field : kAllBoardFields) {
                const QString& shown = report.current->at(fieldIndex(field)).shown;
                // No write lies between found and left, so both columns show the one value that
                // was read.
                page.row({fieldLabel(field), shown, shown}, configColumns);
            }
            page.space();
            page.line(QStringLiteral("Verificação: nenhuma gravação a verificar"), 10, true);
        } else {
            page.line(QStringLiteral("Configuração: nenhuma gravação desta placa no histórico"), 11,
                      true);
        }
        page.rule();

        page.line(QStringLiteral("Última verificação de medição: ") + latestCheckText(report), 9.5,
                  true);
        page.rule();

        page.line(QStringLiteral("Últimas gravações no histórico"), 11, true);
        // A history problem does not end the section: the heading row still follows, with whatever
        // recentWrites holds below it. An empty list leaves the heading alone.
        if (!report.historyProblem.isEmpty()) {
            page.line(QStringLiteral("O histórico não pôde ser lido: ") + report.historyProblem);
        }
        // The time takes its whole width: a date, a time and the offset from UTC on one line.
        const QList<double> entryColumns{0.30, 0.15, 0.13, 0.13, 0.29};
        page.row({QStringLiteral("Hora"), QStringLiteral("Campo"), QStringLiteral("Antes"),
                  QStringLiteral("Enviado"), QStringLiteral("Resultado")},
                 entryColumns, true, 8.0);
        for (const history::StoredWrite& write : report.recentWrites) {
            // Each written field takes a row of its own and repeats the time of its write, so a
            // write of three fields gives up to three rows with the same time.
            for (const history::FieldWrite& field : write.record.fields) {
                const QStringList cells{history::shownTime(write.record.time),
                                        fieldLabel(field.field), field.before.shown,
                                        field.sent.shown, history::verdictText(field)};
                // Asked before drawing, because PageWriter would go on past the bottom margin. The
                // cells, columns, weight and size must be those given to row() below, or the
                // height tested would not be the height drawn.
                if (page.remaining() < page.rowHeight(cells, entryColumns, false, 8.0)) {
                    break;  // one page: what does not fit is left out
                }
                page.row(cells, entryColumns, false, 8.0);
            }
        }
    }
    return bytes;
}

}  // namespace qlx::report
