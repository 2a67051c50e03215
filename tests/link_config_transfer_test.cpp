// Tests the configuration read and save against the simulated board.
#include <cmath>
#include <limits>

#include "config_read_back.h"
#include "config_session.h"
#include "device_config_state.h"
#include "link_fixture.h"

namespace qlx {
namespace {

class ConfigTransferTest : public LinkTest {
  protected:
    // Runs the full read and keeps its console output in lines, so that a test can check both the
    // verdict and what was logged.
    bool read() {
        bool result = false;
        lines = consoleLinesOf([&] { result = receiveConfigFromDevice(link); });
        return result;
    }

    // Earlier frames are cleared first, so framesSent() afterwards shows this save alone, without
    // the read that came before it.
    void save() {
        board->clearReceivedFrames();
        lines = consoleLinesOf([&] { sendConfigToDevice(link); });
    }

    // Replaced by each read() and save(), so it holds the output of the latest one.
    QStringList lines;
    // A reference, not a copy: the values that read() fills are seen here, and edits made here are
    // what save() sends.
    DeviceState& state = deviceState();
};

TEST_F(ConfigTransferTest, AFullReadFillsBoardAndEditedValues) {
    BoardConfig config;
    config.inputLetter = 'C';   // J thermocouple
    config.outputLetter = 'G';  // 0...10 V
    config.errorSignalLetter = 'H';
    config.offset = 1.25F;
    config.rangeMinimum = -10.0F;
    config.rangeMaximum = 250.0F;
    // The explicit length is needed because the constructor would otherwise stop at the NUL. The
    // NUL sits inside the name to show that the read removes it and keeps what follows: "Forno",
    // not "Fo".
    config.name = QByteArray("Fo\0rno", 6);
    config.samplingTime = 5;
    board->setConfig(config);
    connect();
    int nameNotices = 0;
    // The subscription is held in a variable to keep the listener registered during the read. It
    // is declared after the counter, so it is destroyed before the counter the callback refers to.
    const Subscription subscription = state.nomeAmigavelPLACA.listen([&] { ++nameNotices; });
    // What an earlier configuration page may have left: a failed send and invalid texts.
    state.falhaNoEnvio = true;
    state.offsetValido = state.faixaMinimaValida = false;
    state.faixaMaximaValida = state.tempoDeAmostragemValido = false;

    ASSERT_TRUE(read());

    // The input type is asked for first because the offset and range that follow are decoded with
    // its decimals. The three identity reads come last.
    EXPECT_EQ(framesSent(), (QStringList{"(a)", "(b)", "(d)", "(e)", "(f)", "(c)", "(h)", "(g)",
                                         "(l)", "(j)", "(k)"}));
    EXPECT_EQ(state.tipoDeEntradaPLACA, 2);
    EXPECT_EQ(state.tipoDeSaidaPLACA, 6);
    EXPECT_EQ(state.offsetPLACA, 1.3);  // decoded with the J thermocouple's one decimal
    EXPECT_EQ(state.faixaMinimaPLACA, -10.0);
    EXPECT_EQ(state.faixaMaximaPLACA, 250.0);
    EXPECT_EQ(state.sinalDeErroPLACA, 1);
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "Forno");
    // One notice means the name is set once, with its final text, and not first in some
    // intermediate form.
    EXPECT_EQ(nameNotices, 1);
    EXPECT_EQ(state.tempoDeAmostragemPLACA, 5);
    EXPECT_EQ(state.numeroSerialPLACA, "KV420012345678");
    EXPECT_EQ(state.versaoDeHardwarePLACA, "01.00");
    EXPECT_EQ(state.versaoDeFirmwarePLACA, "01.03");

    // These are not read from the board: the unit and output limits follow from the output type,
    // the possible range from the input type.
    EXPECT_EQ(state.unidadeRetransmissao, "V");
    EXPECT_EQ(state.saidaMinimaRetransmissao, 0.0);
    EXPECT_EQ(state.saidaMaximaRetransmissao, 10.0);
    EXPECT_EQ(state.faixaMinimaPossivelPLACA, -210);
    EXPECT_EQ(state.faixaMaximaPossivel, 1200);
    // The indicated range spans 250 - (-10) = 260 and the output 10 - 0 = 10, so a step of 0.2 V
    // on the output is 5.2 on the indicated side.
    EXPECT_DOUBLE_EQ(state.intervaloGraficoRetransmissao, 0.2 * 260.0 / 10.0);

