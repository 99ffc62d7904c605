/*
 * Gathers one frame's commands and runs them in sorted order. beginFrame empties the queue,
 * addCommand and the member drawSolidRect fill it, and runQueue sorts and dispatches it. While a
 * custom command runs, g_active names its renderer, and the free drawing functions find their
 * target there and their transform on the shared matrix stack.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/director.h"
#include "engine/render/matrix_stack.h"
#include "engine/render/scratch_buffer.h"

namespace engine {

namespace {
Renderer* g_active = nullptr;
}  // namespace

Renderer::~Renderer() {
    if (g_active == this) g_active = nullptr;
}

Renderer* Renderer::active() {
    return g_active;
}

void Renderer::beginFrame() {
    queue_.clear();
    // Entries of owned_ stay allocated with their functions set; only the count restarts, so the
    // next rectangle rewrites entry 0.
    ownedUsed_ = 0;
}

void Renderer::addCommand(RenderCommand* command) {
    queue_.add(command);
}

void Renderer::drawSolidRect(const AffineTransform& transform, const Rect& rect,
                             const Color4B& color) {
    if (ownedUsed_ == owned_.size()) {
        SolidRect& made = owned_.emplace_back();
        // One pointer fits std::function's own storage: setting it allocates nothing.
        made.command.func = [slot = &made] {
            MatrixStack* ms = MatrixStack::getModelView();
            ms->push();
            ms->load(slot->transform);
            engine::drawSolidRect(slot->rect.origin,
                                  Vec2(slot->rect.getMaxX(), slot->rect.getMaxY()), slot->color);
            ms->pop();
        };
    }
    SolidRect& r = owned_[ownedUsed_++];
    r.command.init(0.0f);
    r.transform = transform;
    r.rect = rect;
    r.color = Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    addCommand(&r.command);
}

void Renderer::runQueue(bool draw) {
    queue_.sort();
    drawing_ = draw;
    // Drops whatever an earlier run left, so the first custom command starts from the identity.
    MatrixStack::getModelView()->reset();
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        RenderCommand* command = queue_[i];
        if (command->getType() == RenderCommand::Type::Quads) {
            if (drawing_) drawQuads(*static_cast<QuadCommand*>(command));
            continue;
        }
        auto* custom = static_cast<CustomCommand*>(command);
        if (!custom->func) continue;
        // Put back after the call, so a run started inside another renderer's custom command
        // leaves the outer one active again.
        Renderer* previous = g_active;
        g_active = this;
        custom->func();
        g_active = previous;
    }
    drawing_ = false;
}

void drawSolidPoly(const Vec2* points, unsigned count, const Color4F& color) {
    Renderer* r = Renderer::active();
    if (!r || !points || count < 3) return;
    const AffineTransform& m = MatrixStack::getModelView()->top();
    ScratchBuffer<Vec2, kScratchPoints> design(count);
    for (unsigned i = 0; i < count; ++i) design[i] = m.apply(points[i]);
    r->fillPolygon(design.data(), count, color);
}

void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // The corners go round the edge; listed row by row they would give a self-crossing outline.
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination,
                             Vec2(origin.x, destination.y)};
    drawSolidPoly(corners, 4, color);
}

MatrixStack* MatrixStack::getModelView() {
    static MatrixStack stack;
    return &stack;
}

AffineTransform Renderer::designToPixels(Size design, int w, int h) {
    if (design.width <= 0 || design.height <= 0) design = Director::getInstance()->getWinSize();
    if (design.width <= 0 || design.height <= 0)
        design = Size(static_cast<float>(w), static_cast<float>(h));
    AffineTransform p;
    p.a = design.width > 0 ? w / design.width : 1.0f;
    // Negative because y flips: a 480x320 design on a 960x640 target gives a = 2, d = -2 and ty =
    // 640, so y 0 lands on 640 and y 320 on 0.
    p.d = design.height > 0 ? -(h / design.height) : -1.0f;
    p.ty = static_cast<float>(h);
    return p;
}

}  // namespace engine
