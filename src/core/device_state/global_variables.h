// Declares the device state shared by every layer, its enumerations and their display texts.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <memory>

#include "board_enums.h"
#include "board_fields.h"
#include "chart_window.h"
#include "observable.h"
#include "sample_rows.h"

namespace qlx {

class RecordingJournal;

// Text form of an enumeration value, e.g. "ListaIndicesDeEntrada.tipoB".
QString enumText(ListaIndicesDeEntrada value);
QString enumText(ListaIndicesDeSaida value);
QString enumText(ListaIndicesDeSinalDeErro value);
QString enumText(ListaIndiceTiposDeGrafico value);
QString enumText(TextFieldOptions value);

// Display texts in index order.
const QStringList& listaNomesDeSensores();
const QStringList& listaNomesDeSaidas();
const QStringList& listaNomesDeSinalDeErro();
const QStringList& listaGraficoMenu();

inline constexpr int kChartPointCount = 60;

// A new list of the 60 points (1, 0) ... (60, 0).
QList<QPointF> geradorDePontosParaGrafico();

// The process-wide device state: the board values (…PLACA), the edited values (…Editado/…Editada),
// what is derived from them, the configuration page's validity flags and the monitoring,
// recording and navigation state.
struct DeviceState {
    // Board values.
    integer tipoDeEntradaPLACA = 0;
    integer tipoDeSaidaPLACA = 0;
    integer sinalDeErroPLACA = 0;
    integer tempoDeAmostragemPLACA = 1;
    double offsetPLACA = 0.0;
    double faixaMinimaPLACA = 0.0;
    double faixaMaximaPLACA = 0.0;
    Observable<QString> nomeAmigavelPLACA{QStringLiteral(" ")};
    QString numeroSerialPLACA = QStringLiteral(" ");
    QString versaoDeHardwarePLACA = QStringLiteral(" ");
    QString versaoDeFirmwarePLACA = QStringLiteral(" ");
    // Each board value as the board holds it (a real as its single, not rounded to the sensor's
    // decimals), where the last read or write told it; set with the board value, cleared by
    // setting the board value any other way.
    std::array<std::optional<FieldValue>, kBoardFieldCount> boardHeld{};

    // Edited values.
    integer tipoDeEntradaEditado = 0;
    integer tipoDeSaidaEditado = 0;
    integer sinalDeErroEditado = 0;
    integer tempoDeAmostragemEditado = 1;
    double offsetEditado = 0.0;
    double faixaMinimaEditada = 0.0;
    double faixaMaximaEditada = 0.0;
    QString nomeAmigavelEditado = QStringLiteral(" ");

    // Derived values.
    QString unidadeIndicacao = QStringLiteral("°C");
    integer casasDecimais = 1;
    QString unidadeRetransmissao = QStringLiteral("mA");
    double saidaMinimaRetransmissao = 4.0;
    double saidaMaximaRetransmissao = 20.0;
    integer faixaMinimaPossivelPLACA = -1000;
    integer faixaMaximaPossivelPLACA = 3000;
    integer faixaMinimaPossivel = -1000;
    integer faixaMaximaPossivel = 3000;
    double intervaloGraficoRetransmissao = 0.0;

    // Validity and send state of the configuration page.
    bool offsetValido = true;
    bool faixaMinimaValida = true;
    bool faixaMaximaValida = true;
    bool tempoDeAmostragemValido = true;
    bool falhaNoEnvio = false;

    // Monitoring, recording and navigation.
    integer estadoDaConexao = 0;
    integer indiceMenuSelecionado = 0;
    integer graficoSelecionado = 0;
    Observable<QString> receivedData{QStringLiteral(" ")};
    Observable<QString> transmissionData{QStringLiteral(" ")};
    Observable<bool> registroEmAndamento{false};
    // The recording table, held compactly: a day of rows stays within a few megabytes.
    SampleRows tabelaCSV;
    // Where the running recording's rows also go, as they are taken; none when it is off.
    std::shared_ptr<RecordingJournal> recordingJournal;
    QDateTime initDateTime = QDateTime::currentDateTime();
    integer contadorDeAmostragem = 0;
    QList<QPointF> chartSpotsIndication = geradorDePontosParaGrafico();
    QList<QPointF> chartSpotsRetransmission = geradorDePontosParaGrafico();
    // What each of the 60 points stands for: the error samples' points are drawn beyond the range.
    QList<SampleKind> chartKindsIndication = QList<SampleKind>(kChartPointCount);
    QList<SampleKind> chartKindsRetransmission = QList<SampleKind>(kChartPointCount);
    // How many of the 60 points hold samples since the series were last cleaned (at most 60):
    // the newest of them are the history's newest rows.
    integer chartSpotsTaken = 0;
    // The processed samples of the last hour, for the chart's longer windows.
    SampleRows chartHistory;
    // What the chart shows, kept like graficoSelecionado for the next home page.
    ChartWindow chartWindow = ChartWindow::lastSixtySamples;
    bool chartRangeConfigured =
        false;  // the value axis spans the configured range, not the samples
};

// The one instance, created at first use and never destroyed.
DeviceState& deviceState();

// Puts every variable back to its initial value (listeners are dropped; references to it stay
// valid). For tests, and for qlx4200-cli before each board it connects to.
void resetDeviceState();

// Makes the board's values the edited ones, as a configuration read leaves them (defined with
// the fields' places in the state, device_config_state.cpp).
void editBoardValues(DeviceState& state);

}  // namespace qlx