    // A good read copies the board's values into the edited ones. The two sets then agree, which
    // is why a save right after a read has nothing to send.
    EXPECT_EQ(state.tipoDeEntradaEditado, 2);
    EXPECT_EQ(state.tipoDeSaidaEditado, 6);
    EXPECT_EQ(state.offsetEditado, 1.3);
    EXPECT_EQ(state.faixaMinimaEditada, -10.0);
    EXPECT_EQ(state.faixaMaximaEditada, 250.0);
    EXPECT_EQ(state.sinalDeErroEditado, 1);
    EXPECT_EQ(state.nomeAmigavelEditado, "Forno");
    EXPECT_EQ(state.tempoDeAmostragemEditado, 5);
    // The leftovers set before the read are cleared along with the values they belonged to.
    EXPECT_FALSE(state.falhaNoEnvio);
    EXPECT_TRUE(state.offsetValido && state.faixaMinimaValida && state.faixaMaximaValida &&
                state.tempoDeAmostragemValido);
}

// A read that fails validation, and what it leaves behind.
struct BadReadCase {
    const char* name;
    // The command whose reply is spoiled. A row with Fault::none gets its bad value from the error
    // signal letter instead.
    char faultLetter;
    Fault fault;
    char errorSignalLetter;
    const char* expectedLine;
};

class BadReadTest : public ConfigTransferTest, public ::testing::WithParamInterface<BadReadCase> {};

TEST_P(BadReadTest, YieldsFalseAndKeepsTheEditedValues) {
    const BadReadCase& c = GetParam();
    BoardConfig config;
    config.errorSignalLetter = c.errorSignalLetter;
    board->setConfig(config);
    board->setFault(c.faultLetter, c.fault);
    connect();
    // A value the board does not hold, so a copy into the edited values would show as a change.
    state.faixaMaximaEditada = 42.0;
    state.falhaNoEnvio = true;

    EXPECT_FALSE(read());
    EXPECT_TRUE(state.falhaNoEnvio);  // the page's state stays with its values
    EXPECT_TRUE(lines.contains(QString::fromUtf8(c.expectedLine)));
    // The field's own message comes earlier; this closing line is the verdict on the whole read.
    EXPECT_EQ(lines.last(), "Values not in range!");
    EXPECT_EQ(state.faixaMaximaEditada, 42.0);
    // The board's default input type reads as 3, so 0 shows that nothing was copied.
    EXPECT_EQ(state.tipoDeEntradaEditado, 0);
    EXPECT_EQ(state.intervaloGraficoRetransmissao, 0.0);
    // A lower bound, because a silent command goes out three times: 10 + 3 = 13 frames in those
    // rows, 11 in the others.
    EXPECT_GE(board->receivedFrames().size(), 11);  // a failed command does not stop the read
}

// A reply that cannot be decoded becomes a number outside the field's limits, such as -1, 500 or
// -500000.0, and the limit check then rejects the read. The sampling time has its own message,
// which shows the text received. In the first row the command itself succeeds: X arrives correctly
// and still decodes to 500.
INSTANTIATE_TEST_SUITE_P(
    Fallbacks, BadReadTest,
    ::testing::Values(BadReadCase{"errorSignalX", 'x', Fault::none, 'X',
                                  "Could not validate Error Signal - Received: 500"},
                      BadReadCase{"samplingTimeNotDecimal", 'g', Fault::nonHex, 'L',
                                  "Cannot retreive sampling time: ZZ"},
                      BadReadCase{"samplingTimeMissing", 'g', Fault::silent, 'L',
                                  "Cannot retreive sampling time: ERROR"},
                      BadReadCase{"inputTypeMissing", 'a', Fault::silent, 'L',
                                  "Could not validate INPUT TYPE - Received: -1"},
                      BadReadCase{"offsetNotHex", 'd', Fault::nonHex, 'L',
                                  "Could not validate OFFSET - Received: -500000.0"}),
    [](const ::testing::TestParamInfo<BadReadCase>& info) { return std::string(info.param.name); });

// The name and the serial number have no limits to fail, so the error text is taken as their value
// and the read still counts as good. Callers cannot tell from the result that these two are
// missing.
TEST_F(ConfigTransferTest, IdentityFailuresAloneStillReadTrue) {
    board->setFault('h', Fault::silent);
    board->setFault('l', Fault::unframed);
    connect();
    ASSERT_TRUE(read());
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "ERROR");
    EXPECT_EQ(state.nomeAmigavelEditado, "ERROR");
    EXPECT_EQ(state.numeroSerialPLACA, "ERROR");
}

