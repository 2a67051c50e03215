// The maker's contact data, shared by the information and connection-failure pages.
#pragma once

#include <QString>

namespace qlx::ui {

// The maker's contact data, shown on the information page and the connection-failure page.
struct MakerContact {
    QString telephone;
    QString email;
    QString webAddress;
};

const MakerContact& makerContact();

}  // namespace qlx::ui
