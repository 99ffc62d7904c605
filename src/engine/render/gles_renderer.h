// The renderer that draws with OpenGL ES 2 into whatever GL context is current.
#pragma once

#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class Image;
class Scene;
class Texture2D;

// GlesRenderer runs the frame's queue (in the order every Renderer keeps) with
// OpenGL ES 2.0 into the context its host made current: a phone's surface, an
// SDL window's GLES2 context, an offscreen EGL surface. It maps design space
// onto the whole output with the exact-fit stretch, as the SDL renderer does,
// and draws the same things the same way: textured quads (turned, flipped or
// rotated sheet frames as their transform says), colour and alpha modulation,
// opaque pictures without blending and the rest blended source-alpha over,
// nearest sampling where a texel lands on a pixel and linear elsewhere, and
// filled polygons for the custom commands (rectangles, bars). Consecutive
// quads of one texture and one sampling are drawn in one call.
//
// Its GL objects (program, white texture) and the textures' copies live in
// the context: contextCreated() makes them, contextLost() forgets them
// without deleting (they went with the context), and after a new
// contextCreated() every texture uploads again from its pixels on its next
// draw. All calls on the thread the context is current on.
class GlesRenderer : public Renderer {
public:
    GlesRenderer();
    ~GlesRenderer() override;

    // Makes the GL objects in the current context. False (with a log line)
    // when the context cannot compile the program.
    bool contextCreated();
    // The context is gone: its objects are forgotten, nothing is deleted.
    void contextLost();
    bool hasContext() const { return program_ != 0; }

    // The output (surface) size in pixels; the viewport covers all of it.
    void setOutputSize(int width, int height);
    void setClearColor(const Color4B& color) { clearColor_ = color; }

    // When true (the default), endFrame draws every frame; when false only
    // custom commands run until draw() is called (for pictures).
    void setRasterizeEachFrame(bool each) { rasterizeEachFrame_ = each; }
    void endFrame() override;
    // Draws the queued commands now (clearing first). Does not swap.
    void draw();

    // Draws the scene as it stands (no frame is stepped) into the current
    // surface and reads the picture back; the queue is left empty.
    bool capture(Scene* scene, Image& out);
    // Reads the output's pixels back from the current surface (rows from the
    // top, RGBA). False when there is nothing to read.
    bool readPixels(Image& out) const;

    // Quads drawn and draw calls made by the last draw (tests, benchmarks).
    size_t getDrawnQuadCount() const { return drawnQuads_; }
    size_t getDrawCallCount() const { return drawCalls_; }

    void fillPolygon(const Vec2* designPoints, unsigned count, const Color4F& color) override;

protected:
    void drawQuads(const QuadCommand& q) override;

private:
    struct Vertex {
        float x, y, u, v;
        unsigned char r, g, b, a;
    };
    // What a batch shares: the texture name, its sampling and blending.
    struct State {
        unsigned texture = 0;
        bool linear = false;
        bool blend = false;
        bool operator==(const State& o) const {
            return texture == o.texture && linear == o.linear && blend == o.blend;
        }
    };
    unsigned textureName(Texture2D* texture);
    void use(const State& state);
    void flush();
    AffineTransform designToPixels() const;

    unsigned program_ = 0;
    unsigned white_ = 0;
    int posLoc_ = -1, uvLoc_ = -1, colorLoc_ = -1, scaleLoc_ = -1;
    int width_ = 0, height_ = 0;
    Color4B clearColor_{0, 0, 0, 255};
    bool rasterizeEachFrame_ = true;
    AffineTransform pixels_;
    State state_;
    bool stateSet_ = false;
    // The filter each texture name was last set to, so it is set on change only.
    std::vector<std::pair<unsigned, bool>> filters_;
    std::vector<Vertex> batch_;
    size_t drawnQuads_ = 0;
    size_t drawCalls_ = 0;
};

}  // namespace engine
