// The large band over the window that bench mode speaks through.
#include "bench_band.h"

#include <QHBoxLayout>
#include <QLabel>

#include "display_text.h"

namespace qlx::ui {

namespace {

constexpr int kResultPixelSize = 26;
constexpr int kCountPixelSize = 16;

// Dark enough under white text to read from a step away.
QString background(BenchBand::Shade shade) {
    switch (shade) {
        case BenchBand::Shade::verified:
            return QStringLiteral("#2E7D32");
        case BenchBand::Shade::failed:
            return QStringLiteral("#C62828");
        case BenchBand::Shade::waiting:
            break;
    }
    return QStringLiteral("#455A64");
}

QLabel* bandLabel(int pixelSize, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);  // a serial number or a name from the board
    return label;
}

}  // namespace

BenchBand::BenchBand(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("benchBand"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    result_ = bandLabel(kResultPixelSize, QStringLiteral("benchResult"), this);
    count_ = bandLabel(kCountPixelSize, QStringLiteral("benchCount"), this);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(result_, 1);
    layout->addWidget(count_);
    showResult(QString(), Shade::waiting, 0, 0);
}

void BenchBand::showResult(const QString& text, Shade shade, int done, int verified) {
    shade_ = shade;
    result_->setText(displayText(text, LineBreaks::kept));
    count_->setText(QStringLiteral("Placas: %1\nverificadas: %2").arg(done).arg(verified));
    setStyleSheet(QStringLiteral("#benchBand { background: %1; } QLabel { color: white; }")
                      .arg(background(shade)));
}

QString BenchBand::resultText() const { return result_->text(); }

}  // namespace qlx::ui
