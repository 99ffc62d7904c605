/*
 * Turns the frame's queue of quads and polygons into OpenGL ES 2 triangle batches.
 * contextCreated() must succeed before anything is drawn; draw() then fixes the viewport, the
 * scale and the design-to-pixel transform, and runs the queue through drawQuads() and
 * fillPolygon(). Both append vertices to one batch and call use() first, which flushes that batch
 * whenever texture, sampling or blending changes, so the queue's order is kept. Texture copies are
 * uploaded on first use and checked against the context generation, since names from a lost
 * context mean nothing in the next one.
 */
#include "engine/render/gles_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"

namespace engine {

namespace {

// Off-diagonal terms below this count as no turn: over 1000 local units such a tilt moves a corner
// by less than 0.01 pixel.
constexpr float kAxisEpsilon = 1e-5f;

// Positions arrive in output pixels (y down) and leave in clip space.
const char kVertexShader[] =
    "attribute vec2 a_pos;\n"
    "attribute vec2 a_uv;\n"
    "attribute vec4 a_color;\n"
    "uniform vec2 u_scale;\n"
    "varying vec2 v_uv;\n"
    "varying vec4 v_color;\n"
    "void main() {\n"
    "  v_uv = a_uv;\n"
    "  v_color = a_color;\n"
    "  gl_Position = vec4(a_pos.x * u_scale.x - 1.0, 1.0 - a_pos.y * u_scale.y, 0.0, 1.0);\n"
    "}\n";
// The tint multiplies the texel, alpha included. A GL_RGB texture samples with alpha 1, so there
// the vertex alpha alone decides the opacity.
const char kFragmentShader[] =
    "precision mediump float;\n"
    "uniform sampler2D u_texture;\n"
    "varying vec2 v_uv;\n"
    "varying vec4 v_color;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(u_texture, v_uv) * v_color;\n"
    "}\n";

// Returns 0 on failure, which GL never gives out as a shader name, so the caller can test the
// result directly.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        Log::error("render", std::string("GLES2 shader does not compile: ") + info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Handed to Texture2D as its release hook once a context is set up, and withdrawn when the context
// is lost or the renderer is destroyed, so that no GL call is made for a context that is gone.
void releaseGlTexture(unsigned name) {
    GLuint n = name;
    glDeleteTextures(1, &n);
}

// Rounds to the nearest step after clamping: 0.5 gives 127.5 and so 128, and 1.7 gives 255.
unsigned char toByte(float c) {
    return static_cast<unsigned char>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

GlesRenderer::GlesRenderer() = default;

GlesRenderer::~GlesRenderer() {
    // The context may be gone by now; only a living one's objects are freed,
    // and only by the thread it is current on (the host's), so nothing here.
    Texture2D::setGlRelease(nullptr);
}

bool GlesRenderer::contextCreated() {
    // Starting from the forgotten state means a failure further down leaves program_ at 0, so
    // hasContext() is false and draw() issues no GL drawing.
    contextLost();
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; GL frees it together with the program,
    // so nothing has to keep these two names.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::error("render", "GLES2 program does not link");
        glDeleteProgram(program);
        return false;
    }
    program_ = program;
    // Locations are assigned by the link, so they are looked up after it and again for every new
    // context.
    posLoc_ = glGetAttribLocation(program, "a_pos");
    uvLoc_ = glGetAttribLocation(program, "a_uv");
    colorLoc_ = glGetAttribLocation(program, "a_color");
    scaleLoc_ = glGetUniformLocation(program, "u_scale");
    glUseProgram(program);
    // Needs the program in use. The sampler reads unit 0, the unit draw() makes active before any
    // texture is bound.
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

    const unsigned char white[4] = {255, 255, 255, 255};
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and sample as black, turning filled polygons black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    white_ = t;
    Texture2D::setGlRelease(releaseGlTexture);
    return true;
}

void GlesRenderer::contextLost() {
    // Every name of the old context went with it; textures upload again.
    Texture2D::glContextChanged();
    Texture2D::setGlRelease(nullptr);
    program_ = 0;
    white_ = 0;
    // A new context can hand out the same numbers for textures with other filters, so remembered
    // settings would make use() skip a needed change. Waiting vertices go too, as they belong to a
    // texture of the old context.
    filters_.clear();
    batch_.clear();
    stateSet_ = false;
}

// Takes effect at the next draw(), which derives the viewport, the scale and the pixel transform
// from these values. A negative size becomes 0, and with a zero side nothing is drawn.
void GlesRenderer::setOutputSize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
}

void GlesRenderer::endFrame() {
    if (rasterizeEachFrame_ && program_)
        draw();
    else
        runQueue(false);
}

AffineTransform GlesRenderer::designToPixels() const {
    return Renderer::designToPixels(Size(), width_, height_);
}

// The counters are reset before the early return, so a draw without a program or an output reports
// zero. The queue still runs in that case, without drawing.
void GlesRenderer::draw() {
    drawnQuads_ = 0;
    drawCalls_ = 0;
    if (!program_ || width_ <= 0 || height_ <= 0) {
        runQueue(false);
        return;
    }
    pixels_ = designToPixels();
    glViewport(0, 0, width_, height_);
    // Overlap is decided by queue order alone, so depth testing is off; culling is off because a
    // flipped picture reverses its triangles' winding. The scissor test must be off before the
    // clear, which it would otherwise confine to its rectangle.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clearColor_.r / 255.0f, clearColor_.g / 255.0f, clearColor_.b / 255.0f,
                 clearColor_.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program_);
    // Maps pixels to clip space with the vertex shader: in a 480 pixel wide output, x = 240
    // becomes 240 * 2 / 480 - 1 = 0, the centre. The shader flips y, so pixel row 0 is at the top.
    glUniform2f(scaleLoc_, 2.0f / width_, 2.0f / height_);
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The same blending as SDL's blend mode: colour source-alpha over, alpha
    // added under what is left.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableVertexAttribArray(posLoc_);
    glEnableVertexAttribArray(uvLoc_);
    glEnableVertexAttribArray(colorLoc_);
    // Forces the first use() to bind its texture and set blending, whatever other GL code left
    // behind since the last draw.
    stateSet_ = false;
    runQueue(true);
    // The last batch has no following state change to push it out, and it needs the vertex arrays
    // that are disabled next.
    flush();
    glDisableVertexAttribArray(posLoc_);
    glDisableVertexAttribArray(uvLoc_);
    glDisableVertexAttribArray(colorLoc_);
}

