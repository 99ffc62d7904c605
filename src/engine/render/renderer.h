// The drawing back end the director hands every frame to.
#pragma once

#include "engine/core/geometry.h"

namespace engine {

class RenderCommand;

// A Renderer receives one frame at a time: Director::drawScene calls
// beginFrame, visits the running scene (nodes queue or issue their drawing in
// Node::draw) and then endFrame, unless the renderer takes no frames. Backends (window, offscreen
// surface, null) derive from it. Drawing must never change scene state.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
    // False for a renderer that would only throw a frame's commands away (no
    // device, or pictures made only on request): the Director then neither
    // visits the scene nor calls beginFrame and endFrame. Draw code never
    // changes scene state, so nothing else is missed.
    virtual bool takesFrames() const { return true; }

    // Queues a command for this frame; the caller keeps it alive until the
    // frame ends. Default: dropped (a renderer that draws nothing).
    virtual void addCommand(RenderCommand* command) { (void)command; }

    // A filled axis-aligned rectangle `rect` in the space of `transform`
    // (node space to design space). Default: draws nothing.
    virtual void drawSolidRect(const AffineTransform& transform, const Rect& rect,
                               const Color4B& color) {
        (void)transform;
        (void)rect;
        (void)color;
    }
};

}  // namespace engine
