// The backend that draws nothing.
#pragma once

#include <memory>

#include "engine/platform/backend.h"

namespace engine {

class SdlRenderer;

// NullBackend runs frames with no pixels at all (the fastest way to step the
// game): commands are queued and custom ones run, but nothing is rasterized,
// and screenshots are not offered (Director::screenshot then succeeds without
// writing).
class NullBackend : public Backend {
public:
    explicit NullBackend(const Size& frameSize = Size(800, 1280));
    ~NullBackend() override;
    bool open() override;
    void close() override;

private:
    std::unique_ptr<SdlRenderer> owned_;
    Size size_;
};

}  // namespace engine
