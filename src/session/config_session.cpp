// Joins the configuration transfer's wire and state halves for a synchronous caller.
#include "config_session.h"

#include "config_read_back.h"
#include "config_transfer.h"
#include "device_config_state.h"

namespace qlx {

bool receiveConfigFromDevice(SerialManagement& link) {
    // Runs from the inside out: the replies are read over the link, then decoded, and only then
    // does the device state change.
    return state::applyConfigRead(decodeConfigRead(wire::readConfigReplies(link)));
}

void sendConfigToDevice(SerialManagement& link) {
    // One plan serves both halves, so the acknowledgements are applied against the very commands
    // that were sent.
    const ConfigSendPlan plan = state::planConfigSave();
    state::applyConfigAcks(plan, wire::sendConfigPlan(link, plan));
}

ConfigSaveOutcome saveConfigWithReadBack(SerialManagement& link,
                                         const std::function<bool()>& stopRequested) {
    const ConfigSendPlan plan = state::planConfigSave();
    return state::applyConfigSave(plan, wire::saveConfigPlan(link, plan, stopRequested));
}

ConfigWriteOutcome writeConfigAndVerify(SerialManagement& link, const ConfigSendPlan& plan,
                                        const std::function<bool()>& stopRequested) {
    // The plan comes from the caller here, not from planConfigSave(), and the same one has to
    // reach both calls.
    return state::applyConfigWrite(plan, wire::writeAndVerifyPlan(link, plan, stopRequested));
}

}  // namespace qlx
