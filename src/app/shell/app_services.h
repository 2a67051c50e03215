// What the pages share: the serial link, the waits, the dialogs and the recording guard.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "serial_link.h"
#include "serial_management.h"

class QWidget;

namespace qlx::ui {

class RecordingGuard;

// Every wait of the shell, so tests can shorten them.
struct Timings {
    int firstConnectionWaitMs = 500;  // before the start-up attempt opens the port
    int buttonWaitMs = 250;           // after a connection page's button was pressed
    int tickPeriodMs = 1000;          // the polling timer's period
};

// Asks where to save a record and calls `onChosen` once: with the path, or with an empty text
// when the question was cancelled. It must not block: the window stays usable while it is open.
using SavePathChooser =
    std::function<void(QWidget* parent, std::function<void(const QString&)> onChosen)>;

// A question or notice for the user, answered with one of its buttons.
struct Question {
    QString title;
    QString text;
    QStringList buttons;
    int defaultButton = 0;
    int escapeButton = -1;  // what Esc and the box's own close stand for; -1: the last button
    bool warning = false;
    bool locksWindow = false;
};

// Puts `question` to the user without blocking and calls `answered` once with the index of the
// chosen button.
using QuestionAsker = std::function<void(QWidget* parent, const Question& question,
                                         std::function<void(int button)> answered)>;

// A question about several things at once, each a row of a table, answered with one button.
struct ListQuestion {
    QString title;
    QString text;
    QStringList columns;
    QList<QStringList> rows;
    QStringList buttons;
    int defaultButton = 0;
    int escapeButton = -1;  // what Esc and the box's own close stand for; -1: the last button
};

// Puts `question` to the user in a box that locks the window and calls `answered` once with
// the index of the chosen button.
using ListQuestionAsker = std::function<void(QWidget* parent, const ListQuestion& question,
                                             std::function<void(int button)> answered)>;

// Asks for a folder and calls `onChosen` once: with its path, or with an empty text when the
// question was cancelled. It must not block.
using FolderChooser =
    std::function<void(QWidget* parent, std::function<void(const QString&)> onChosen)>;

// Builds a page on demand (a fresh home page after a reconnection).
using PageFactory = std::function<QWidget*()>;

// How the application was started.
struct AppConfig {
    std::shared_ptr<SerialPortBackend> backend;
    int replyTimeoutMs = kDefaultReplyTimeoutMs;
    Timings timings;
    SavePathChooser choosePath;        // empty: the save-file dialog
    std::function<void()> beforeTick;  // runs at the start of every polling tick (demo clock)
    QuestionAsker ask;                 // empty: message boxes
    ListQuestionAsker askList;         // empty: a box with a table
    FolderChooser chooseFolder;        // empty: the folder dialog
    QString journalFolder;             // where recording journals go; empty: app data folder
    // The recordings' keeper for this window; made from the fields above when empty.
    std::shared_ptr<RecordingGuard> recordingGuard;
};

// What every page shares: the one link and the start-up settings. Closures handed to the link
// hold no AppServicesPtr, or a page that is gone could keep the link alive.
struct AppServices {
    std::unique_ptr<SerialLink> link;  // owns the SerialManagement and its thread
    Timings timings;
    SavePathChooser choosePath;
    std::function<void()> beforeTick;
    std::shared_ptr<RecordingGuard> recordingGuard;
    // The port the latest connection attempt tried (closing a port forgets its name).
    QString lastAttemptedPort;
};

using AppServicesPtr = std::shared_ptr<AppServices>;

// Makes the one link (and with it the one SerialManagement) for `config`.
AppServicesPtr makeAppServices(const AppConfig& config);

// The recordings' keeper that `config` names, or a new one made from its fields.
std::shared_ptr<RecordingGuard> recordingGuardFor(const AppConfig& config);

// Stops `link` as soon as `window` is closed, so nothing more is written to the board while the
// program ends.
void stopLinkWhenClosed(SerialLink& link, QWidget* window);

}  // namespace qlx::ui
