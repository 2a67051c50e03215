// Moves the configuration's plain values into and out of the device state.
#include "device_config_state.h"

#include "field_codecs.h"
#include "sensor_ranges.h"
#include "shown_values.h"

namespace qlx {

namespace {

// Serves the members that convert to FieldValue as they are; the overload for Observable<QString>
// is the better match for the name and unwraps its text.
template <typename T>
FieldValue slotValue(const T& member) {
    return member;
}
FieldValue slotValue(const Observable<QString>& member) { return member.value(); }

template <typename T>
void setSlot(T& member, const FieldValue& value) {
    // std::get throws std::bad_variant_access when the value holds another type than the member,
    // so a value must have the type of its field.
    member = std::get<T>(value);
}
// Goes through set() rather than assigning the text, which is how the name's listeners hear of the
// change.
void setSlot(Observable<QString>& member, const FieldValue& value) {
    member.set(std::get<QString>(value));
}

// Where the device state keeps one field: its board value and its edited value.
struct FieldSlots {
    // Plain function pointers give fields of different member types one common form, so the code
    // below can loop over them without a switch on the field.
    FieldValue (*board)(const DeviceState&);
    void (*setBoard)(DeviceState&, const FieldValue&);
    FieldValue (*edited)(const DeviceState&);
    void (*setEdited)(DeviceState&, const FieldValue&);
};

template <auto Board, auto Edited>
constexpr FieldSlots fieldSlots() {
    // The member pointers are template arguments, so the lambdas capture nothing and convert to
    // function pointers, which lets the table be constexpr.
    return {[](const DeviceState& s) { return slotValue(s.*Board); },
            [](DeviceState& s, const FieldValue& v) { setSlot(s.*Board, v); },
            [](const DeviceState& s) { return slotValue(s.*Edited); },
            [](DeviceState& s, const FieldValue& v) { setSlot(s.*Edited, v); }};
}

// In the order of BoardField.
constexpr std::array<FieldSlots, kBoardFieldCount> kSlots{{
    fieldSlots<&DeviceState::tipoDeEntradaPLACA, &DeviceState::tipoDeEntradaEditado>(),
    fieldSlots<&DeviceState::tipoDeSaidaPLACA, &DeviceState::tipoDeSaidaEditado>(),
    fieldSlots<&DeviceState::offsetPLACA, &DeviceState::offsetEditado>(),
    fieldSlots<&DeviceState::faixaMinimaPLACA, &DeviceState::faixaMinimaEditada>(),
    fieldSlots<&DeviceState::faixaMaximaPLACA, &DeviceState::faixaMaximaEditada>(),
    fieldSlots<&DeviceState::sinalDeErroPLACA, &DeviceState::sinalDeErroEditado>(),
    fieldSlots<&DeviceState::nomeAmigavelPLACA, &DeviceState::nomeAmigavelEditado>(),
    fieldSlots<&DeviceState::tempoDeAmostragemPLACA, &DeviceState::tempoDeAmostragemEditado>(),
}};

// The table is looked up by position, so a new or moved BoardField needs its row at the same
// index; a wrong row of the same type would still compile.
const FieldSlots& slotsOf(BoardField field) { return kSlots.at(fieldIndex(field)); }

// In the order of IdentityField.
constexpr std::array<QString DeviceState::*, kIdentityFieldCount> kIdentitySlots{
    &DeviceState::numeroSerialPLACA,
    &DeviceState::versaoDeHardwarePLACA,
    &DeviceState::versaoDeFirmwarePLACA,
};

// What the board holds for each of `updates`, as exactly as it is known: what the read-back
// shows, or else the value sent and acknowledged.
BoardValueUpdates heldUpdates(const BoardValueUpdates& updates,
                              const std::optional<ConfigReadBack>& readBack) {
    // Starting from the updates leaves the value sent in place wherever the read-back has nothing
    // better.
    BoardValueUpdates held = updates;
    for (const BoardField field : kAllBoardFields) {
        const std::size_t i = fieldIndex(field);
        const std::optional<QString> data = readBack ? readBack->of(field) : std::nullopt;
        // A field without an update is skipped even when the read-back has data for it, so `held`
        // has entries for the same fields as `updates`.
        if (updates.at(i) && data) {
            // Data that exactFieldValue cannot decode leaves the entry as it was.
            if (const std::optional<FieldValue> shown = exactFieldValue(field, *data)) {
                held.at(i) = shown;
            }
        }
    }
    return held;
}

// Puts each update into the board's values together with its held form. Fields without an update
// keep both their board value and what was held for them. `held` is expected to have an entry
// wherever `updates` has one; an empty one would leave the field with no held value.
void applyBoardValueUpdates(const BoardValueUpdates& updates, const BoardValueUpdates& held) {
    DeviceState& state = deviceState();
    for (const BoardField field : kAllBoardFields) {
        if (const std::optional<FieldValue>& value = updates.at(fieldIndex(field))) {
            state::setBoardValue(state, field, *value);
            // Must follow setBoardValue, which clears the held value of the field it sets.
            state.boardHeld.at(fieldIndex(field)) = held.at(fieldIndex(field));
        }
    }
    // Runs once after the loop, when the whole update is in place, rather than between fields.
    updateIntervaloGraficoRetransmissao();
}

}  // namespace

// Copies the values alone; the validity flags and falhaNoEnvio stay as they are, and
// takeBoardValuesAsEdited is the step that resets those too.
void editBoardValues(DeviceState& state) {
    for (const FieldSlots& slot : kSlots) {
        slot.setEdited(state, slot.board(state));
    }
}

namespace state {

FieldValues boardConfiguration(const DeviceState& state) {
    FieldValues values;
    for (const BoardField field : kAllBoardFields) {
        values[field] = slotsOf(field).board(state);
    }
    return values;
}

FieldValues heldBoardConfiguration(const DeviceState& state) {
    // The board values are the base, and a held value replaces its field where there is one, so
    // each field has a value even when nothing is held.
    FieldValues values = boardConfiguration(state);
    for (const BoardField field : kAllBoardFields) {
        if (const std::optional<FieldValue>& held = state.boardHeld.at(fieldIndex(field))) {
            values[field] = *held;
        }
    }
    return values;
}

FieldValues editedConfiguration(const DeviceState& state) {
    FieldValues values;
    for (const BoardField field : kAllBoardFields) {
        values[field] = slotsOf(field).edited(state);
    }
    return values;
}

IdentityTexts boardIdentity(const DeviceState& state) {
    IdentityTexts identity;
    for (const IdentityField field : kAllIdentityFields) {
        identity.at(fieldIndex(field)) = state.*kIdentitySlots.at(fieldIndex(field));
    }
    return identity;
}

ProfileInformation boardProfileInformation(const DeviceState& state, const QString& port,
                                           const QString& readBy) {
    ProfileInformation information;
    information.port = port;
    information.unit = state.unidadeIndicacao;
    information.permittedMin = static_cast<double>(state.faixaMinimaPossivelPLACA);
    information.permittedMax = static_cast<double>(state.faixaMaximaPossivelPLACA);
    const IdentityTexts identity = boardIdentity(state);
    for (const IdentityField field : kAllIdentityFields) {
        // The serial number is passed on unchanged, while the two versions go through
        // shownVersion.
        const QString& text = identity.at(fieldIndex(field));
        // The versions without their padding.
        information.identity.at(fieldIndex(field)) =
            field == IdentityField::serialNumber ? text : shownVersion(text);
    }
    information.readAt = QDateTime::currentDateTime();
    information.readBy = readBy;
    return information;
}

// The value is stored before anything is derived from it, because the derived parts read the
// state: retransmissionUnit, for one, is given the tipoDeSaidaPLACA just set.
void setBoardValue(DeviceState& state, BoardField field, const FieldValue& value) {
    slotsOf(field).setBoard(state, value);
    // The held value belonged to the board value being replaced. Left in place,
    // heldBoardConfiguration would go on returning the old number; a caller that knows the new one
    // stores it after this call.
    state.boardHeld.at(fieldIndex(field)).reset();
    if (field == BoardField::input) {
        setIndicationUnity();
        updateIndicationOutputMaxMin(true);
    } else if (field == BoardField::output) {
        state.unidadeRetransmissao = retransmissionUnit(state.tipoDeSaidaPLACA);
        updateRetransmissionOutputMaxMin();
    }
}

// Neither derives anything nor touches the validity flags, unlike its board counterpart, which
// updates units and limits.
void setEditedValue(DeviceState& state, BoardField field, const FieldValue& value) {
    slotsOf(field).setEdited(state, value);
}

QList<BoardField> differingFields(const DeviceState& state) {
    QList<BoardField> fields;
    for (const BoardField field : kAllBoardFields) {
        // valuesDiffer decides instead of a plain comparison, and planConfigSave sends exactly the
        // fields chosen here.
        if (valuesDiffer(slotsOf(field).edited(state), slotsOf(field).board(state))) {
            fields.append(field);
        }
    }
    return fields;
}

void takeBoardValuesAsEdited(DeviceState& state) {
    // The values are copied first, so the flags set below describe the board's values and not the
    // edits they replace.
    editBoardValues(state);
    state.offsetValido = true;
    state.faixaMinimaValida = true;
    state.faixaMaximaValida = true;
    state.tempoDeAmostragemValido = true;
    state.falhaNoEnvio = false;
    updateIndicationOutputMaxMin(false);
}

bool applyConfigRead(const ConfigRead& read) {
    DeviceState& state = deviceState();
    for (const BoardField field : kAllBoardFields) {
        setBoardValue(state, field, read.values[field]);
        // Written after setBoardValue, which would otherwise clear it again.
        state.boardHeld.at(fieldIndex(field)) = read.held[field];
    }
    for (const IdentityField field : kAllIdentityFields) {
        state.*kIdentitySlots.at(fieldIndex(field)) = read.identity.at(fieldIndex(field));
    }
    // By now the board's values and identity are already replaced. An implausible read leaves the
    // edited values, their flags and intervaloGraficoRetransmissao as they were.
    if (!read.plausible) {
        return false;
    }
    takeBoardValuesAsEdited(state);
    updateIntervaloGraficoRetransmissao();
    return true;
}

ConfigSendPlan planConfigSave() {
    const DeviceState& state = deviceState();
    ConfigSendPlan plan;
    // Fields that do not differ stay empty in the plan: with just the offset edited, it holds the
    // offset alone, and with no edits it holds nothing.
    for (const BoardField field : differingFields(state)) {
        plan.of(field) = slotsOf(field).edited(state);
    }
    return plan;
}

void applyConfigAcks(const ConfigSendPlan& plan, const ConfigSendAcks& acks) {
    const BoardValueUpdates updates = acknowledgedValues(plan, acks);
    // There is no read-back here, so the values sent and acknowledged also serve as the held ones.
    applyBoardValueUpdates(updates, updates);
}

ConfigSaveOutcome applyConfigSave(const ConfigSendPlan& plan, const ConfigSaveReplies& replies) {
    const DeviceState& state = deviceState();
    // What the read-back shows is judged against the board values before anything is taken over.
    const SaveVerdict verdict =
        judgeSave(plan, replies, boardConfiguration(state), state.casasDecimais);
    // Applying has to come last: `state` refers to the live state, and a new input type also
    // changes casasDecimais, with which the old values were judged.
    applyBoardValueUpdates(verdict.updates, heldUpdates(verdict.updates, replies.readBack));
    return verdict.outcome;
}

ConfigWriteOutcome applyConfigWrite(const ConfigSendPlan& plan, const ConfigSaveReplies& replies) {
    const DeviceState& state = deviceState();
    ConfigWriteOutcome outcome =
        judgeConfigWrite(plan, replies, boardConfiguration(state), state.casasDecimais);
    // Taken before the updates are applied, since those overwrite the board's values and their
    // held forms. judgeConfigWrite is not handed the held values, so they are filled in here.
    outcome.asFoundHeld = heldBoardConfiguration(state);
    const BoardValueUpdates updates = boardUpdatesAfterWrite(outcome);
    // `updates` carries what the write leaves as the outcome tells it, and heldUpdates swaps in
    // the exact decoded value where the read-back has one.
    applyBoardValueUpdates(updates, heldUpdates(updates, replies.readBack));
    return outcome;
}

}  // namespace state

}  // namespace qlx
