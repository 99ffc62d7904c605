#include "engine/platform/message_box.h"

namespace engine {

namespace {
MessageBoxSink& sink() {
    static MessageBoxSink s;
    return s;
}
}  // namespace

void setMessageBoxSink(MessageBoxSink s) {
    sink() = std::move(s);
}

void messageBox(const std::string& message, const std::string& title) {
    // Copy first: a sink may replace itself while it runs.
    MessageBoxSink s = sink();
    if (s) s(message, title);
}

}  // namespace engine
