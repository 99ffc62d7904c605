// The renderer every backend uses: a command queue run onto an SDL renderer.
#pragma once

#include "engine/render/renderer.h"

struct SDL_Renderer;

namespace engine {

// SdlRenderer runs the frame's queue (in the order every Renderer keeps)
// onto an SDL renderer (a window's or a software surface's), mapping design
// space onto the whole output with the exact-fit stretch (y turned
// downwards). Sprites that stay axis-aligned take SDL's plain copy; colour and
// alpha modulation are set only when a command is not white and opaque, as
// modulation is far slower on the software renderer.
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

    void endFrame() override;
    bool takesFrames() const override { return device_ && rasterizeEachFrame_; }

    // When true (the window), endFrame rasterizes and presents every frame.
    void setRasterizeEachFrame(bool each) { rasterizeEachFrame_ = each; }
    // Runs the queued commands onto the device now (clearing it to the clear
    // colour first). Does not present.
    void rasterize();
    void setClearColor(const Color4B& color) { clearColor_ = color; }
    // The design size mapped onto the output; (0, 0) means the Director's.
    void setDesignSize(const Size& size) { designSize_ = size; }

    SDL_Renderer* getDevice() const { return device_; }
    // Commands drawn by the last rasterize (for tests and benchmarks).
    size_t getDrawnQuadCount() const { return drawnQuads_; }

    void fillPolygon(const Vec2* designPoints, unsigned count, const Color4F& color) override;

protected:
    void drawQuads(const QuadCommand& q) override;

private:
    void clear();
    // Clears now unless q, the first thing drawn, hides the whole output.
    void clearBefore(const QuadCommand* q);
    bool coversOutputOpaquely(const QuadCommand& q) const;
    AffineTransform designToPixels() const;

    SDL_Renderer* device_;
    bool rasterizeEachFrame_ = false;
    Color4B clearColor_{0, 0, 0, 255};
    Size designSize_;
    AffineTransform pixels_;
    bool clearPending_ = false;
    size_t drawnQuads_ = 0;
};

}  // namespace engine
