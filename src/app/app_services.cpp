#include "app_services.h"

#include "save_record.h"

namespace qlx::ui {

AppServicesPtr makeAppServices(const AppConfig& config) {
    auto services = std::make_shared<AppServices>();
    services->serialManagement =
        std::make_shared<SerialManagement>(config.backend, config.replyTimeoutMs);
    services->timings = config.timings;
    services->choosePath =
        config.choosePath ? config.choosePath : SavePathChooser(fileDialogPathChooser);
    services->beforeTick = config.beforeTick;
    return services;
}

}  // namespace qlx::ui