TEST_F(ConfigTransferTest, ASaveWithNothingChangedSendsNothing) {
    connect();
    ASSERT_TRUE(read());
    // Zeroed so that the check below proves the save works it out again even when no frame goes
    // out: 0.4 * 100 / 16 = 2.5 for the default range and 4...20 mA.
    state.intervaloGraficoRetransmissao = 0.0;
    save();
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    EXPECT_DOUBLE_EQ(state.intervaloGraficoRetransmissao, 2.5);
}

TEST_F(ConfigTransferTest, ASaveSendsEachChangedFieldWithItsPayload) {
    connect();
    ASSERT_TRUE(read());
    // The letter sent for 14 is Q, which is 16 places after A, so an index cannot be turned into
    // its letter by adding it to A.
    state.tipoDeEntradaEditado = 14;  // volts
    state.tipoDeSaidaEditado = 6;     // 0...10 V
    state.offsetEditado = 1.5;
    state.faixaMinimaEditada = -10.0;
    state.faixaMaximaEditada = 0.1;
    state.sinalDeErroEditado = 1;
    state.nomeAmigavelEditado = QStringLiteral("Forno 1");
    state.tempoDeAmostragemEditado = 5;

    save();

    // The frames follow the order in which the fields are read. Reals go out as the hex digits of
    // the single: -10 is C1200000, sign 1, exponent 130, 1.25 * 8.
    EXPECT_EQ(framesSent(), (QStringList{"(AQ)", "(BG)", "(D3FC00000)", "(EC1200000)",
                                         "(F3DCCCCCD)", "(CH)", "(HForno 1)", "(G5)"}));
    // An acknowledged write updates the board's copy and what depends on it: unit, decimals and
    // possible range for the input, unit and limits for the output.
    EXPECT_EQ(state.tipoDeEntradaPLACA, 14);
    EXPECT_EQ(state.unidadeIndicacao, "V");
    EXPECT_EQ(state.casasDecimais, 3);
    EXPECT_EQ(state.faixaMaximaPossivelPLACA, 10);
    EXPECT_EQ(state.tipoDeSaidaPLACA, 6);
    EXPECT_EQ(state.unidadeRetransmissao, "V");
    EXPECT_EQ(state.saidaMaximaRetransmissao, 10.0);
    EXPECT_EQ(state.offsetPLACA, 1.5);
    EXPECT_EQ(state.faixaMinimaPLACA, -10.0);
    EXPECT_EQ(state.faixaMaximaPLACA, 0.1);  // the double as typed, not the single sent
    EXPECT_EQ(state.sinalDeErroPLACA, 1);
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "Forno 1");
    EXPECT_EQ(state.tempoDeAmostragemPLACA, 5);
    EXPECT_DOUBLE_EQ(state.intervaloGraficoRetransmissao, 0.2 * 10.1 / 10.0);

    EXPECT_EQ(board->config().inputLetter, 'Q');
    EXPECT_EQ(board->config().samplingTime, 5);
    EXPECT_EQ(board->config().name, "Forno 1");

    // Nothing is sent because the stored 0.1 equals the edited one. Had the single been stored,
    // 0.1 would differ from it and the maximum would go out on each save.
    save();
    EXPECT_TRUE(board->receivedFrames().isEmpty());
}

TEST_F(ConfigTransferTest, ARefusedInputTypeStaysAndIsResentNextSave) {
    connect();
    ASSERT_TRUE(read());
    // The count of 1 uses the fault up in the first save, so the second one is accepted.
    board->setFault('A', Fault::refuse, 1);
    state.tipoDeEntradaEditado = 0;  // B thermocouple
    state.nomeAmigavelEditado = QStringLiteral("Caldeira");

    save();
    // The refusal does not stop the save: the name still goes out after it.
    EXPECT_EQ(framesSent(), (QStringList{"(AA)", "(HCaldeira)"}));
    // The refused type leaves the board's copy at 3, and its decimals and possible range must stay
    // with it.
    EXPECT_EQ(state.tipoDeEntradaPLACA, 3);
    EXPECT_EQ(state.casasDecimais, 1);
    EXPECT_EQ(state.faixaMinimaPossivelPLACA, -210);
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "Caldeira");

    // The edited type still differs from the board's copy, so it is sent again, while the name,
    // now equal, is not.
    save();
    EXPECT_EQ(framesSent(), QStringList{"(AA)"});
    EXPECT_EQ(state.tipoDeEntradaPLACA, 0);
    EXPECT_EQ(state.casasDecimais, 0);
    EXPECT_EQ(state.faixaMinimaPossivelPLACA, 200);
}

