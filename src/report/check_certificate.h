// Declares the certificate of a measurement check: one A4 page with the check as found and, after
// a correction, as left, for the technician to sign and hand over.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "measurement_check.h"

namespace qlx::report {

// The checks one certificate shows; at least one of them.
struct CheckCertificate {
    std::optional<MeasurementCheck> asFound;
    std::optional<MeasurementCheck> asLeft;
};

// The page as PDF, A4 (needs a QGuiApplication); empty when the certificate holds no check.
QByteArray checkCertificatePdf(const CheckCertificate& certificate);

// Draws the certificate and makes it the whole content of `path` through the checked save.
// Empty when written; otherwise the problem, in Portuguese.
QString writeCheckCertificate(const CheckCertificate& certificate, const QString& path);

}  // namespace qlx::report
