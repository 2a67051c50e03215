// Declares the integer the device state stores and the enumerations it stores as indices; no
// state, so the link can use them too.
#pragma once

#include <cstdint>

namespace qlx {

using integer = std::int64_t;

enum class ListaIndicesDeEntrada : int {
    tipoB,
    tipoE,
    tipoJ,
    tipoK,
    tipoN,
    tipoR,
    tipoS,
    tipoT,
    pt100,
    pt1000,
    ni100,
    ni120,
    cu10,
    mv,
    volts,
    ma,
    ntc_3380,
    ntc_3950,
    ohms,
};

enum class ListaIndicesDeSaida : int { ma4_20, ma20_4, v0_5, v5_0, v1_5, v5_1, v0_10, v10_0 };

enum class ListaIndicesDeSinalDeErro : int { erroComoFaixaMinima, erroComoFaixaMaxima };

enum class ListaIndiceTiposDeGrafico : int { graficoIndicacao, graficoRetransmissao };

enum class TextFieldOptions : int { offset, minRng, maxRng };

// Outcome of the first connection attempt, as estadoDaConexao stores it: no board port, the
// board's port found but its configuration not read or not plausible, connected.
enum class ListaEstadosDaConexao : int { placaDesconectada, falhaNaConexao, conectada };

// The integer the device state stores for an enumeration value.
template <typename Enum>
constexpr integer enumIndex(Enum value) {
    return static_cast<integer>(value);
}

}  // namespace qlx
