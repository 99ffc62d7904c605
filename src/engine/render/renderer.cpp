#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/render/matrix_stack.h"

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
    order_ = 0;
    ownedUsed_ = 0;
}

void Renderer::addCommand(RenderCommand* command) {
    if (command) queue_.push_back(Entry{command, order_++});
}

void Renderer::drawSolidRect(const AffineTransform& transform, const Rect& rect,
                             const Color4B& color) {
    if (ownedUsed_ == owned_.size()) owned_.emplace_back();
    CustomCommand& cmd = owned_[ownedUsed_++];
    cmd.init(0.0f);
    const Color4F c(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    cmd.func = [transform, rect, c] {
        MatrixStack* ms = MatrixStack::getModelView();
        ms->push();
        ms->load(transform);
        engine::drawSolidRect(rect.origin, Vec2(rect.getMaxX(), rect.getMaxY()), c);
        ms->pop();
    };
    addCommand(&cmd);
}

void Renderer::runQueue(bool draw) {
    std::stable_sort(queue_.begin(), queue_.end(), [](const Entry& x, const Entry& y) {
        if (x.command->getGlobalZOrder() != y.command->getGlobalZOrder())
            return x.command->getGlobalZOrder() < y.command->getGlobalZOrder();
        return x.order < y.order;
    });
    drawing_ = draw;
    MatrixStack::getModelView()->reset();
    for (const Entry& e : queue_) {
        if (e.command->getType() == RenderCommand::Type::Quads) {
            if (drawing_) drawQuads(*static_cast<QuadCommand*>(e.command));
            continue;
        }
        auto* custom = static_cast<CustomCommand*>(e.command);
        if (!custom->func) continue;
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
    std::vector<Vec2> design(count);
    for (unsigned i = 0; i < count; ++i) design[i] = m.apply(points[i]);
    r->fillPolygon(design.data(), count, color);
}

void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination,
                             Vec2(origin.x, destination.y)};
    drawSolidPoly(corners, 4, color);
}

MatrixStack* MatrixStack::getModelView() {
    static MatrixStack stack;
    return &stack;
}

}  // namespace engine