// Draws regardless of setRasterizeEachFrame(). A null scene gives a picture of the clear colour
// alone, and a zero-sized output gives false from readPixels().
bool GlesRenderer::capture(Scene* scene, Image& out) {
    if (!program_) return false;
    beginFrame();
    if (scene) scene->visit(this, AffineTransform::identity(), true);
    draw();
    beginFrame();  // the queue points into nodes that may go
    return readPixels(out);
}

bool GlesRenderer::readPixels(Image& out) const {
    if (!program_ || width_ <= 0 || height_ <= 0) return false;
    std::vector<unsigned char> rows(static_cast<size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL reads from the bottom row up.
    std::vector<unsigned char> pixels(rows.size());
    // Row y of the picture comes from row height_ - 1 - y of the read: with three rows, 0 takes 2,
    // 1 takes 1 and 2 takes 0.
    const size_t stride = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * stride],
                    &rows[static_cast<size_t>(height_ - 1 - y) * stride], stride);
    return out.initWithRawData(pixels.data(), width_, height_, 32);
}

// Gives the texture's name in the current context, uploading its pixels if there is no copy or the
// copy is from an earlier generation. Returns 0 when there are no pixels or the upload fails, and
// drawQuads() then skips the command.
unsigned GlesRenderer::textureName(Texture2D* texture) {
    Texture2D::GlCopy& copy = texture->glCopy();
    if (copy.name && copy.generation == Texture2D::glGeneration()) return copy.name;
    const std::shared_ptr<const Image>& source = texture->getSource();
    if (!source || source->isEmpty()) return 0;
    // The upload binds another texture, and the waiting vertices would be drawn with that one if
    // they were not sent first.
    flush();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // OpenGL ES 2 samples textures whose sides are not powers of two only with edge clamping and
    // no mipmaps, so both wrap modes and the minifying filter must be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLenum format = source->hasAlpha() ? GL_RGBA : GL_RGB;
    // RGB rows are tightly packed: 5 pixels take 15 bytes, where GL's default alignment of 4 would
    // step 16 and shear the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, source->getWidth(), source->getHeight(), 0, format,
                 GL_UNSIGNED_BYTE, source->getData());
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        Log::warning("render", "GLES2 texture upload failed (" +
                                   std::to_string(source->getWidth()) + " x " +
                                   std::to_string(source->getHeight()) + ")");
        stateSet_ = false;
        return 0;
    }
    copy.name = name;
    copy.generation = Texture2D::glGeneration();
    // GL hands out the names of deleted textures again.
    filters_.erase(
        std::remove_if(filters_.begin(), filters_.end(),
                       [&](const std::pair<unsigned, bool>& f) { return f.first == name; }),
        filters_.end());
    // Matches the GL_LINEAR set above, so use() changes the filter only when nearest sampling is
    // asked for.
    filters_.emplace_back(name, true);
    stateSet_ = false;  // the binding changed under the batch's state
    return name;
}

