// The shared sender of host commands on the "@cmd@" channel.
#pragma once

#include <string>

// Sends one command to the host through the engine's message box with the title
// "@cmd@": the command name alone when param is empty, otherwise the name, the
// two bytes 0x01 0x02, and param. Returns at once; replies, if any, come back
// through the host's entry points.
void SendHostCommand(const std::string& command, const std::string& param);