TEST_F(ConfigTransferTest, ANotANumberIsAlwaysSent) {
    connect();
    ASSERT_TRUE(read());
    // NaN is unequal to itself, so the comparison with the board's copy finds a change even after
    // the copy has become NaN too. 7FC00000 is the quiet NaN of a single.
    state.offsetEditado = std::numeric_limits<double>::quiet_NaN();
    save();
    EXPECT_EQ(framesSent(), QStringList{"(D7FC00000)"});
    EXPECT_TRUE(std::isnan(state.offsetPLACA));
    save();
    EXPECT_EQ(framesSent(), QStringList{"(D7FC00000)"});
}

TEST_F(ConfigTransferTest, ANameWithABracketIsNotSaved) {
    connect();
    ASSERT_TRUE(read());
    state.nomeAmigavelEditado = QStringLiteral("x)(G60");
    save();
    EXPECT_TRUE(board->receivedFrames().isEmpty());
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "QLX Demo");
    EXPECT_EQ(board->config().samplingTime, 1);
}

TEST_F(ConfigTransferTest, ASaveReadsBackOnlyAfterAnUncleanAcknowledgement) {
    connect();
    ASSERT_TRUE(read());
    board->clearReceivedFrames();
    state.offsetEditado = 2.0;
    // A save in its three steps: the plan is drawn from the state, the link carries it out and
    // returns the replies, and these are then applied to the state.
    ConfigSendPlan plan = state::planConfigSave();
    ConfigSaveReplies replies = wire::saveConfigPlan(link, plan);
    EXPECT_EQ(framesSent(), QStringList{"(D40000000)"});
    EXPECT_FALSE(replies.readBack.has_value());
    state::applyConfigSave(plan, replies);

    board->clearReceivedFrames();
    // The board takes the value but its reply does not arrive, so the frame goes out three times.
    // The save then reads the eight settings back, without the identity commands, to learn what
    // the board holds.
    board->setFault('E', Fault::lostReply);
    state.faixaMinimaEditada = -5.0;
    plan = state::planConfigSave();
    replies = wire::saveConfigPlan(link, plan);
    EXPECT_EQ(framesSent(), (QStringList{"(EC0A00000)", "(EC0A00000)", "(EC0A00000)", "(a)", "(b)",
                                         "(d)", "(e)", "(f)", "(c)", "(h)", "(g)"}));
    ASSERT_TRUE(replies.readBack.has_value());
    EXPECT_EQ(replies.readBack->of(BoardField::rangeMinimum), QStringLiteral("C0A00000"));
    // The read-back shows C0A00000, which is -5.0, so the write counts as done although it was
    // never acknowledged.
    EXPECT_EQ(state::applyConfigSave(plan, replies).at(fieldIndex(BoardField::rangeMinimum)),
              SavedField::newValueHeld);
    EXPECT_EQ(state.faixaMinimaPLACA, -5.0);
}

