// Compares and shows the configuration fields that a write can change.
#include "config_fields.h"

#include "global_variables.h"
#include "shown_values.h"
#include "type_names.h"
#include "value_codecs.h"

namespace qlx::cli {

namespace {

bool realsDiffer(double edited, double board) { return !(edited == board); }

bool differs(ConfigField field) {
    const DeviceState& s = deviceState();
    switch (field) {
        case ConfigField::input:
            return s.tipoDeEntradaEditado != s.tipoDeEntradaPLACA;
        case ConfigField::output:
            return s.tipoDeSaidaEditado != s.tipoDeSaidaPLACA;
        case ConfigField::offset:
            return realsDiffer(s.offsetEditado, s.offsetPLACA);
        case ConfigField::rangeMin:
            return realsDiffer(s.faixaMinimaEditada, s.faixaMinimaPLACA);
        case ConfigField::rangeMax:
            return realsDiffer(s.faixaMaximaEditada, s.faixaMaximaPLACA);
        case ConfigField::errorSignal:
            return s.sinalDeErroEditado != s.sinalDeErroPLACA;
        case ConfigField::name:
            return s.nomeAmigavelEditado != s.nomeAmigavelPLACA.value();
        case ConfigField::rate:
            return s.tempoDeAmostragemEditado != s.tempoDeAmostragemPLACA;
    }
    return false;
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString seconds(integer value) { return QString::number(value) + QStringLiteral(" s"); }

}  // namespace

QList<ConfigField> differingFields() {
    QList<ConfigField> fields;
    for (const ConfigField field :
         {ConfigField::input, ConfigField::output, ConfigField::offset, ConfigField::rangeMin,
          ConfigField::rangeMax, ConfigField::errorSignal, ConfigField::name, ConfigField::rate}) {
        if (differs(field)) {
            fields.append(field);
        }
    }
    return fields;
}

QString fieldLabel(ConfigField field) {
    switch (field) {
        case ConfigField::input:
            return QStringLiteral("Entrada");
        case ConfigField::output:
            return QStringLiteral("Saída");
        case ConfigField::offset:
            return QStringLiteral("Offset");
        case ConfigField::rangeMin:
            return QStringLiteral("Faixa mínima");
        case ConfigField::rangeMax:
            return QStringLiteral("Faixa máxima");
        case ConfigField::errorSignal:
            return QStringLiteral("Sinal de erro");
        case ConfigField::name:
            return QStringLiteral("Nome");
        case ConfigField::rate:
            return QStringLiteral("Taxa de atualização");
    }
    return {};
}

QString boardText(ConfigField field) {
    const DeviceState& s = deviceState();
    switch (field) {
        case ConfigField::input:
            return shownInputType(s.tipoDeEntradaPLACA);
        case ConfigField::output:
            return shownOutputType(s.tipoDeSaidaPLACA);
        case ConfigField::offset:
            return shortestRealText(s.offsetPLACA);
        case ConfigField::rangeMin:
            return shortestRealText(s.faixaMinimaPLACA);
        case ConfigField::rangeMax:
            return shortestRealText(s.faixaMaximaPLACA);
        case ConfigField::errorSignal:
            return shownErrorSignal(s.sinalDeErroPLACA);
        case ConfigField::name:
            return quoted(s.nomeAmigavelPLACA.value());
        case ConfigField::rate:
            return seconds(s.tempoDeAmostragemPLACA);
    }
    return {};
}

QString editedText(ConfigField field) {
    const DeviceState& s = deviceState();
    switch (field) {
        case ConfigField::input:
            return shownInputType(s.tipoDeEntradaEditado);
        case ConfigField::output:
            return shownOutputType(s.tipoDeSaidaEditado);
        case ConfigField::offset:
            return shortestRealText(s.offsetEditado);
        case ConfigField::rangeMin:
            return shortestRealText(s.faixaMinimaEditada);
        case ConfigField::rangeMax:
            return shortestRealText(s.faixaMaximaEditada);
        case ConfigField::errorSignal:
            return shownErrorSignal(s.sinalDeErroEditado);
        case ConfigField::name:
            return quoted(s.nomeAmigavelEditado);
        case ConfigField::rate:
            return seconds(s.tempoDeAmostragemEditado);
    }
    return {};
}

}  // namespace qlx::cli
