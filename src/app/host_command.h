// The shared sender of host commands on the "@cmd@" channel.
#pragma once

#include <string>

// Sends one command to the host through the engine's message box with the title
// "@cmd@": the command name alone when param is empty, otherwise the name, the
// two bytes 0x01 0x02, and param. Returns at once; replies, if any, come back
// through the host's entry points.
void SendHostCommand(const std::string& command, const std::string& param);

// True for an application id the host may be handed: 1 to 128 characters of
// a reverse-DNS name (letters, digits, '.', '_', '-'), starting with a letter.
// Showcase documents come from a download; anything else in an id (control
// bytes, the command separator, spaces) is refused before it reaches a host
// command or an analytics label.
bool IsAppId(const std::string& appid);
