/*
 * Draws the rectangle in two steps: draw stores the transform and queues a command, and the
 * renderer later runs that command, which calls OnDraw. The command and its captured pointer
 * belong to the node, so the node must outlive the pass.
 */
#include "res/rect.h"

#include "engine/render/draw_primitives.h"
#include "engine/render/matrix_stack.h"
#include "engine/render/renderer.h"

CRect* CRect::CreateInstance(int width, int height, const engine::Color4B& color, bool fill) {
    return engine::autoreleased(new CRect(width, height, color, fill));
}

CRect::CRect(int width, int height, const engine::Color4B& color, bool fill)
    : width_(width), height_(height), fill_(fill), color_(color) {}

void CRect::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void CRect::draw(engine::Renderer* renderer, const engine::AffineTransform& transform) {
    command_.init(getGlobalZOrder());
    // The queued function runs after draw has returned, so it needs a copy of the transform, not
    // the parameter.
    drawTransform_ = transform;
    // Capturing only this keeps the function in std::function's own storage:
    // queueing a rectangle allocates nothing.
    if (!command_.func) command_.func = [this] { OnDraw(drawTransform_); };
    renderer->addCommand(&command_);
}

void CRect::OnDraw(const engine::AffineTransform& transform) {
    engine::MatrixStack* stack = engine::MatrixStack::getModelView();
    stack->push();
    // load replaces the current matrix, so the push before it and the pop at the end keep it
    // intact for later drawing.
    stack->load(transform);
    const float hw = static_cast<float>(width_ / 2);
    const float hh = static_cast<float>(height_ / 2);
    // The corners run round the outline; swapping two neighbours would make the edges cross.
    const engine::Vec2 corners[4] = {{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}};
    const engine::Color4F color(color_.r / 255.0f, color_.g / 255.0f, color_.b / 255.0f,
                                color_.a / 255.0f);
    engine::drawSolidPoly(corners, 4, color);
    stack->pop();
}
