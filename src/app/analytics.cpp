/*
 * Reports go out through engine::messageBox, with the text as payload and an "@...@" title telling
 * the kinds apart; null names become empty text.
 */
#include "app/analytics.h"

#include "engine/platform/message_box.h"

namespace Analytics {

void Page(const char* name) {
    engine::messageBox(name ? name : "", "@analytics_page@");
}

void Event(const char* category, const char* action, const std::string& label) {
    std::string text = category ? category : "";
    text += ',';
    text += action ? action : "";
    text += ',';
    text += label;
    engine::messageBox(text, "@analytics_event@");
}

void Event(const char* category, int action, const std::string& label) {
    // The temporary string lives until the forwarded call returns, so its pointer stays valid.
    Event(category, std::to_string(action).c_str(), label);
}

}  // namespace Analytics
