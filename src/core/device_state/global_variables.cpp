// Holds the one device state, its reset and the catalogues of display texts.
#include "global_variables.h"

#include <memory>
#include <new>

namespace qlx {
namespace {

// Holds the process's single device state and the texts that name its enumeration values. Each
// enumText overload passes its own name list to textForm, which uses the value's number as the
// index, and the display catalogues are ordered by index in the same way. deviceState and
// resetDeviceState both go through stateInstance, so they reach the same object.
template <typename Enum>
QString textForm(const char* enumName, const QStringList& valueNames, Enum value) {
    // The list needs an entry at the value's number, because at() requires a valid index. An input
    // value numbered 2 gives "ListaIndicesDeEntrada.tipoJ".
    return QString::fromLatin1(enumName) + QLatin1Char('.') +
           valueNames.at(static_cast<int>(value));
}

// The language guards the first construction against concurrent callers, but this gives no locking
// for the fields used afterwards.
DeviceState* stateInstance() {
    // Never destroyed, so views that outlive static destruction still find it.
    static auto* instance = new DeviceState();
    return instance;
}

}  // namespace

QString enumText(ListaIndicesDeEntrada value) {
    // Same order as the kSensors rows in sensor_ranges.cpp and as listaNomesDeSensores. An entry
    // inserted in one of them alone would pair later indices with the wrong sensor.
    static const QStringList names{"tipoB", "tipoE",    "tipoJ",    "tipoK", "tipoN",
                                   "tipoR", "tipoS",    "tipoT",    "pt100", "pt1000",
                                   "ni100", "ni120",    "cu10",     "mv",    "volts",
                                   "ma",    "ntc_3380", "ntc_3950", "ohms"};
    return textForm("ListaIndicesDeEntrada", names, value);
}

QString enumText(ListaIndicesDeSaida value) {
    // Same order as kOutputs in sensor_ranges.cpp: position 1, ma20_4, belongs to the endpoints 20
    // and 4.
    static const QStringList names{"ma4_20", "ma20_4", "v0_5",  "v5_0",
                                   "v1_5",   "v5_1",   "v0_10", "v10_0"};
    return textForm("ListaIndicesDeSaida", names, value);
}

QString enumText(ListaIndicesDeSinalDeErro value) {
    static const QStringList names{"erroComoFaixaMinima", "erroComoFaixaMaxima"};
    return textForm("ListaIndicesDeSinalDeErro", names, value);
}

QString enumText(ListaIndiceTiposDeGrafico value) {
    static const QStringList names{"graficoIndicacao", "graficoRetransmissao"};
    return textForm("ListaIndiceTiposDeGrafico", names, value);
}

QString enumText(TextFieldOptions value) {
    static const QStringList names{"offset", "minRng", "maxRng"};
    return textForm("TextFieldOptions", names, value);
}

const QStringList& listaNomesDeSensores() {
    static const QStringList names{
        QStringLiteral("Termopar tipo B"),
        QStringLiteral("Termopar tipo E"),
        QStringLiteral("Termopar tipo J"),
        QStringLiteral("Termopar tipo K"),
        QStringLiteral("Termopar tipo N"),
        QStringLiteral("Termopar tipo R"),
        QStringLiteral("Termopar tipo S"),
        QStringLiteral("Termopar tipo T"),
        QStringLiteral("Termorresistência PT-100"),
        QStringLiteral("Termorresistência PT-1000"),
        QStringLiteral("Termorresistência Ni-100"),
        QStringLiteral("Termorresistência Ni-120"),
        QStringLiteral("Termorresistência Cu-10"),
        QStringLiteral("Tensão (mV)"),
        QStringLiteral("Tensão (V)"),
        QStringLiteral("Corrente (mA)"),
        QStringLiteral("NTC 10K B3380"),
        QStringLiteral("NTC 10K B3950"),
        QStringLiteral("Resistência (Ω)"),
    };
    return names;
}

const QStringList& listaNomesDeSaidas() {
    // Position is the output index, so this list must move together with kOutputs and the ma4_20
    // to v10_0 names.
    static const QStringList names{
        QStringLiteral("Corrente (4...20 mA)"), QStringLiteral("Corrente (20...4 mA)"),
        QStringLiteral("Tensão (0...5 V)"),     QStringLiteral("Tensão (5...0 V)"),
        QStringLiteral("Tensão (1...5 V)"),     QStringLiteral("Tensão (5...1 V)"),
        QStringLiteral("Tensão (0...10 V)"),    QStringLiteral("Tensão (10...0 V)"),
    };
    return names;
}

const QStringList& listaNomesDeSinalDeErro() {
    static const QStringList names{QStringLiteral("Valor Mínimo"), QStringLiteral("Valor Máximo")};
    return names;
}

const QStringList& listaGraficoMenu() {
    static const QStringList names{QStringLiteral("Indicação"), QStringLiteral("Retransmissão")};
    return names;
}

// Initialises both chart series of DeviceState, so a new or reset state already holds
// kChartPointCount points, all at height zero.
QList<QPointF> geradorDePontosParaGrafico() {
    QList<QPointF> points;
    points.reserve(kChartPointCount);
    for (int i = 1; i <= kChartPointCount; ++i) {
        points.append(QPointF(static_cast<double>(i), 0.0));
    }
    return points;
}

DeviceState& deviceState() { return *stateInstance(); }

void resetDeviceState() {
    // Rebuilt in place so references to the state stay valid.
    DeviceState* state = stateInstance();
    // From here until the construction below there is no live state at this address, so nothing
    // may read it meanwhile, not even a destructor that runs because a member is released.
    std::destroy_at(state);
    // Runs the member initialisers again: initDateTime becomes the moment of the reset, and the
    // state no longer shares the recording journal.
    std::construct_at(state);
}

}  // namespace qlx
