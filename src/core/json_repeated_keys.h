// Declares the keys a JSON text names twice in one object, which QJsonDocument would silently
// read as the last of them: a reader of the file may well see the first.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qlx {

struct RepeatedJsonKey {
    QString key;
    qsizetype offset = 0;  // the byte where its second (or later) appearance starts
};

// Every later appearance of a key already named in the same object, at every depth, in the
// order of the text. `json` must be valid JSON (QJsonDocument::fromJson read it).
QList<RepeatedJsonKey> repeatedJsonKeys(const QByteArray& json);

}  // namespace qlx
