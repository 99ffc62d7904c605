#include "app/host_command.h"

#include "engine/platform/message_box.h"

void SendHostCommand(const std::string& command, const std::string& param) {
    std::string text = command;
    if (!param.empty()) {
        text += "\x01\x02";
        text += param;
    }
    engine::messageBox(text, "@cmd@");
}
