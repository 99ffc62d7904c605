/*
 * Opens an offscreen OpenGL ES 2 context on an EGL pbuffer and makes it current on the calling
 * thread. open goes through display, config, surface and context in turn and stores the handles as
 * they are made, so a failure part-way can call close to undo the earlier steps. A non-null
 * display_ marks that there is something to close.
 */
#include "engine/platform/egl_surface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

namespace engine {

namespace {

// Prefers Mesa's surfaceless platform, which needs no window system, and falls back to the default
// display when the extension function or that display is unavailable.
EGLDisplay surfacelessDisplay() {
#ifdef EGL_PLATFORM_SURFACELESS_MESA
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
        EGLDisplay d =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY) return d;
    }
#endif
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

EglSurface::~EglSurface() {
    close();
}

bool EglSurface::open(int width, int height, std::string* error) {
    // Reopening drops the previous surface and context first, so their handles are not overwritten
    // and lost.
    close();
    auto fail = [&](const char* why) {
        if (error) *error = why;
        close();
        return false;
    };
    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY) return fail("no EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return fail("eglInitialize failed");
    // Stored only after initialisation succeeds, so a failure before this point leaves close
    // nothing to do.
    display_ = display;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // The call can succeed with no match, so the count is checked as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
        return fail("no RGBA8 pbuffer config for OpenGL ES 2");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface_ == EGL_NO_SURFACE) {
        surface_ = nullptr;
        return fail("eglCreatePbufferSurface failed");
    }
    // eglCreateContext makes a context for the API bound at that moment, so this has to come
    // first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("eglBindAPI(OpenGL ES) failed");
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) {
        context_ = nullptr;
        return fail("eglCreateContext(OpenGL ES 2) failed");
    }
    if (!eglMakeCurrent(display, surface_, surface_, context_))
        return fail("eglMakeCurrent failed");
    return true;
}

void EglSurface::close() {
    if (!display_) return;
    // EGL puts off destroying a context or surface that is still current, so both are unbound
    // first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    if (surface_) eglDestroySurface(display_, surface_);
    // The display stays initialised: Mesa keeps one per process, and
    // terminating it under a later open() of another surface breaks that one.
    context_ = nullptr;
    surface_ = nullptr;
    display_ = nullptr;
}

std::string EglSurface::rendererName() const {
    if (!context_) return std::string();
    // glGetString answers for the current context and may return null, which becomes an empty
    // string.
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace engine
