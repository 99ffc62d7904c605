// How the data layer's reports reach the host without knowing the app.
#pragma once

#include <functional>
#include <string>

// The sender the data layer reports through: the id table's achievement and
// score reports and the save data's review request. The application installs
// its host-command sender in its start-up tasks (tests install their own and
// put the old one back); without one a report is dropped, as a message-box
// call without a sink is. Main thread only.
using HostCommandSender = std::function<void(const std::string& command, const std::string& param)>;

// Installs sender (an empty one drops every report); returns the one it replaces.
HostCommandSender SetHostCommandSender(HostCommandSender sender);
// Hands (command, param) to the installed sender; false when there is none.
bool SendToHost(const std::string& command, const std::string& param);