// Makes the state current for the vertices appended next. The flush comes before any GL change
// because waiting vertices need the old state: quads with textures A, A, B, A take three draw
// calls.
void GlesRenderer::use(const State& state) {
    if (stateSet_ && state == state_) return;
    flush();
    glBindTexture(GL_TEXTURE_2D, state.texture);
    auto it =
        std::find_if(filters_.begin(), filters_.end(),
                     [&](const std::pair<unsigned, bool>& f) { return f.first == state.texture; });
    if (it == filters_.end()) {
        // An unknown name, such as the white texture on its first use, is entered with the
        // opposite filter, so the comparison below is sure to set it.
        filters_.emplace_back(state.texture, !state.linear);
        it = filters_.end() - 1;
    }
    if (it->second != state.linear) {
        const GLint filter = state.linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        it->second = state.linear;
    }
    if (state.blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    state_ = state;
    stateSet_ = true;
}

void GlesRenderer::flush() {
    if (batch_.empty()) return;
    const GLsizei stride = sizeof(Vertex);
    // The pointers lead straight into batch_, whose storage can move as it grows, so they are set
    // at every flush. glDrawArrays has read the vertices by the time it returns, so the batch can
    // be cleared at once. GL_TRUE scales colour bytes to 0..1, 255 becoming 1.
    glVertexAttribPointer(posLoc_, 2, GL_FLOAT, GL_FALSE, stride, &batch_[0].x);
    glVertexAttribPointer(uvLoc_, 2, GL_FLOAT, GL_FALSE, stride, &batch_[0].u);
    glVertexAttribPointer(colorLoc_, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, &batch_[0].r);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    ++drawCalls_;
    batch_.clear();
}

void GlesRenderer::drawQuads(const QuadCommand& q) {
    Texture2D* texture = q.getTexture();
    if (!texture || q.getQuads().empty()) return;
    const Color4B& c = q.getColor();
    // Tested before textureName(), so an invisible picture does not cause an upload.
    if (c.a == 0) return;
    const unsigned name = textureName(texture);
    if (!name) return;
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    const AffineTransform m = pixels_ * q.getTransform();
    const bool axisAligned = std::fabs(m.b) < kAxisEpsilon && std::fabs(m.c) < kAxisEpsilon;
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    for (const QuadCommand::Quad& quad : q.getQuads()) {
        const Rect& l = quad.local;
        const Rect& r = quad.texRect;
        Vec2 bl = m.apply(l.origin), br = m.apply(Vec2(l.getMaxX(), l.getMinY()));
        Vec2 tr = m.apply(Vec2(l.getMaxX(), l.getMaxY())),
             tl = m.apply(Vec2(l.getMinX(), l.getMaxY()));
        if (axisAligned) {
            // Upright pictures land on whole pixels, their corner and size
            // cut to whole numbers as the SDL renderer cuts them, so both
            // renderers cover the same pixels and scaled edges stay crisp.
            const float x0 = std::min(bl.x, tr.x), y0 = std::min(bl.y, tr.y);
            // The casts cut toward zero: a left edge at 10.6 and a width of 20.3 become 10 and 20,
            // covering pixels 10 to 29. Taking the smaller corner first makes this work for
            // flipped pictures too.
            const float x = static_cast<float>(static_cast<int>(x0));
            const float y = static_cast<float>(static_cast<int>(y0));
            const float w = static_cast<float>(static_cast<int>(std::fabs(tr.x - bl.x)));
            const float h = static_cast<float>(static_cast<int>(std::fabs(tr.y - bl.y)));
            auto snap = [&](Vec2& p) {
                p.x = p.x == x0 ? x : x + w;
                p.y = p.y == y0 ? y : y + h;
            };
            snap(bl), snap(br), snap(tr), snap(tl);
        }
        // Texel for pixel (an unscaled picture on whole pixels) is sampled
        // nearest, as the SDL renderer copies it; anything scaled or turned
        // is filtered.
        bool exact = false;
        if (axisAligned) {
            const float w = std::fabs(tr.x - bl.x), h = std::fabs(tr.y - bl.y);
            // A rotated frame lies on its side in the sheet, so its sides are exchanged for the
            // comparison: a 30 x 50 picture is stored as 50 x 30. Sizes are compared after the cut
            // above, so a width of 30.3 drawn from 30 texels still counts as exact, while 45 is
            // filtered.
            const float sw = quad.rotated ? r.size.height : r.size.width;
            const float sh = quad.rotated ? r.size.width : r.size.height;
            const float x0 = std::min(bl.x, tr.x), y0 = std::min(bl.y, tr.y);
            exact = std::fabs(w - sw) < 0.01f && std::fabs(h - sh) < 0.01f &&
                    std::fabs(x0 - std::round(x0)) < 0.01f &&
                    std::fabs(y0 - std::round(y0)) < 0.01f;
        }
        // Blending is left off only for an untinted, fully opaque colour on a texture without
        // alpha; a colour alpha of 254 already turns it on.
        use(State{name, !exact, !(plain && !texture->hasAlpha())});
        ++drawnQuads_;
        const float u0 = r.getMinX() / texW, u1 = r.getMaxX() / texW;
        const float v0 = r.getMinY() / texH, v1 = r.getMaxY() / texH;
        auto vertex = [&](const Vec2& p, float u, float v) {
            return Vertex{p.x, p.y, u, v, c.r, c.g, c.b, c.a};
        };
        Vertex v[4];
        if (!quad.rotated) {
            v[0] = vertex(bl, u0, v1);
            v[1] = vertex(br, u1, v1);
            v[2] = vertex(tr, u1, v0);
            v[3] = vertex(tl, u0, v0);
        } else {
            // The stored texels are turned a quarter clockwise.
            v[0] = vertex(bl, u0, v0);
            v[1] = vertex(br, u0, v1);
            v[2] = vertex(tr, u1, v1);
            v[3] = vertex(tl, u1, v0);
        }
        // Two triangles sharing the diagonal from bottom left to top right, written out as six
        // vertices because the batch is drawn without indices.
        batch_.insert(batch_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    }
}

void GlesRenderer::fillPolygon(const Vec2* designPoints, unsigned count, const Color4F& color) {
    if (!isDrawing() || !program_ || !designPoints || count < 3) return;
    const unsigned char a = toByte(color.a);
    // Tested after rounding, so an alpha of 0.001, which becomes byte 0, draws nothing.
    if (a == 0) return;
    use(State{white_, false, a != 255});
    // The texture coordinates are the middle of the single white texel, so the product in the
    // shader is the colour itself.
    const Vertex first{0, 0, 0.5f, 0.5f, toByte(color.r), toByte(color.g), toByte(color.b), a};
    auto at = [&](unsigned i) {
        Vertex v = first;
        const Vec2 p = pixels_.apply(designPoints[i]);
        v.x = p.x;
        v.y = p.y;
        return v;
    };
    // A fan around point 0, which is right for convex outlines only: five points give the
    // triangles 0-1-2, 0-2-3 and 0-3-4. Corners are not snapped to whole pixels as upright quads
    // are.
    for (unsigned i = 1; i + 1 < count; ++i) batch_.insert(batch_.end(), {at(0), at(i), at(i + 1)});
}

}  // namespace engine
