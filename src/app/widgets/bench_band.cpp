// The large band over the window that bench mode speaks through.
#include "bench_band.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "counted_text.h"
#include "display_text.h"
#include "plain_tool_tip.h"

namespace qlx::ui {

namespace {

// Builds the band's widgets once, in the constructor, and afterwards changes only their texts,
// tooltips, enabled state and colours. The result and profile texts pass through displayText() on
// their way to the labels, and the shade becomes a style sheet that showResult() sets anew each
// time. The band decides nothing about the bench: presses leave as signals, and counts, profile
// and folder are handed in by the caller.
constexpr int kResultPixelSize = 26;
constexpr int kCountPixelSize = 16;
constexpr int kProfilePixelSize = 14;
// A full SHA-256 has 64 hex digits.
constexpr qsizetype kShownShaDigits = 12;

// Dark enough under white text to read from a step away.
QString background(BenchBand::Shade shade) {
    switch (shade) {
        case BenchBand::Shade::verified:
            return QStringLiteral("#2E7D32");
        case BenchBand::Shade::failed:
            return QStringLiteral("#C62828");
        case BenchBand::Shade::waiting:
            // Waiting shares the return after the switch, so a value outside the enum would get
            // the same grey.
            break;
    }
    return QStringLiteral("#455A64");
}

// Gives the look the three labels start from, bold and wrapped; the constructor then takes the
// bold off the profile and the wrapping off the count.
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

QString benchCountText(const BenchCounts& counts) {
    return QStringLiteral("%1 (%2)\n%3")
        .arg(counted(counts.boards, QStringLiteral("placa"), QStringLiteral("placas")),
             counted(counts.connections, QStringLiteral("conexão"), QStringLiteral("conexões")),
             counted(counts.verified, QStringLiteral("verificada"), QStringLiteral("verificadas")));
}

// An empty name reads "sem arquivo", and an empty hash drops the whole SHA-256 part: both empty
// give "Perfil sem arquivo".
QString benchProfileText(const QString& fileName, const QString& sha256) {
    const QString name = fileName.isEmpty() ? QStringLiteral("sem arquivo") : fileName;
    if (sha256.isEmpty()) {
        return QStringLiteral("Perfil ") + name;
    }
    // The ellipsis appears only when digits were cut: 64 digits show as 12 and "…", while 12 or
    // fewer are shown whole.
    const QString start = sha256.left(kShownShaDigits) +
                          (sha256.size() > kShownShaDigits ? QStringLiteral("…") : QString());
    // Both values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a file named "a%2.json" would have the hash put inside its name.
    return QStringLiteral("Perfil %1 · SHA-256 %2").arg(name, start);
}

BenchBand::BenchBand(QWidget* parent) : QWidget(parent) {
    // The style sheet in showResult() selects the band by this name, so the two must change
    // together.
    setObjectName(QStringLiteral("benchBand"));
    // A QWidget subclass does not paint a style sheet's background by itself; without this
    // attribute the shade would not show.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    result_ = bandLabel(kResultPixelSize, QStringLiteral("benchResult"), this);
    profile_ = bandLabel(kProfilePixelSize, QStringLiteral("benchProfile"), this);
    QFont profileFont = profile_->font();
    profileFont.setBold(false);
    profile_->setFont(profileFont);
    texts->addWidget(result_);
    texts->addWidget(profile_);
    count_ = bandLabel(kCountPixelSize, QStringLiteral("benchCount"), this);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Unwrapped, the count keeps to its own two lines.
    count_->setWordWrap(false);
    leave_ = new QPushButton(QStringLiteral("Sair do modo bancada"), this);
    leave_->setObjectName(QStringLiteral("leaveBenchButton"));
    leave_->setCursor(Qt::PointingHandCursor);
    leave_->setToolTip(QStringLiteral("Volta ao uso normal; nada mais é gravado sozinho"));
    connect(leave_, &QPushButton::clicked, this, &BenchBand::leaveRequested);
    reportFolder_ = new QPushButton(QStringLiteral("Salvar relatório de cada placa em…"), this);
    reportFolder_->setObjectName(QStringLiteral("reportFolderButton"));
    reportFolder_->setCursor(Qt::PointingHandCursor);
    connect(reportFolder_, &QPushButton::clicked, this, &BenchBand::reportFolderRequested);
    auto* summary = new QPushButton(QStringLiteral("Resumo do turno…"), this);
    summary->setObjectName(QStringLiteral("shiftSummaryButton"));
    summary->setCursor(Qt::PointingHandCursor);
    summary->setToolTip(QStringLiteral("Grava o resumo das placas desta sessão (PDF e CSV)"));
    connect(summary, &QPushButton::clicked, this, &BenchBand::summaryRequested);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(reportFolder_);
    buttons->addWidget(summary);
    buttons->addWidget(leave_);
    // The stretch of 1 gives spare width to the texts; count and buttons keep the width they need.
    layout->addLayout(texts, 1);
    layout->addWidget(count_);
    layout->addLayout(buttons);
    // These two calls set the starting state and come last because they use the button and labels
    // made above. The second also sets the first style sheet, with all counts at zero; the profile
    // label stays empty until showProfile().
    showReportFolder(QString());
    showResult(QString(), Shade::waiting, {});
}

void BenchBand::showResult(const QString& text, Shade shade, const BenchCounts& counts) {
    shade_ = shade;
    result_->setText(displayText(text, LineBreaks::kept));
    count_->setText(benchCountText(counts));
    // The button keeps the style's own look, so it reads as a button on every shade.
    setStyleSheet(
        QStringLiteral("#benchBand { background: %1; } #benchBand QLabel { color: white; }")
            .arg(background(shade)));
}

// Read back from the label, so this is the text as displayText() returned it, not the argument as
// passed.
QString BenchBand::resultText() const { return result_->text(); }

void BenchBand::showProfile(const QString& fileName, const QString& sha256) {
    profile_->setText(displayText(benchProfileText(fileName, sha256)));
}

void BenchBand::setLeaveEnabled(bool enabled) { leave_->setEnabled(enabled); }

void BenchBand::showReportFolder(const QString& folder) {
    reportFolder_->setToolTip(plainToolTip(
        folder.isEmpty()
            ? QStringLiteral("Escolhe uma pasta onde o relatório de cada placa é gravado, sem "
                             "perguntar")
            : QStringLiteral("Relatórios em ") + folder));
}

}  // namespace qlx::ui
