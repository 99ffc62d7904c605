// The drawing back end the director hands every frame to.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/render/draw_primitives.h"
#include "engine/render/render_command.h"
#include "engine/render/render_queue.h"

namespace engine {

// A Renderer receives one frame at a time: Director::drawScene calls
// beginFrame, visits the running scene (nodes queue their drawing with
// addCommand in Node::draw) and then endFrame. Every renderer runs the queue
// the same way (runQueue): in ascending global z-order and, among equal z, in
// the order the commands were added (RenderQueue); quads go to drawQuads and custom
// commands run their function with this renderer active, so primitive
// drawing (drawSolidPoly) lands at the command's place in the order. The SDL
// renderer and the GLES2 renderer differ only in how they put pixels down.
// Drawing must never change scene state. Main thread only.
class Renderer {
public:
    virtual ~Renderer();

    // Starts a frame: the queue of the previous one is dropped.
    virtual void beginFrame();
    virtual void endFrame() = 0;
    // False for a renderer that would only throw a frame's commands away (no
    // device, or pictures made only on request): the Director then neither
    // visits the scene nor calls beginFrame and endFrame. Draw code never
    // changes scene state, so nothing else is missed.
    virtual bool takesFrames() const { return true; }

    // Queues a command for this frame; the caller keeps it alive until the
    // frame ends.
    virtual void addCommand(RenderCommand* command);

    // A filled axis-aligned rectangle `rect` in the space of `transform`
    // (node space to design space), queued as a custom command of z 0.
    virtual void drawSolidRect(const AffineTransform& transform, const Rect& rect,
                               const Color4B& color);

    size_t getQueuedCommandCount() const { return queue_.size(); }

    // The renderer running a custom command right now, or null.
    static Renderer* active();
    // Fills a convex polygon given in design space; only draws while the
    // queue is run with drawing on.
    virtual void fillPolygon(const Vec2* designPoints, unsigned count, const Color4F& color) {
        (void)designPoints;
        (void)count;
        (void)color;
    }

protected:
    Renderer() = default;

    // Runs the queue in order. With draw false only custom commands run (and
    // primitives inside them draw nothing), so per-frame drawing code is
    // exercised where no pixels are made.
    void runQueue(bool draw);
    bool isDrawing() const { return drawing_; }
    // Design space (y up) to the pixels of a target of w x h (y down). The
    // design is the first non-empty of `design`, the director's size and the
    // target's own size, so a frame drawn before a design is set still fills it.
    static AffineTransform designToPixels(Size design, int w, int h);
    // One quad command, in its place in the order (draw runs only).
    virtual void drawQuads(const QuadCommand& command) { (void)command; }

private:
    // A drawSolidRect's command with what it draws; the command's function
    // reads them, so a frame only rewrites the fields.
    struct SolidRect {
        CustomCommand command;
        AffineTransform transform;
        Rect rect;
        Color4F color;
    };

    RenderQueue queue_;
    // Commands the renderer made itself (drawSolidRect), reused frame after
    // frame; a deque, so the ones queued keep their place as it grows.
    std::deque<SolidRect> owned_;
    size_t ownedUsed_ = 0;
    bool drawing_ = false;
};

}  // namespace engine