// What a read-back shows, field by field, and what of it becomes the board's values: the value
// sent, the value before, another value, data that does not decode, and no data at all.
TEST_F(ConfigTransferTest, AReadBackIsTakenOverWhereItShowsAValueAndNeverAsASentinel) {
    connect();
    ASSERT_TRUE(read());  // K thermocouple, 4...20 mA, offset 0, range 0 to 100, "L", 1 s
    ConfigSendPlan plan;
    // The output is left out of the plan, so it must come out as unchanged whatever its reply
    // says.
    plan.of(BoardField::input) = integer{2};  // J thermocouple
    plan.of(BoardField::offset) = 1.25;
    plan.of(BoardField::rangeMinimum) = -5.0;
    plan.of(BoardField::rangeMaximum) = 250.0;
    plan.of(BoardField::errorSignal) = integer{1};
    plan.of(BoardField::name) = QStringLiteral("Novo");
    plan.of(BoardField::samplingTime) = integer{5};
    ConfigSaveReplies replies;
    // The first entry spells out std::pair because the type of the braced entries after it is
    // taken from that one.
    for (const auto& [field, payload] : {std::pair{BoardField::input, "C"},
                                         {BoardField::offset, "3FA00000"},
                                         {BoardField::rangeMinimum, "C0A00000"},
                                         {BoardField::rangeMaximum, "437A0000"},
                                         {BoardField::errorSignal, "H"},
                                         {BoardField::name, "Novo"},
                                         {BoardField::samplingTime, "5"}}) {
        // With no write acknowledged, the verdict on each planned field has to come from the
        // read-back.
        replies.acks.writes.at(fieldIndex(field)) = WriteAck::notAcknowledged;
        replies.acks.payloads.at(fieldIndex(field)) = QString::fromLatin1(payload);
    }
    ConfigReadBack readBack;
    // The entries stand in the order of the board fields, one for each of the eight settings, and
    // the outcome below uses the same order.
    readBack.data = {QStringLiteral("C"),         // the input sent
                     QStringLiteral("A"),         // output, not planned
                     QStringLiteral("3fa00000"),  // the offset sent, in lower case
                     QStringLiteral("40490FDB"),  // 3.14159..., neither
                     QStringLiteral("42C80000"),  // 100, the maximum before
                     QStringLiteral("X"),         // no error signal
                     QStringLiteral("Outro") + QString(20, QChar(u'\0')),  // another name
                     std::nullopt};                                        // the rate, not read
    replies.readBack = readBack;

    const ConfigSaveOutcome outcome = state::applyConfigSave(plan, replies);

    // Data that does not decode counts the same as data that did not come: both are notReadBack
    // and leave the board's copy as it was.
    EXPECT_EQ(outcome, (ConfigSaveOutcome{SavedField::newValueHeld, SavedField::unchanged,
                                          SavedField::newValueHeld, SavedField::otherValueHeld,
                                          SavedField::previousValueHeld, SavedField::notReadBack,
                                          SavedField::otherValueHeld, SavedField::notReadBack}));
    EXPECT_EQ(state.tipoDeEntradaPLACA, 2);
    EXPECT_EQ(state.faixaMinimaPossivelPLACA, -210);
    // A value matching the payload is taken from the plan, so it keeps its 1.25. One that came
    // from the board alone is rounded: 3.14159 becomes 3.1.
    EXPECT_EQ(state.offsetPLACA, 1.25);      // the value as sent
    EXPECT_EQ(state.faixaMinimaPLACA, 3.1);  // decoded with the J thermocouple's decimal
    EXPECT_EQ(state.faixaMaximaPLACA, 100.0);
    EXPECT_EQ(state.sinalDeErroPLACA, 0);  // not 500
    EXPECT_EQ(state.nomeAmigavelPLACA.value(), "Outro");
    EXPECT_EQ(state.tempoDeAmostragemPLACA, 1);  // not 9999
    // Worked out from the values after the read-back, not from the planned -5 and 250: 0.4 * 96.9
    // / 16 = 2.4225.
    EXPECT_DOUBLE_EQ(state.intervaloGraficoRetransmissao, 0.4 * (100.0 - 3.1) / 16.0);
}

// What the board holds is kept to its own digits beside the value shown: a minimum of 1.25 on a
// sensor shown with one decimal is 1.3 on screen and 1.25 for the history, so a write finds
// what the board has, and so does the write after it.
TEST_F(ConfigTransferTest, TheBoardsOwnRealsAreKeptBesideTheRoundedOnes) {
    BoardConfig config;
    config.rangeMinimum = 1.25F;
    board->setConfig(config);
    connect();
    ASSERT_TRUE(read());
    EXPECT_EQ(state.faixaMinimaPLACA, 1.3);
    EXPECT_EQ(std::get<double>(state::heldBoardConfiguration(state)[BoardField::rangeMinimum]),
              1.25);

    // Two writes, with rates that differ from the board's 1 and from each other so that both have
    // something to send. The second would find 1.3 as the held minimum if the first had replaced
    // it with the rounded value.
    for (const integer rate : {3, 4}) {
        ConfigSendPlan plan;
        plan.of(BoardField::samplingTime) = rate;
        ConfigWriteOutcome outcome;
        consoleLinesOf([&] { outcome = writeConfigAndVerify(link, plan); });
        ASSERT_TRUE(outcome.verified()) << rate;
        EXPECT_EQ(std::get<double>(outcome.asFound[BoardField::rangeMinimum]), 1.3) << rate;
        EXPECT_EQ(std::get<double>(outcome.asFoundHeld[BoardField::rangeMinimum]), 1.25) << rate;
    }

    // A board value set otherwise is no longer known to its digits.
    state::setBoardValue(state, BoardField::rangeMinimum, 4.0);
    // The old 1.25 must not outlive the change, so the held value falls back to the one just set.
    EXPECT_EQ(std::get<double>(state::heldBoardConfiguration(state)[BoardField::rangeMinimum]),
              4.0);
}

}  // namespace
}  // namespace qlx
