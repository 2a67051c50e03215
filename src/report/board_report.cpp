// Gathers a board's report from a read of the board and the history.
#include "board_report.h"

#include "field_codecs.h"
#include "history_rows.h"
#include "history_texts.h"

namespace qlx::report {

namespace {

// A report's stamp and the board's latest writes, without what a board read gives.
BoardReport reportOfSerialNumber(const QString& serialNumber, history::History* history,
                                 const QString& tool) {
    BoardReport report;
    // The record is only a carrier: stampWrite fills it as it would a write's, the stamp is copied
    // out, and nothing here stores it.
    history::WriteRecord stamp;
    history::stampWrite(stamp, tool);
    report.tool = stamp.tool;
    report.toolVersion = stamp.toolVersion;
    report.station = stamp.station;
    report.user = stamp.user;
    report.generated = stamp.time;
    report.board.serialNumber = serialNumber;
    // A null history is accepted input. The report still leaves with its stamp and serial number,
    // while the writes, the last write and the latest check stay empty.
    if (history == nullptr) {
        report.historyProblem = QStringLiteral("sem histórico");
        return report;
    }
    report.simulated = history->simulatedBoard();
    history::HistoryFilter filter;
    filter.serialNumber = serialNumber;
    filter.limit = kRecentWrites;
    report.recentWrites = history->writes(filter, &report.historyProblem);
    QString checkProblem;  // a history that cannot be read says so once, by its writes
    report.latestCheck = history->latestCheck(serialNumber, &checkProblem);
    // The list is newest first, so its first entry is the latest write. The report takes its own
    // copy; without writes lastWrite stays empty, which the functions below test before using it.
    if (!report.recentWrites.isEmpty()) {
        report.lastWrite = report.recentWrites.first();
    }
    return report;
}

// A write's verification: the verdict, and what it rests on.
struct WriteVerification {
    // Kept apart from the detail because boardVerificationText quotes the detail alone, under a
    // verdict of its own.
    QString verdict;
    QString detail;
};

// Sorts each field into exactly one counter, then lets the worst one decide. With 10 fields, 7
// verified, 2 acknowledged but unread and 1 missing, the result is "Reprovada" with "1 de 10";
// without the missing one (8 verified) it is "Não conferida" with "2 de 10" and 8 checked.
WriteVerification verificationOf(const history::StoredWrite& write) {
    qsizetype verified = 0;
    qsizetype unreadAcknowledged = 0;
    qsizetype missing = 0;  // reads back other than sent, or neither acknowledged nor read back
    for (const history::FieldWrite& field : write.record.fields) {
        // The order of the tests matters: a field that was read back but not verified counts as
        // missing even when the board acknowledged it.
        if (field.verified) {
            ++verified;
        } else if (!field.readBack && field.acknowledged) {
            ++unreadAcknowledged;
        } else {
            ++missing;
        }
    }
    const qsizetype total = write.record.fields.size();
    if (missing > 0) {
        return {QStringLiteral("Reprovada"),
                QStringLiteral("%1 de %2 campos não estão na placa como enviados")
                    .arg(QString::number(missing), QString::number(total))};
    }
    if (unreadAcknowledged > 0) {
        return {QStringLiteral("Não conferida"),
                QStringLiteral("%1 de %2 campos confirmados pela placa sem leitura de volta, "
                               "%3 conferidos lendo a placa")
                    .arg(QString::number(unreadAcknowledged), QString::number(total),
                         QString::number(verified))};
    }
    // Neither other counter holds anything here, so the verified fields are all the fields and the
    // total can stand for them.
    return {
        QStringLiteral("Aprovada"),
        total == 1
            ? QStringLiteral("o campo enviado foi conferido lendo a placa")
            : QStringLiteral("os %1 campos enviados foram conferidos lendo a placa").arg(total)};
}

// Whether two wire texts of `field` carry the same value: a real's 8 hexadecimal digits in either
// case, a name with or without the NULs that pad it on the wire, a rate with or without its
// leading zero.
bool sameWireText(BoardField field, const QString& one, const QString& other) {
    // Reals are compared as text and never converted, so "41c80000" equals "41C80000" while a
    // difference in any digit counts as a change.
    if (boardFieldInfo(field).codec == FieldCodec::hexReal) {
        return one.compare(other, Qt::CaseInsensitive) == 0;
    }
    // Other fields compare by decoded value. When either text does not decode, the raw texts
    // decide, so an undecodable text still equals itself.
    const std::optional<FieldValue> first = exactFieldValue(field, one);
    const std::optional<FieldValue> second = exactFieldValue(field, other);
    return first && second ? *first == *second : one == other;
}

}  // namespace

// Uses the identity and values without looking at `read.answered`; reportOfBoardNow makes that
// check before calling.
BoardReport reportOfBoard(const ConfigRead& read, history::History* history, const QString& tool) {
    const QString serialNumber = read.identity.at(fieldIndex(IdentityField::serialNumber));
    BoardReport report = reportOfSerialNumber(serialNumber, history, tool);
    // Replaces the identity that held only the serial number, now that the read supplies both
    // versions too.
    report.board = {serialNumber, read.identity.at(fieldIndex(IdentityField::hardwareVersion)),
                    read.identity.at(fieldIndex(IdentityField::firmwareVersion))};
    // As the board holds them: a real by the single its 8 digits carry, not rounded.
    report.current = history::heldConfigurationTexts(read.held, read.values);
    report.boardName = report.current->at(fieldIndex(BoardField::name)).shown;
    return report;
}

// Leaves `current` empty, which is how boardVerificationText and changedSinceLastWrite know that
// no board was read.
BoardReport reportFromHistory(const QString& serialNumber, history::History* history,
                              const QString& tool) {
    BoardReport report = reportOfSerialNumber(serialNumber, history, tool);
    if (report.lastWrite) {
        const history::WriteRecord& last = report.lastWrite->record;
        // Identity and name are those recorded with the last write. A board without writes keeps
        // just the serial number asked for, and its name stays empty.
        report.board = last.board;
        report.boardName = last.asLeft.at(fieldIndex(BoardField::name)).shown;
    }
    return report;
}

// `serialNumber` matters only when the board did not answer. If another board answered instead,
// the report is about that one, by the serial number it gave.
BoardReport reportOfBoardNow(const ConfigRead& read, const QString& serialNumber,
                             history::History* history, const QString& tool) {
    // A board that no longer answers: what the history alone says of it.
    return read.answered ? reportOfBoard(read, history, tool)
                         : reportFromHistory(serialNumber, history, tool);
}

// An empty list means either no difference or nothing to compare, so a caller that must tell the
// two apart tests `current` and `lastWrite` first.
QList<BoardField> changedSinceLastWrite(const BoardReport& report) {
    QList<BoardField> changed;
    if (!report.current || !report.lastWrite) {
        return changed;
    }
    for (const BoardField field : kAllBoardFields) {
        if (!sameWireText(field, report.current->at(fieldIndex(field)).wire,
                          report.lastWrite->record.asLeft.at(fieldIndex(field)).wire)) {
            changed.append(field);
        }
    }
    return changed;
}

QString verificationText(const history::StoredWrite& write) {
    const WriteVerification verification = verificationOf(write);
    return verification.verdict + QStringLiteral(": ") + verification.detail;
}

// Each test rules out one reason not to repeat the write's own verdict: no write, no board read,
// or a board changed since. The order is needed, as the count of changes means something only once
// both sides exist.
QString boardVerificationText(const BoardReport& report) {
    if (!report.lastWrite) {
        return QStringLiteral("nenhuma gravação a verificar");
    }
    const history::StoredWrite& last = *report.lastWrite;
    // Takes only the detail, since both sentences that end with it already open with "Não
    // conferida".
    const QString recorded =
        QStringLiteral("na gravação registrada (%1), %2")
            .arg(history::shownTime(last.record.time), verificationOf(last).detail);
    if (!report.current) {
        return QStringLiteral("Não conferida: a placa não foi lida; ") + recorded;
    }
    const qsizetype changed = changedSinceLastWrite(report).size();
    if (changed > 0) {
        return QStringLiteral(
                   "Não conferida: a placa não tem a configuração deixada pela última gravação "
                   "registrada, %1 de %2 campos foram alterados desde então; ")
                   .arg(QString::number(changed), QString::number(kBoardFieldCount)) +
               recorded;
    }
    return verificationText(last);
}

// Spaces alone count as not given, but a given text is returned untrimmed.
QString givenOrNot(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("não informado") : text;
}

// The two-argument arg fills both places in one pass, so a "%2" typed in the operator's name is
// printed as it is and not replaced by the work order.
QString onDutyLine(const QString& operatorName, const QString& workOrder) {
    return QStringLiteral("Operador: %1    Ordem de serviço: %2")
        .arg(givenOrNot(operatorName), givenOrNot(workOrder));
}

QString latestCheckText(const BoardReport& report) {
    if (!report.latestCheck) {
        return QStringLiteral("nenhuma verificação no histórico");
    }
    // A check without a valid end time is dated by its start.
    const MeasurementCheck& check = *report.latestCheck;
    return QStringLiteral("%1, %2, %3, verificação %4")
        .arg(history::shownTime(check.ended.isValid() ? check.ended : check.started),
             checkStageText(check.stage), checkVerdictText(check), check.uuid);
}

// The comparison is case-sensitive: "placa.pdf" is kept and "placa" becomes "placa.pdf".
QString pdfPathFor(const QString& chosenPath) {
    return chosenPath.endsWith(QStringLiteral(".pdf")) ? chosenPath
                                                       : chosenPath + QStringLiteral(".pdf");
}

}  // namespace qlx::report
