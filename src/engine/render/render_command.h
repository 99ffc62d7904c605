// Drawing work queued during a frame and carried out by a backend.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

class Texture2D;

// A RenderCommand is queued with Renderer::addCommand while the scene is
// visited. Backends run the queue in ascending global z-order and, among
// equal z, in the order the commands were added (visit order). The queuer
// owns the command and keeps it alive until the end of the frame (nodes hold
// theirs as members).
class RenderCommand {
public:
    enum class Type { Quads, Custom };

    Type getType() const { return type_; }
    float getGlobalZOrder() const { return globalZOrder_; }

protected:
    explicit RenderCommand(Type type) : type_(type) {}
    ~RenderCommand() = default;

    Type type_;
    float globalZOrder_ = 0.0f;
};

// One or more textured rectangles of one texture under one transform and
// colour. Each quad names a rectangle in node space (y up) and the texels that
// fill it: texRect in texture pixels from the texture's top left; when
// rotated, texRect is the stored region (turned a quarter clockwise) and its
// width covers the quad's height.
class QuadCommand : public RenderCommand {
public:
    struct Quad {
        Rect local;
        Rect texRect;
        bool rotated = false;
    };

    QuadCommand() : RenderCommand(Type::Quads) {}

    // Starts the command for this frame; the quads from the previous one stay
    // until clearQuads.
    void init(float globalZOrder, Texture2D* texture, const AffineTransform& transform,
              const Color4B& color) {
        globalZOrder_ = globalZOrder;
        texture_ = texture;
        transform_ = transform;
        color_ = color;
    }
    void clearQuads() { quads_.clear(); }
    void addQuad(const Rect& local, const Rect& texRect, bool rotated) {
        quads_.push_back(Quad{local, texRect, rotated});
    }

    Texture2D* getTexture() const { return texture_; }
    const AffineTransform& getTransform() const { return transform_; }
    const Color4B& getColor() const { return color_; }
    const std::vector<Quad>& getQuads() const { return quads_; }

private:
    Texture2D* texture_ = nullptr;
    AffineTransform transform_;
    Color4B color_;
    std::vector<Quad> quads_;
};

// Runs a function when the backend reaches it in the queue. Inside it, the
// model-view matrix stack and the primitive drawing (drawSolidPoly) draw at
// this command's place in the order.
class CustomCommand : public RenderCommand {
public:
    CustomCommand() : RenderCommand(Type::Custom) {}

    void init(float globalZOrder) { globalZOrder_ = globalZOrder; }
    std::function<void()> func;
};

}  // namespace engine
