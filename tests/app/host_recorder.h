// Records every message-box call (host command) made while it is alive.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/message_box.h"

struct HostRecorder {
    // (title, message): the channel tag first, as a host reads it.
    std::vector<std::pair<std::string, std::string>> calls;

    HostRecorder() {
        engine::setMessageBoxSink(
            [this](const std::string& m, const std::string& t) { calls.emplace_back(t, m); });
    }
    ~HostRecorder() { engine::setMessageBoxSink(nullptr); }
    HostRecorder(const HostRecorder&) = delete;
    HostRecorder& operator=(const HostRecorder&) = delete;

    // The calls under one tag, in order.
    std::vector<std::string> On(const std::string& tag) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.first == tag) out.push_back(c.second);
        return out;
    }
};
