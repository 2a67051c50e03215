// The maker's contact data, shared by the information and connection-failure pages.
#include "maker_contact.h"

namespace qlx::ui {

const MakerContact& makerContact() {
    static const MakerContact contact{
        QStringLiteral("+55 (11) 4420-4200"),
        QStringLiteral("suporte@korvan.com.br"),
        QStringLiteral("www.korvan.com.br"),
    };
    return contact;
}

}  // namespace qlx::ui
