// Writes the frames the simulated board receives to a file, one escaped line each.
#include "frame_log.h"

#include <cerrno>
#include <cstring>

namespace qlx {

std::optional<FrameLog> FrameLog::open(const QString& path, QString& error) {
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
    if (file == nullptr) {
        error = QStringLiteral("cannot write the frame log ") + path + QStringLiteral(": ") +
                QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    return FrameLog(file);
}

void FrameLog::write(const QByteArray& frame) {
    const QByteArray line = lineOf(frame) + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), file_.get());
    std::fflush(file_.get());
}

QByteArray FrameLog::lineOf(const QByteArray& frame) {
    QByteArray line;
    line.reserve(frame.size());
    for (const char byte : frame) {
        // The cast matters where char is signed: the byte 0xE9 would be negative there and would
        // not come out as the two digits e9.
        const auto code = static_cast<unsigned char>(byte);
        // A doubled backslash keeps the two cases apart: the four characters \x0a in a frame are
        // written \\x0a, a real newline \x0a.
        if (byte == '\\') {
            line.append("\\\\");
        } else if (code >= 0x20 && code < 0x7F) {
            line.append(byte);
        } else {
            // Padding keeps each escape two digits wide, so a NUL gives \x00 and not \x0.
            line.append("\\x").append(QByteArray::number(code, 16).rightJustified(2, '0'));
        }
    }
    return line;
}

}  // namespace qlx
