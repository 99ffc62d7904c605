// Test-only native helper for the Java phone host: makes an offscreen EGL
// surface with an OpenGL ES 2 context current on the calling thread (the
// test's renderer thread), reads its pixels back, and destroys it (which is
// how the test loses its surface). JNI names of the test class EglHelper.
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/egl_surface.h"

namespace {
engine::EglSurface g_surface;
}

extern "C" {

JNIEXPORT jboolean JNICALL Java_EglHelper_nativeOpen(JNIEnv*, jclass, jint width, jint height) {
    std::string error;
    if (g_surface.open(width, height, &error)) return JNI_TRUE;
    std::fprintf(stderr, "EglHelper: %s\n", error.c_str());
    return JNI_FALSE;
}

JNIEXPORT void JNICALL Java_EglHelper_nativeClose(JNIEnv*, jclass) {
    g_surface.close();
}

JNIEXPORT jstring JNICALL Java_EglHelper_nativeRendererName(JNIEnv* env, jclass) {
    return env->NewStringUTF(g_surface.rendererName().c_str());
}

// The surface's pixels, RGBA rows from the bottom, as GL reads them.
JNIEXPORT jbyteArray JNICALL Java_EglHelper_nativeReadPixels(JNIEnv* env, jclass, jint width,
                                                             jint height) {
    if (!g_surface.isOpen() || width <= 0 || height <= 0) return nullptr;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    jbyteArray out = env->NewByteArray(static_cast<jsize>(pixels.size()));
    if (out)
        env->SetByteArrayRegion(out, 0, static_cast<jsize>(pixels.size()),
                                reinterpret_cast<const jbyte*>(pixels.data()));
    return out;
}

}  // extern "C"
