// Board names and the CSV cells every CSV writer must make of them, for the CSV writers' tests.
#pragma once

#include <QByteArray>

namespace qlx {

struct NameCell {
    const char* what;
    QByteArray name;  // the board's name, Latin-1 as on the wire
    QByteArray cell;  // the name's cell in the CSV file
};

// A spreadsheet runs a cell that starts with "=", "+", "-", "@", a tab or a CR as a formula: such
// names get a "'" before them. Numbers, plain names and the header do not. A cell with a comma, a
// quote, a CR, a LF or a tab is quoted, its characters kept.
inline const NameCell kNameCells[] = {
    {"DDE formula", "=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
    {"sum", "=1+2", "'=1+2"},
    {"plus", "+1+2", "'+1+2"},
    {"minus", "-2+3", "'-2+3"},
    {"at", "@A1+1", "'@A1+1"},
    {"tab, quoted", "\t=1+2", "\"'\t=1+2\""},
    {"carriage return, quoted", "\r=1+2", "\"'\r=1+2\""},
    {"formula with a comma, quoted", "=SUM(1,2)", "\"'=SUM(1,2)\""},
    {"formula with quotes, quoted", "=\"a\"&\"b\"", "\"'=\"\"a\"\"&\"\"b\"\"\""},
    {"lone minus", "-", "'-"},
    {"already neutral", "'=1+2", "'=1+2"},
    {"negative number", "-12", "-12"},
    {"negative decimal", "-12.5", "-12.5"},
    {"signed number", "+7", "+7"},
    {"negative decimal with a comma, quoted", "-3,5", "\"-3,5\""},
    {"plain name", "QLX Demo", "QLX Demo"},
    {"formula sign inside", "Forno =1", "Forno =1"},
    {"leading blank", " =1+2", " =1+2"},
    {"tab inside, quoted", "Forno\tleste", "\"Forno\tleste\""},
    {"carriage return inside, quoted", "Forno\rleste", "\"Forno\rleste\""},
    {"comma and quotes", "Forno, \"leste\"", "\"Forno, \"\"leste\"\"\""},
    {"accented", "Caldeira \xC7", "Caldeira \xC3\x87"},
};

}  // namespace qlx
