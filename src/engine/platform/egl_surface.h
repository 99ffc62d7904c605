// An offscreen GL surface with an OpenGL ES 2 context, with no display at all.
#pragma once

#include <string>

namespace engine {

// EglSurface makes a pbuffer surface of a given size and an OpenGL ES 2
// context on Mesa's surfaceless platform (no X server, no GPU needed: llvmpipe
// renders), falling back to the default display, and makes it current on the
// calling thread. It stands in for the surface a phone's host owns: the GLES2
// pixel tests, the benchmark and `hophome --headless --renderer gles2` draw
// into it. The thread that opened it must be the one that draws and closes.
class EglSurface {
public:
    EglSurface() = default;
    ~EglSurface();
    EglSurface(const EglSurface&) = delete;
    EglSurface& operator=(const EglSurface&) = delete;

    // False (error says why) when no display, config, surface or context
    // can be had; nothing stays open then.
    bool open(int width, int height, std::string* error);
    // Destroys the context and the surface (everything made in the context
    // goes with it, as a phone's does when its surface is lost).
    void close();
    bool isOpen() const { return context_ != nullptr; }
    // The GL renderer's name ("llvmpipe (LLVM ...)"); empty while closed.
    std::string rendererName() const;

private:
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace engine
