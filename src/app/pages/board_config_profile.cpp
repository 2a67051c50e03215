// The configuration tab's profile buttons: a board's values saved as a profile file, a profile
// opened into the edited values, and bench mode asked for with the opened profile.
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "board_config_page.h"
#include "checked_save.h"
#include "device_config_state.h"
#include "display_text.h"
#include "editing_rules.h"
#include "global_variables.h"
#include "plain_tool_tip.h"
#include "qlx_version.h"
#include "serial_link.h"
#include "shared_styles.h"
#include "shown_values.h"
#include "value_codecs.h"

namespace qlx::ui {

namespace {

// Moves configuration values between profile files, the page's edited values and the board's save
// path. An opened file is kept in `openedProfile_`, pushed into the edited values in
// `deviceState()`, and then shown by `showEditedValues`, which redraws the fields from that state.
// Saving a profile goes the other way, from the board's configuration to a JSON file.
// `applyAndSave` takes a profile handed to it, plans what differs and enters the ordinary save
// through `onSavePressed`. `buildProfileRow` has to run before the rest, because the others write
// to the widgets it creates.
constexpr int kProfileTextPixelSize = 12;
// The row's layout keeps 2 pixels free at the bottom, so 36 leaves 34, or 17 for each of two lines
// of 12 pixel text.
constexpr int kProfileRowHeight = 36;  // two lines of its text

// The bench mode button's tooltip while no accepted profile is open.
QString benchNeedsProfileTip() {
    return QStringLiteral(
        "Abra um perfil aceito para aplicá-lo e conferi-lo em cada placa "
        "conectada");
}

// `parent` owns the button and deletes it, so callers keep only a plain pointer.
QPushButton* profileButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(kProfileTextPixelSize);
    button->setFont(font);
    return button;
}

// What the profile of the board's values says about where and when it was read.
ProfileInformation boardInformation(const QString& port) {
    // The name and version are joined as adjacent literals at compile time, so `QLX_VERSION` has
    // to be a string literal itself.
    return state::boardProfileInformation(deviceState(), port,
                                          QStringLiteral("qlx4200-toolkit " QLX_VERSION));
}

}  // namespace

