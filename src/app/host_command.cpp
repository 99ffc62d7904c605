/*
 * Joins a command and its parameter into one message-box text, and checks application ids against
 * plain ASCII rules.
 */
#include "app/host_command.h"

#include <cctype>

#include "engine/platform/message_box.h"

void SendHostCommand(const std::string& command, const std::string& param) {
    std::string text = command;
    if (!param.empty()) {
        text += "\x01\x02";
        text += param;
    }
    engine::messageBox(text, "@cmd@");
}

bool IsAppId(const std::string& appid) {
    if (appid.empty() || appid.size() > 128 || !std::isalpha(static_cast<unsigned char>(appid[0])))
        return false;
    for (char c : appid) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The 0x80 test comes first because isalnum may accept high bytes in some locales.
        if (u >= 0x80 || !(std::isalnum(u) || c == '.' || c == '_' || c == '-')) return false;
    }
    return true;
}
