/*
 * Turns queued quad commands and polygons into SDL draw calls. rasterize sets the shared pixels_
 * and clearPending_ before it runs the queue, since drawQuads and fillPolygon read both. The first
 * of them to draw settles the clear through clearBefore, and rasterize clears itself when nothing
 * drew. drawQuads then picks the cheapest SDL call a quad's transform allows: a copy when upright,
 * a turned copy for a quarter turn, textured triangles otherwise. fillPolygon does the same for
 * flat colour, with a rectangle fill or a triangle fan.
 */
#include "engine/render/sdl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/director.h"
#include "engine/render/scratch_buffer.h"
#include "engine/render/texture2d.h"

namespace engine {

namespace {

// Bounds the matrix terms treated as zero: at 1e-5 pixels per unit, a side of 1000 units drifts
// 0.01 pixel.
constexpr float kAxisEpsilon = 1e-5f;

// Clamping comes before the narrowing: 1.5 would otherwise round to 383 and wrap to 127. 0.5 gives
// 127.5, which rounds to 128.
Uint8 toByte(float c) {
    return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

// u and v are fractions of the texture, not texels; untextured callers pass 0 for both.
SDL_Vertex vertex(const Vec2& p, const SDL_Color& c, float u, float v) {
    SDL_Vertex out;
    out.position.x = p.x;
    out.position.y = p.y;
    out.color = c;
    out.tex_coord.x = u;
    out.tex_coord.y = v;
    return out;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* device) : device_(device) {}

SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::endFrame() {
    if (device_ && rasterizeEachFrame_) {
        rasterize();
        SDL_RenderPresent(device_);
    } else {
        runQueue(false);
    }
}

// The output size is asked for again on each call, so a resized output is picked up by the next
// rasterize. The base call is qualified because this method hides its namesake.
AffineTransform SdlRenderer::designToPixels() const {
    int w = 0, h = 0;
    if (device_) SDL_GetRendererOutputSize(device_, &w, &h);
    return Renderer::designToPixels(designSize_, w, h);
}

void SdlRenderer::rasterize() {
    if (!device_) return;
    drawnQuads_ = 0;
    pixels_ = designToPixels();
    clearPending_ = true;
    runQueue(true);
    // Still pending means nothing was drawn, so an empty queue still wipes the previous picture.
    if (clearPending_) clear();
}

void SdlRenderer::clear() {
    clearPending_ = false;
    // SDL clears with the current draw colour. fillPolygon sets its own colour after clearBefore,
    // so this one does not leak into its fill.
    SDL_SetRenderDrawColor(device_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    SDL_RenderClear(device_);
}

// A first picture that covers the whole output opaquely makes the clear
// redundant (the backdrop of every scene), and a full-screen fill is not free
// on a software rasterizer.
void SdlRenderer::clearBefore(const QuadCommand* q) {
    if (!clearPending_) return;
    // fillPolygon passes null, so a polygon drawn first is preceded by a clear.
    if (!q || !coversOutputOpaquely(*q)) clear();
    clearPending_ = false;
}

bool SdlRenderer::coversOutputOpaquely(const QuadCommand& q) const {
    Texture2D* texture = q.getTexture();
    const Color4B& c = q.getColor();
    // Several quads may leave gaps between them, so only a single quad is considered; any
    // transparency would let the old picture show through.
    if (!texture || texture->hasAlpha() || c.a != 255 || q.getQuads().size() != 1) return false;
    const AffineTransform m = pixels_ * q.getTransform();
    // The corner test below holds only for an upright box: a quad turned 45 degrees can have far
    // corners outside the output and still leave parts bare.
    if (std::fabs(m.b) >= kAxisEpsilon || std::fabs(m.c) >= kAxisEpsilon) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(device_, &w, &h);
    const Rect& l = q.getQuads()[0].local;
    const Vec2 p0 = m.apply(l.origin), p1 = m.apply(Vec2(l.getMaxX(), l.getMaxY()));
    // On an 800 x 600 output, corners (0, 600) and (800, 0) cover it; a right edge at 799.5 does
    // not.
    return std::min(p0.x, p1.x) <= 0 && std::min(p0.y, p1.y) <= 0 && std::max(p0.x, p1.x) >= w &&
           std::max(p0.y, p1.y) >= h;
}

void SdlRenderer::drawQuads(const QuadCommand& q) {
    Texture2D* texture = q.getTexture();
    if (!texture || q.getQuads().empty()) return;
    SDL_Texture* t = texture->getDeviceTexture();
    if (!t) return;
    const Color4B& c = q.getColor();
    // Leaves before clearBefore, so an invisible picture does not use up the pending clear.
    if (c.a == 0) return;
    clearBefore(&q);
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    // Colour, alpha and blend mode stay on the SDL texture between commands, so they are written
    // even for plain white; otherwise an earlier command's tint would carry over.
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    SDL_SetTextureBlendMode(
        t, (plain && !texture->hasAlpha()) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);

    const AffineTransform m = pixels_ * q.getTransform();
    const bool axisAligned = std::fabs(m.b) < kAxisEpsilon && std::fabs(m.c) < kAxisEpsilon;
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    for (const QuadCommand::Quad& quad : q.getQuads()) {
        ++drawnQuads_;
        const Rect& r = quad.texRect;
        if (axisAligned) {
            // The y turn swaps top and bottom, hence the min and max. On a 600 pixel high output
            // at scale 1, a 30 x 50 quad at (10, 20) has corners (10, 580) and (40, 530), giving
            // the box (10, 530, 30, 50).
            const Vec2 p0 = m.apply(quad.local.origin);
            const Vec2 p1 = m.apply(Vec2(quad.local.getMaxX(), quad.local.getMaxY()));
            SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
                          std::fabs(p1.y - p0.y)};
            // SDL takes whole source texels: an origin of 2.6 becomes 2, and a width of 31.5
            // becomes 32. A size below half a texel becomes 0 and is skipped.
            SDL_Rect src{static_cast<int>(std::floor(r.origin.x)),
                         static_cast<int>(std::floor(r.origin.y)),
                         static_cast<int>(std::lround(r.size.width)),
                         static_cast<int>(std::lround(r.size.height))};
            if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
            // Texel for pixel, filtering changes nothing and costs a GL
            // rasterizer dearly; scaled pictures are filtered.
            const float sw = quad.rotated ? src.h : src.w, sh = quad.rotated ? src.w : src.h;
            // Position counts as well as size: a 30 x 50 picture drawn at 30 x 50 is exact at x =
            // 10 but filtered at x = 10.5.
            const bool exact = std::fabs(dst.w - sw) < 0.01f && std::fabs(dst.h - sh) < 0.01f &&
                               std::fabs(dst.x - std::round(dst.x)) < 0.01f &&
                               std::fabs(dst.y - std::round(dst.y)) < 0.01f;
            SDL_SetTextureScaleMode(t, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            // The box has lost the signs of the scale, so mirroring is read from the matrix.
            // Design y points up and output y down, so an upright picture has a negative m.d.
            const bool flipH = m.a < 0;
            const bool flipV = m.d > 0;
            if (!quad.rotated && !flipH && !flipV) {
                SDL_RenderCopyF(device_, t, &src, &dst);
            } else if (!quad.rotated) {
                SDL_RenderCopyExF(device_, t, &src, &dst, 0.0, nullptr,
                                  static_cast<SDL_RendererFlip>((flipH ? SDL_FLIP_HORIZONTAL : 0) |
                                                                (flipV ? SDL_FLIP_VERTICAL : 0)));
            } else {
                // The stored texels are turned a quarter clockwise: draw them
                // into the box turned the other way, then turn it back. A flip
                // of the result is the other axis's flip before the turn.
                const float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
                // Width and height are swapped about the same centre: a box (10, 20, 30, 50) has
                // its centre at (25, 45), so pre is (0, 30, 50, 30), and the turn brings it back
                // onto the box.
                SDL_FRect pre{cx - dst.h * 0.5f, cy - dst.w * 0.5f, dst.h, dst.w};
                SDL_RenderCopyExF(device_, t, &src, &pre, -90.0, nullptr,
                                  static_cast<SDL_RendererFlip>((flipH ? SDL_FLIP_VERTICAL : 0) |
                                                                (flipV ? SDL_FLIP_HORIZONTAL : 0)));
            }
            continue;
        }
        // A quarter turn leaves the quad upright on the output, and SDL then
        // draws textured geometry as a plain copy that drops the turn (a
        // mirror image instead): copy it turned.
        if (!quad.rotated && std::fabs(m.a) < kAxisEpsilon && std::fabs(m.d) < kAxisEpsilon) {
            const Rect& l = quad.local;
            // SDL turns the box about its centre, so the box is laid out unturned: a 40 x 20 quad
            // centred at (100, 100) gives (80, 90, 40, 20), which after the turn spans 20 x 40.
            const Vec2 centre = m.apply(Vec2(l.getMidX(), l.getMidY()));
            const float w = l.size.width * std::hypot(m.a, m.b);
            const float h = l.size.height * std::hypot(m.c, m.d);
            const SDL_FRect box{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
            const SDL_Rect src{static_cast<int>(std::floor(r.origin.x)),
                               static_cast<int>(std::floor(r.origin.y)),
                               static_cast<int>(std::lround(r.size.width)),
                               static_cast<int>(std::lround(r.size.height))};
            if (src.w <= 0 || src.h <= 0 || w <= 0 || h <= 0) continue;
            // Where node x points on the output (y down: positive is
            // clockwise); an upright node's y points up, so a transform that
            // keeps y pointing down (determinant above 0) is flipped.
            const double angle = std::atan2(m.b, m.a) * 180.0 / M_PI;
            // With a = 0, b = 1, c = 1, d = 0 the angle is 90 and the determinant -1: turned
            // clockwise, not flipped.
            const bool flipped = m.a * m.d - m.b * m.c > 0;
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            SDL_RenderCopyExF(device_, t, &src, &box, angle, nullptr,
                              flipped ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
            continue;
        }
        // Turned or sheared: textured geometry.
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        const Rect& l = quad.local;
        const Vec2 bl = m.apply(l.origin), br = m.apply(Vec2(l.getMaxX(), l.getMinY()));
        const Vec2 tr = m.apply(Vec2(l.getMaxX(), l.getMaxY())),
                   tl = m.apply(Vec2(l.getMinX(), l.getMaxY()));
        // Texels become fractions: x = 64 and width 32 in a 256 wide texture give u from 0.25 to
        // 0.375. v0 is the picture's top edge, so the bottom corners take v1.
        const float u0 = r.getMinX() / texW, u1 = r.getMaxX() / texW;
        const float v0 = r.getMinY() / texH, v1 = r.getMaxY() / texH;
        const SDL_Color col{c.r, c.g, c.b, c.a};
        SDL_Vertex v[4];
        if (!quad.rotated) {
            v[0] = vertex(bl, col, u0, v1);
            v[1] = vertex(br, col, u1, v1);
            v[2] = vertex(tr, col, u1, v0);
            v[3] = vertex(tl, col, u0, v0);
        } else {
            // A quarter clockwise turn moves the upright picture's bottom left to the stored top
            // left, so bl takes (u0, v0) and the other corners follow round.
            v[0] = vertex(bl, col, u0, v0);
            v[1] = vertex(br, col, u0, v1);
            v[2] = vertex(tr, col, u1, v1);
            v[3] = vertex(tl, col, u1, v0);
        }
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(device_, t, v, 4, indices, 6);
    }
}

void SdlRenderer::fillPolygon(const Vec2* designPoints, unsigned count, const Color4F& color) {
    // Fewer than 3 points would make the unsigned count - 2 below zero or wrap.
    if (!isDrawing() || !device_ || !designPoints || count < 3) return;
    const SDL_Color col{toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
    if (col.a == 0) return;
    clearBefore(nullptr);
    ScratchBuffer<Vec2, kScratchPoints> p(count);
    for (unsigned i = 0; i < count; ++i) p[i] = pixels_.apply(designPoints[i]);
    SDL_SetRenderDrawBlendMode(device_, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // The edges are compared exactly, starting either vertically or horizontally; a rectangle
    // turned even slightly goes on to the triangles.
    if (count == 4) {
        // Axis-aligned rectangles (backdrops, colour layers) take the fill path.
        const bool sides =
            (p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y) ||
            (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x);
        if (sides) {
            const float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x});
            const float x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
            const float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
            const float y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
            SDL_SetRenderDrawColor(device_, col.r, col.g, col.b, col.a);
            SDL_FRect rect{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderFillRectF(device_, &rect);
            return;
        }
    }
    ScratchBuffer<SDL_Vertex, kScratchPoints> v(count);
    for (unsigned i = 0; i < count; ++i) v[i] = vertex(p[i], col, 0, 0);
    const unsigned triangles = count - 2;
    ScratchBuffer<int, 3 * kScratchPoints> indices(3 * triangles);
    // A fan around point 0, which fills convex outlines: 5 points give (0,1,2), (0,2,3) and
    // (0,3,4). At 16 points that is 42 indices, within the 48 kept on the stack.
    for (unsigned i = 0; i < triangles; ++i) {
        indices[3 * i] = 0;
        indices[3 * i + 1] = static_cast<int>(i + 1);
        indices[3 * i + 2] = static_cast<int>(i + 2);
    }
    SDL_RenderGeometry(device_, nullptr, v.data(), static_cast<int>(count), indices.data(),
                       static_cast<int>(3 * triangles));
}

}  // namespace engine