// Returns an area with the fixed-height row on top and the refusal text below it. The last save's
// verdict and the read-again button are created here too, hidden, since they share this row.
QWidget* MenuParteIndicacao::buildProfileRow() {
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("profileArea"));
    auto* row = new QWidget(area);
    row->setObjectName(QStringLiteral("profileRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 2);
    openProfileButton_ =
        profileButton(QStringLiteral("Abrir perfil…"), QStringLiteral("openProfileButton"), row);
    saveProfileButton_ =
        profileButton(QStringLiteral("Salvar perfil…"), QStringLiteral("saveProfileButton"), row);
    useProfileName_ = new QCheckBox(QStringLiteral("Usar o nome do perfil"), row);
    useProfileName_->setObjectName(QStringLiteral("useProfileName"));
    benchButton_ =
        profileButton(QStringLiteral("Modo bancada"), QStringLiteral("benchModeButton"), row);
    // Stays disabled until `openProfile` accepts a file; a later refused file disables it again.
    benchButton_->setEnabled(false);
    benchButton_->setToolTip(benchNeedsProfileTip());
    // The row keeps its height whatever it says, so the rows above never move; a longer text
    // is whole in its tooltip. A refusal is a row of its own under it, as many lines as its
    // reasons need, never over a button.
    row->setFixedHeight(kProfileRowHeight);
    profileText_ = sizedLabel(QString(), kProfileTextPixelSize, row);
    profileText_->setObjectName(QStringLiteral("profileText"));
    profileText_->setWordWrap(true);
    profileRefusal_ = sizedLabel(QString(), kProfileTextPixelSize, area);
    profileRefusal_->setObjectName(QStringLiteral("profileRefusal"));
    profileRefusal_->setWordWrap(true);
    profileRefusal_->setStyleSheet(mainTextStyleSheet(defaultEnabledBorder(false)));
    profileRefusal_->hide();
    verification_ = sizedLabel(QString(), kProfileTextPixelSize, row);
    verification_->setObjectName(QStringLiteral("verification"));
    verification_->setWordWrap(true);
    verification_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    verification_->hide();
    readAgainButton_ = profileButton(QStringLiteral("Ler a placa novamente"),
                                     QStringLiteral("readBoardAgainButton"), row);
    readAgainButton_->setToolTip(
        QStringLiteral("Lê a configuração da placa e a compara com a página"));
    readAgainButton_->hide();
    connect(readAgainButton_, &QPushButton::clicked, this, &MenuParteIndicacao::readBoardAgain);
    layout->addWidget(openProfileButton_);
    layout->addWidget(saveProfileButton_);
    layout->addWidget(useProfileName_);
    layout->addWidget(benchButton_);
    // The profile text and the verdict have the same stretch, so they split the free width when
    // both show; while the verdict is hidden, the profile text gets all of it.
    layout->addWidget(profileText_, 1);
    layout->addWidget(verification_, 1);
    layout->addWidget(readAgainButton_);

    // `profilePaths_` is looked up at each click, so a chooser set after the page was built is
    // still used. Its flag is false to open and true to save, and an empty path means no file was
    // chosen, which leaves everything as it was.
    connect(openProfileButton_, &QPushButton::clicked, this, [this] {
        profilePaths_(this, false, [this](const QString& path) {
            if (!path.isEmpty()) {
                openProfile(path);
            }
        });
    });
    connect(saveProfileButton_, &QPushButton::clicked, this, [this] {
        profilePaths_(this, true, [this](const QString& path) {
            if (!path.isEmpty()) {
                saveProfile(path);
            }
        });
    });
    // The box decides whether the profile's name is taken, so a change applies the opened profile
    // again. Before any profile is open it only sets the choice for the next one.
    connect(useProfileName_, &QCheckBox::toggled, this, [this](bool) {
        if (openedProfile_) {
            fillFromProfile();
        }
    });
    connect(benchButton_, &QPushButton::clicked, this, [this] {
        if (openedProfile_) {
            emit benchModeRequested(*openedProfile_, useProfileName_->isChecked());
        }
    });
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    areaLayout->addWidget(row);
    auto* textRow = new QHBoxLayout;
    textRow->setContentsMargins(8, 0, 8, 2);
    textRow->addWidget(profileRefusal_);
    areaLayout->addLayout(textRow);
    return area;
}

// Uses one of the two labels and empties the other, so an old refusal never stands beside a newer
// message. With `trouble` set and an empty text, the refusal row is hidden as well.
void MenuParteIndicacao::showProfileText(const QString& text, bool trouble) {
    // A file's name, or why a profile was refused.
    QLabel* shown = trouble ? profileRefusal_ : profileText_;
    QLabel* cleared = trouble ? profileText_ : profileRefusal_;
    shown->setText(displayText(text));
    shown->setToolTip(plainToolTip(text));
    cleared->clear();
    cleared->setToolTip(QString());
    profileRefusal_->setVisible(trouble && !text.isEmpty());
}

// The result message replaces the text about the opened profile, but `openedProfile_` stays as it
// is, so bench mode still uses the profile opened before.
void MenuParteIndicacao::saveProfile(const QString& path) {
    const QJsonObject json = profileJson(state::boardConfiguration(deviceState()),
                                         boardInformation(link_.portNameStr()));
    const std::optional<SaveFailure> failure =
        saveWholeFile(path, QJsonDocument(json).toJson(QJsonDocument::Indented));
    if (failure) {
        showProfileText(QStringLiteral("Perfil não salvo: ") + failure->reason(), true);
        return;
    }
    showProfileText(QStringLiteral("Perfil salvo em ") + path, false);
}

void MenuParteIndicacao::openProfile(const QString& path) {
    const ProfileReading reading = readProfileFile(path);
    const QStringList& problems = reading.problems;
    if (reading.profile) {
        openedProfile_ = reading.profile;
        openedProfileName_ = openedProfile_->origin.fileName;
    }
    if (!problems.isEmpty()) {
        // Both values go into one `arg` call, which replaces the markers in a single pass: a file
        // named "a%2.json" keeps its "%2" instead of having the reasons put there.
        showProfileText(QStringLiteral("Perfil %1 recusado, nada foi carregado: %2")
                            .arg(QFileInfo(path).fileName(), problems.join(QStringLiteral("; "))),
                        true);
        // The profile opened before is not the one the user just chose: bench mode would
        // apply it without a word.
        benchButton_->setEnabled(false);
        benchButton_->setToolTip(benchNeedsProfileTip());
        return;
    }
    benchButton_->setEnabled(true);
    benchButton_->setToolTip(
        plainToolTip(QStringLiteral("Aplica e confere o perfil %1 em cada placa conectada")
                         .arg(openedProfile_->origin.fileName)));
    // Relies on a reading without problems having brought a profile, since `fillFromProfile`
    // dereferences `openedProfile_` unchecked.
    fillFromProfile();
}

// Runs after a file is accepted and on each toggle of the name box; `openedProfile_` must be set.
void MenuParteIndicacao::fillFromProfile() {
    const QList<BoardField> refused =
        state::editProfileValues(*openedProfile_, useProfileName_->isChecked());
    showEditedValues();
    QStringList notes;
    for (const QString& warning :
         profileWarnings(*openedProfile_, state::boardIdentity(deviceState()))) {
        notes.append(QStringLiteral("aviso: ") + warning);
    }
    for (const BoardField field : refused) {
        notes.append(fieldLabel(field) + QStringLiteral(" não aceito para esta placa"));
    }
    // Warnings alone stay in the row's ordinary text. A single refused field sends the whole
    // message, warnings included, to the refusal row.
    showProfileText(
        QStringLiteral("Perfil ") + openedProfileName_ +
            (notes.isEmpty() ? QString() : QStringLiteral(": ") + notes.join(QStringLiteral("; "))),
        !refused.isEmpty());
    savedProfile_ = openedProfile_->origin;
}

// The first check returns before anything is touched. The later false returns come after the
// edited values were changed and redrawn, so the page then shows the profile's attempt although no
// save began.
bool MenuParteIndicacao::applyAndSave(const ConfigProfile& profile, bool withName) {
    if (deviceState().registroEmAndamento.value() || envioEmAndamento_) {
        return false;
    }
    const QList<BoardField> refused = state::editProfileValues(profile, withName);
    showEditedValues();
    if (!refused.isEmpty()) {
        QStringList labels;
        for (const BoardField field : refused) {
            labels.append(fieldLabel(field));
        }
        showProfileText(
            QStringLiteral("Não aceito para esta placa: ") + labels.join(QStringLiteral(", ")),
            true);
        return false;
    }
    // The edits that differ from the board's values as the page shows them, and each real that
    // differs from the board's own digits though it looks the same rounded: a restore writes
    // back exactly what was found.
    const FieldValues held = state::heldBoardConfiguration(deviceState());
    const ConfigSendPlan exact = profilePlan(profileTarget(profile, held, withName), held, false);
    // The edits' own plan wins, and the exact comparison fills only the fields it left out. If the
    // edits plan the name alone and `exact` has name and offset, the name comes from the edits and
    // the offset from `exact`.
    ConfigSendPlan plan = state::planConfigSave();
    for (const BoardField field : kAllBoardFields) {
        if (!plan.of(field)) {
            plan.of(field) = exact.of(field);
        }
    }
    if (plan.empty()) {
        return false;  // nothing differs
    }
    savedProfile_ = profile.origin;
    // Has to be set before `onSavePressed`, because the save started there takes this plan in
    // place of the edits' own.
    profilePlan_ = std::move(plan);
    onSavePressed();
    return true;
}

void MenuParteIndicacao::showEditedValues() {
    const DeviceState& state = deviceState();
    offsetField_->setText(shortestRealText(state.offsetEditado));
    setRangeTexts();
    nameField_->setText(state.nomeAmigavelEditado);
    samplingTimeField_->setText(QString::number(state.tempoDeAmostragemEditado));
    // Marks from the last save belong to the values just replaced, so they are emptied before
    // `showSaveTroubles` draws them. `rebuild` comes last, when texts and marks are already final.
    saveTroubles_.fill(QString());
    unverified_.fill(false);
    showSaveTroubles();
    forgetSaveVerdict();
    rebuild();
}

}  // namespace qlx::ui
