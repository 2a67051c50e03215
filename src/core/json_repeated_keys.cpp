// One pass over valid JSON text, its strings decoded the way QJsonDocument decodes them.
#include "json_repeated_keys.h"

#include <QSet>
#include <vector>

namespace qlx {

namespace {

// The value of one hexadecimal digit; valid JSON has only such digits after "\u".
int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return digit - 'A' + 10;
}

// The string starting at the quote at `at`, decoded; `at` ends past its closing quote.
QString decodedString(const QByteArray& json, qsizetype& at) {
    QString text;
    QByteArray run;  // plain UTF-8 bytes since the last escape
    ++at;            // the opening quote
    while (at < json.size() && json.at(at) != '"') {
        if (json.at(at) != '\\') {
            run.append(json.at(at++));
            continue;
        }
        text += QString::fromUtf8(run);
        run.clear();
        const char escaped = at + 1 < json.size() ? json.at(at + 1) : '\\';
        at += 2;
        switch (escaped) {
            case 'b':
                text += QLatin1Char('\b');
                break;
            case 'f':
                text += QLatin1Char('\f');
                break;
            case 'n':
                text += QLatin1Char('\n');
                break;
            case 'r':
                text += QLatin1Char('\r');
                break;
            case 't':
                text += QLatin1Char('\t');
                break;
            case 'u': {
                char16_t unit = 0;
                for (int digit = 0; digit < 4 && at < json.size(); ++digit, ++at) {
                    unit = static_cast<char16_t>((unit << 4) | hexValue(json.at(at)));
                }
                text += QChar(unit);  // a surrogate pair joins up as two units
                break;
            }
            default:  // '"', '\\', '/'
                text += QLatin1Char(escaped);
                break;
        }
    }
    text += QString::fromUtf8(run);
    ++at;  // the closing quote
    return text;
}

struct OpenContainer {
    bool isObject = false;
    bool expectingKey = false;
    QSet<QString> keys;
};

}  // namespace

QList<RepeatedJsonKey> repeatedJsonKeys(const QByteArray& json) {
    QList<RepeatedJsonKey> repeated;
    std::vector<OpenContainer> open;
    qsizetype at = 0;
    while (at < json.size()) {
        const char character = json.at(at);
        switch (character) {
            case '"': {
                const qsizetype start = at;
                const QString text = decodedString(json, at);
                if (!open.empty() && open.back().isObject && open.back().expectingKey) {
                    open.back().expectingKey = false;
                    if (open.back().keys.contains(text)) {
                        repeated.append({text, start});
                    } else {
                        open.back().keys.insert(text);
                    }
                }
                continue;
            }
            case '{':
                open.push_back({true, true, {}});
                break;
            case '[':
                open.push_back({false, false, {}});
                break;
            case '}':
            case ']':
                if (!open.empty()) {
                    open.pop_back();
                }
                break;
            case ',':
                if (!open.empty() && open.back().isObject) {
                    open.back().expectingKey = true;
                }
                break;
            default:  // white space, ':', numbers, true, false, null
                break;
        }
        ++at;
    }
    return repeated;
}

}  // namespace qlx
