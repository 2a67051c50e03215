// Tells what a verified write left on the board, field by field.
#include "write_report.h"

#include "config_fields.h"
#include "counted_text.h"
#include "exit_codes.h"

namespace qlx::cli {

namespace {

// What the verifying read shows for `field`, as the lines show values.
QString shownOnBoard(const ConfigWriteOutcome& outcome, BoardField field) {
    // With asLeft empty there is no value to show, and reading through it would be undefined, so
    // "?" takes its place.
    return outcome.asLeft ? shownFieldValue(field, (*outcome.asLeft)[field]) : QStringLiteral("?");
}

// What a field's outcome adds to the tallies in reportWrite. Without a stop, notWritten leads to
// kFieldNotWritten and notReadBack to kLinkFailure, while lostAck only adds a message.
enum class Trouble { none, lostAck, notWritten, notReadBack, notSent };

// The text ends the field's line; the trouble picks the counter it raises.
struct Told {
    QString text;
    Trouble trouble = Trouble::none;
};

// "(interrompido)", "(tempo esgotado)" or "(placa desconectada)", after what a stop left undone.
QString stopWord(WriteStop stop) {
    // The value none shares the wording of interrupted; planned asks for a word only after a field
    // was left unsent or when a stop is set.
    switch (stop) {
        case WriteStop::timeLimit:
            return QStringLiteral("(tempo esgotado)");
        case WriteStop::portGone:
            return QStringLiteral("(placa desconectada)");
        case WriteStop::none:
        case WriteStop::interrupted:
            break;
    }
    return QStringLiteral("(interrompido)");
}

// Judges one field of the plan from its acknowledgement and its read back. The order matters: a
// field not sent is told as such whatever the read shows, a field not read cannot be compared, and
// what remains after matches is treated as different.
Told planned(const ConfigWriteOutcome& outcome, BoardField field, WriteStop stop) {
    const WriteAck ack = outcome.acks.of(field);
    const FieldVerification check = outcome.of(field);
    if (ack == WriteAck::notSent) {
        return {QStringLiteral("não enviado ") + stopWord(stop), Trouble::notSent};
    }
    const bool acknowledged = ack == WriteAck::acknowledged;
    if (check == FieldVerification::notRead) {
        if (stop != WriteStop::none) {
            return {(acknowledged ? QStringLiteral("confirmado; não lido de volta ")
                                  : QStringLiteral("sem confirmação: não lido de volta ")) +
                        stopWord(stop),
                    Trouble::notReadBack};
        }
        return {acknowledged ? QStringLiteral("confirmado, mas não foi possível ler de volta")
                             : QStringLiteral("sem confirmação: não foi possível ler de volta"),
                Trouble::notReadBack};
    }
    // The value read back outranks the acknowledgement: a field without one that matches was
    // written all the same, so it counts as lostAck and not as notWritten.
    if (check == FieldVerification::matches) {
        return acknowledged ? Told{QStringLiteral("confirmado"), Trouble::none}
                            : Told{QStringLiteral("a placa tem o novo valor (confirmação perdida)"),
                                   Trouble::lostAck};
    }
    const bool previous = outcome.keptPrevious(field);
    if (acknowledged) {
        return {QStringLiteral("confirmado, mas lido de volta diferente: a placa tem ") +
                    shownOnBoard(outcome, field),
                Trouble::notWritten};
    }
    // The + binds tighter than ?:, so the board's value is appended only to the second text; the
    // first already says that the previous value stayed.
    return {previous ? QStringLiteral("não gravado: a placa manteve o valor anterior")
                     : QStringLiteral("não gravado: a placa tem ") + shownOnBoard(outcome, field),
            Trouble::notWritten};
}

}  // namespace

// Equal values are shown once, as in "PORT: Label: 5: outcome" instead of "5 -> 5". All the texts
// go into a single arg call, so a "%1" inside a value is not taken for a placeholder.
QString changeLine(const QString& port, const ShownChange& change, const QString& outcome) {
    if (change.from == change.to) {
        return QStringLiteral("%1: %2: %3: %4")
            .arg(port, fieldLabel(change.field), change.to, outcome);
    }
    return QStringLiteral("%1: %2: %3 -> %4: %5")
        .arg(port, fieldLabel(change.field), change.from, change.to, outcome);
}

// Prints the field lines while counting, then the problem lines, and last picks the exit code. A
// stop decides that code before the counters do: a time limit with a field that differs still
// returns kLinkFailure, not kFieldNotWritten.
int reportWrite(const CommandRun& run, const QString& port, const QList<ShownChange>& changes,
                const ConfigWriteOutcome& outcome, WriteStop stop) {
    qsizetype lost = 0;
    qsizetype notWritten = 0;
    qsizetype unknown = 0;
    qsizetype notSent = 0;
    // Counts the changes that were in the plan, including those a stop left unsent; notSent is
    // told against this total.
    qsizetype sent = 0;
    // Fields that already have a line, so the second loop does not tell them again.
    QList<BoardField> told;
    for (const ShownChange& change : changes) {
        told.append(change.field);
        if (!outcome.planned(change.field)) {
            // Shown though not sent (a profile's field the board held already).
            const FieldVerification check = outcome.of(change.field);
            const QString text = check == FieldVerification::matches
                                     ? QStringLiteral("já na placa (conferido lendo de volta)")
                                 : check == FieldVerification::differs
                                     ? QStringLiteral("lido de volta diferente: a placa tem ") +
                                           shownOnBoard(outcome, change.field)
                                     : QStringLiteral("não foi possível ler de volta");
            // A field that was not sent but differs still counts here, so without a stop the exit
            // code is kFieldNotWritten.
            notWritten += check == FieldVerification::differs ? 1 : 0;
            unknown += check == FieldVerification::notRead ? 1 : 0;
            run.terminal.line(changeLine(port, change, text));
            continue;
        }
        ++sent;
        const Told result = planned(outcome, change.field, stop);
        run.terminal.line(changeLine(port, change, result.text));
        lost += result.trouble == Trouble::lostAck ? 1 : 0;
        notWritten += result.trouble == Trouble::notWritten ? 1 : 0;
        unknown += result.trouble == Trouble::notReadBack ? 1 : 0;
        notSent += result.trouble == Trouble::notSent ? 1 : 0;
    }
    // A field nobody asked to change that the board now holds otherwise.
    for (const BoardField field : kAllBoardFields) {
        // Only a difference is told for these fields; one that could not be read gets no line and
        // leaves `unknown` as it was.
        if (!told.contains(field) && outcome.of(field) == FieldVerification::differs) {
            run.terminal.line(QStringLiteral("%1: %2: não enviado, mas lido de volta diferente: "
                                             "a placa tem %3")
                                  .arg(port, fieldLabel(field), shownOnBoard(outcome, field)));
            ++notWritten;
        }
    }
    // Copies `sent`, so it has to be made after the loop over the changes has finished counting.
    const auto fieldsPart = [sent](qsizetype part) {
        return countedPart(part, sent, QStringLiteral("campo"), QStringLiteral("campos"));
    };
    // What a stopped write left unsent, the verb agreeing with the part.
    const auto notSentText = [&fieldsPart, sent](qsizetype part) {
        // Nothing was left unsent when the stop came: with three planned fields this gives "os 3
        // campos já tinham sido enviados".
        if (part == 0) {
            return sent == 1 ? QStringLiteral("o campo já tinha sido enviado")
                             : QStringLiteral("os %1 campos já tinham sido enviados")
                                   .arg(QString::number(sent));
        }
        return fieldsPart(part) + (part == 1 ? QStringLiteral(" não foi enviado")
                                             : QStringLiteral(" não foram enviados"));
    };
    if (lost > 0) {
        run.terminal.problem(QStringLiteral("%1: %2 sem confirmação limpa; lidos de volta, a placa "
                                            "tem os novos valores")
                                 .arg(port, fieldsPart(lost)));
    }
    if (notWritten > 0) {
        run.terminal.problem(QStringLiteral("%1: a placa não gravou %2 (conferido lendo de volta)")
                                 .arg(port, fieldsPart(notWritten)));
    }
    // After a stop, the field lines carry the stop's word and a message below names it, so this
    // one is left out. `unknown` may include fields outside the plan, hence a plain count and not
    // a part of `sent`.
    if (unknown > 0 && stop == WriteStop::none) {
        run.terminal.problem(
            QStringLiteral("%1: a leitura de volta falhou; não se sabe o que a "
                           "placa tem em %2")
                .arg(port, counted(unknown, QStringLiteral("campo"), QStringLiteral("campos"))));
    }
    if (stop == WriteStop::interrupted) {
        run.terminal.problem(
            QStringLiteral("%1: interrompido (Ctrl+C); %2").arg(port, notSentText(notSent)));
        return kInterrupted;
    }
    if (stop == WriteStop::timeLimit) {
        run.terminal.problem(QStringLiteral("%1: tempo esgotado durante a gravação; %2")
                                 .arg(port, notSentText(notSent)));
        return kLinkFailure;
    }
    if (stop == WriteStop::portGone) {
        run.terminal.problem(QStringLiteral("%1: a placa foi desconectada durante a gravação; %2")
                                 .arg(port, notSentText(notSent)));
        return kLinkFailure;
    }
    // Comes before the test of `unknown`: one field that differs and two unread give
    // kFieldNotWritten.
    if (notWritten > 0) {
        return kFieldNotWritten;
    }
    // Lost acknowledgements alone end in kSuccess, because the read back showed the values aimed
    // at.
    return unknown > 0 ? kLinkFailure : kSuccess;
}

}  // namespace qlx::cli
