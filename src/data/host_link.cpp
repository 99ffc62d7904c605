/*
 * Holds the one sender shared by the whole process and calls it directly, so SendToHost returns
 * after the sender has finished.
 */
#include "data/host_link.h"

#include <utility>

namespace {
HostCommandSender& Sender() {
    static HostCommandSender sender;
    return sender;
}
}  // namespace

HostCommandSender SetHostCommandSender(HostCommandSender sender) {
    return std::exchange(Sender(), std::move(sender));
}

bool SendToHost(const std::string& command, const std::string& param) {
    if (!Sender()) return false;
    Sender()(command, param);
    return true;
}
