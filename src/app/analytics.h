// Page views and events reported to the host's analytics service.
#pragma once

#include <string>

namespace Analytics {

// Sends name under "@analytics_page@".
void Page(const char* name);
// Sends category + "," + action + "," + label under "@analytics_event@".
void Event(const char* category, const char* action, const std::string& label);
// The same with the action written in decimal.
void Event(const char* category, int action, const std::string& label);

}  // namespace Analytics
