// The renderer every backend uses: a command queue run onto an SDL renderer.
#pragma once

#include <deque>
#include <vector>

#include "engine/render/draw_primitives.h"
#include "engine/render/render_command.h"
#include "engine/render/render_queue.h"
#include "engine/render/renderer.h"

struct SDL_Renderer;

namespace engine {

// SdlRenderer queues the frame's commands and, when asked to rasterize, runs
// them in global-z then visit order onto an SDL renderer (a window's or a
// software surface's), mapping design space onto the whole output with the
// exact-fit stretch (y turned downwards). Sprites that stay axis-aligned take
// SDL's plain copy; colour and alpha modulation are set only when a command is
// not white and opaque, as modulation is far slower on the software renderer.
//
// A renderer that does not rasterize each frame (the null backend, and the
// offscreen one between screenshots) takes no frames: the Director does not
// visit the scene for it, and a screenshot visits and rasterizes on its own.
// Main thread only.
class SdlRenderer : public Renderer {
public:
    // device may be null (nothing is ever drawn). Not owned.
    explicit SdlRenderer(SDL_Renderer* device);
    ~SdlRenderer() override;

    void beginFrame() override;
    void endFrame() override;
    bool takesFrames() const override { return device_ && rasterizeEachFrame_; }
    void addCommand(RenderCommand* command) override;
    void drawSolidRect(const AffineTransform& transform, const Rect& rect,
                       const Color4B& color) override;

    // When true (the window), endFrame rasterizes and presents every frame.
    void setRasterizeEachFrame(bool each) { rasterizeEachFrame_ = each; }
    // Runs the queued commands onto the device now (clearing it to the clear
    // colour first). Does not present.
    void rasterize();
    void setClearColor(const Color4B& color) { clearColor_ = color; }
    // The design size mapped onto the output; (0, 0) means the Director's.
    void setDesignSize(const Size& size) { designSize_ = size; }

    SDL_Renderer* getDevice() const { return device_; }
    size_t getQueuedCommandCount() const { return queue_.size(); }
    // Commands drawn by the last rasterize (for tests and benchmarks).
    size_t getDrawnQuadCount() const { return drawnQuads_; }

    // The renderer running a custom command right now, or null.
    static SdlRenderer* active();
    // Fills a convex polygon given in design space.
    void fillPolygon(const Vec2* designPoints, unsigned count, const Color4F& color);

private:
    // A solidRect's command with what it draws; the command's function reads
    // them, so a frame only rewrites the fields.
    struct SolidRect {
        CustomCommand command;
        AffineTransform transform;
        Rect rect;
        Color4F color;
    };
    void run(bool draw);
    void clear();
    bool coversOutputOpaquely(const QuadCommand& q) const;
    void drawQuads(const QuadCommand& q);
    AffineTransform designToPixels() const;

    SDL_Renderer* device_;
    bool rasterizeEachFrame_ = false;
    Color4B clearColor_{0, 0, 0, 255};
    Size designSize_;
    RenderQueue queue_;
    // Commands this renderer made itself (drawSolidRect), reused frame after
    // frame; a deque, so the ones queued keep their place as it grows.
    std::deque<SolidRect> owned_;
    size_t ownedUsed_ = 0;
    AffineTransform pixels_;
    bool drawing_ = false;
    bool clearPending_ = false;
    size_t drawnQuads_ = 0;
};

}  // namespace engine
