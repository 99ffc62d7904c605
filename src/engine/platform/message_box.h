// The engine's message-box call: the one way the application talks to its host.
#pragma once

#include <functional>
#include <string>

namespace engine {

// A host (the desktop program, or a test) installs one sink that receives every
// message-box call as (message, title). The call returns at once; there is no
// dialog and no reply on this path. Without a sink the call is dropped.
// Main thread only.
using MessageBoxSink = std::function<void(const std::string& message, const std::string& title)>;

void setMessageBoxSink(MessageBoxSink sink);
void messageBox(const std::string& message, const std::string& title);

}  // namespace engine
