// Unsent edits across a reconnection: kept for the same board, dropped for any other.
#include <gtest/gtest.h>

#include "global_variables.h"
#include "pending_edits.h"
#include "sensor_ranges.h"

namespace qlx {
namespace {

TEST(PendingEdits, StayOnlyForTheBoardTheyWereTypedFor) {
    const struct {
        const char* name;
        QString serialNumberBefore;
        QString serialNumberNow;
        PendingEditsOutcome outcome;
    } cases[] = {
        {"same board", "KV420012345678", "KV420012345678", PendingEditsOutcome::kept},
        {"another board", "KV420012345678", "KV420099999999", PendingEditsOutcome::dropped},
        {"serial not read before", "ERROR", "ERROR", PendingEditsOutcome::dropped},
        {"no serial at all", "", "", PendingEditsOutcome::dropped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetDeviceState();
        DeviceState& state = deviceState();
        state.numeroSerialPLACA = c.serialNumberBefore;
        state.offsetEditado = 2.5;
        state.tipoDeEntradaEditado = enumIndex(ListaIndicesDeEntrada::pt100);
        const PendingEdits pending = state::pendingEdits(state);
        ASSERT_EQ(pending.edits.size(), 2U);

        // A plausible read made the edited values the board's again.
        editBoardValues(state);
        state.numeroSerialPLACA = c.serialNumberNow;
        EXPECT_EQ(state::restorePendingEdits(state, pending), c.outcome);
        const bool kept = c.outcome == PendingEditsOutcome::kept;
        EXPECT_EQ(state.offsetEditado, kept ? 2.5 : state.offsetPLACA);
        EXPECT_EQ(state.tipoDeEntradaEditado,
                  kept ? enumIndex(ListaIndicesDeEntrada::pt100) : state.tipoDeEntradaPLACA);
    }
}

// After a read that was not plausible the board values are no configuration to edit against:
// the edited values then differ from them without being edits, and must not be sent later.
TEST(PendingEdits, NoneAgainstTheValuesOfAnImplausibleRead) {
    resetDeviceState();
    DeviceState& state = deviceState();
    state.numeroSerialPLACA = QStringLiteral("KV420012345678");
    state.sinalDeErroPLACA = 500;  // what an unreadable error signal decodes to
    state.offsetPLACA = -500000;
    EXPECT_TRUE(state::pendingEdits(state).edits.empty());
}

TEST(PendingEdits, AKeptSensorBringsItsOwnLimitsAndNothingPendingIsNone) {
    resetDeviceState();
    DeviceState& state = deviceState();
    state.numeroSerialPLACA = QStringLiteral("KV420012345678");
    EXPECT_EQ(state::restorePendingEdits(state, state::pendingEdits(state)),
              PendingEditsOutcome::none);

    state.tipoDeEntradaEditado = enumIndex(ListaIndicesDeEntrada::pt100);
    const PendingEdits pending = state::pendingEdits(state);
    editBoardValues(state);
    updateIndicationOutputMaxMin(false);
    const integer boardSensorLowest = state.faixaMinimaPossivel;
    ASSERT_EQ(state::restorePendingEdits(state, pending), PendingEditsOutcome::kept);
    EXPECT_NE(state.faixaMinimaPossivel, boardSensorLowest);  // the Pt-100's, not the board's
}

}  // namespace
}  // namespace qlx
