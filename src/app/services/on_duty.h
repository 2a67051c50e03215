// Who works in this session and for which work order: asked, kept, handed to what is recorded.
#pragma once

#include <functional>

#include "app_services.h"
#include "operator_question.h"

class QWidget;

namespace qlx::ui {

// The session's operator and work order as `services` keeps them.
OnDuty onDutyOf(const AppServices& services);

// Asks who is on duty over `parent`, the session's answer proposed. An answer is kept for the
// session and told to whoever shows it; `done` hears whether it was given (false: cancelled,
// nothing changed). Holds no AppServicesPtr while the question is open.
void askOnDuty(const AppServicesPtr& services, QWidget* parent, std::function<void(bool)> done);

// As askOnDuty, only when this session has not been asked yet; otherwise `done(true)` at once.
void askOnDutyOnce(const AppServicesPtr& services, QWidget* parent, std::function<void(bool)> done);

}  // namespace qlx::ui
