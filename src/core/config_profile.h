// Declares the profile file: a board's configuration as one JSON object that `read --json`
// prints and `write --profile` and the desktop tool apply. Pure functions over plain values.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "board_fields.h"
#include "config_save.h"

namespace qlx {

inline constexpr std::string_view kProfileFormat = "qlx4200-profile";
inline constexpr int kProfileVersion = 1;
// More than any profile needs; a larger file is not read into memory.
inline constexpr qint64 kLargestProfileBytes = qint64{1024} * 1024;

// What a profile carries for its reader only; never written to a board.
struct ProfileInformation {
    QString port;
    QString unit;
    double permittedMin = 0;
    double permittedMax = 0;
    IdentityTexts identity;  // as shown: the versions without their padding
    QDateTime readAt;
    QString readBy;  // the program and its version
};

// Where an applied profile came from, as the history of writes names it.
struct ProfileOrigin {
    QString fileName;  // without its folder; empty: no profile
    QString sha256;    // of the file's bytes, in lower-case hexadecimal
};

// The origin of a profile read from `bytes` at `path`.
ProfileOrigin profileOrigin(const QString& path, const QByteArray& bytes);

// A profile that passed every check.
struct ConfigProfile {
    FieldValues values;
    IdentityTexts identity;  // empty texts where the file names none
    ProfileOrigin origin;    // set by whoever read the file
};

// The profile document for a board holding `values`. Reals are written as the shortest decimal
// that goes out as the same single, so the 8 hexadecimal digits survive the round trip.
QJsonObject profileJson(const FieldValues& values, const ProfileInformation& information);

// Every key a profile may hold, configuration keys first.
QStringList profileKeys();

struct ProfileReading {
    std::optional<ConfigProfile> profile;  // nullopt when any problem was found
    QStringList problems;                  // every problem, in Portuguese
};

// Reads a profile strictly: JSON (with line and column when it is not), one object of this format
// and version, known keys only, each of its type, existing sensor and output names agreeing with
// their letters, and values inside the limits of the chosen sensor. Nothing is accepted when
// anything is wrong.
// A key named twice in one object is refused too.
ProfileReading readProfile(const QByteArray& bytes);

// Reads the profile file at `path`: the one reader of profile files for every program, so each
// refuses the same files with the same words and records the same origin. Only a regular file
// (symbolic links followed) of at most kLargestProfileBytes is read, without waiting on a pipe or
// a device, then checked by readProfile. The problems do not name the file; the origin names it,
// with the SHA-256 of all its bytes.
ProfileReading readProfileFile(const QString& path);

// Warnings for a profile read from a board of other hardware or firmware versions than `board`
// (the identity the connected board reported, unpadded or not).
QStringList profileWarnings(const ConfigProfile& profile, const IdentityTexts& board);

// The values applying `profile` aims at on a board holding `board`: the profile's, with the
// board's own name unless `withName`.
FieldValues profileTarget(const ConfigProfile& profile, const FieldValues& board, bool withName);

// What applying `target` to a board holding `held` sends: each field that differs (reals by the
// single they go out as), or every field with `everyField` (a board whose read was implausible).
ConfigSendPlan profilePlan(const FieldValues& target, const FieldValues& held, bool everyField);

// The decimal a real is written as in a profile: the shortest that goes out as the same single.
double profileReal(double value);

}  // namespace qlx
