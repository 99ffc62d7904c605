// The host's native entry points, under the JNI names of its classes
// org.hophome.game.GameUtils (nativeSetEnviroment, nativeSetResourceDirectory)
// and org.hophome.game.GameRenderer (the download and message reports, and the
// renderer thread's surface, frame, input and lifecycle calls); see java/.
#include <jni.h>

#include <string>

#ifdef __ANDROID__
#include <android/log.h>
#endif

#include "app/enviroment.h"
#include "app/game_app.h"
#include "app/native_bridge.h"
#include "data/crypt.h"
#include "engine/core/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/message_box.h"
#include "engine/platform/surface_host.h"

namespace {

// The modified UTF-8 form of one host string for the length of one call.
// A null string, or one converted after an earlier conversion failed, gives
// null and is not converted at all: a failed GetStringUTFChars leaves an
// exception pending, and then no further conversion may be asked for.
class JniText {
public:
    JniText(JNIEnv* env, jstring string, bool& failed) : env_(env), string_(string) {
        if (string_ && !failed) text_ = env_->GetStringUTFChars(string_, nullptr);
        if (!text_) failed = true;
    }
    ~JniText() {
        if (text_) env_->ReleaseStringUTFChars(string_, text_);
    }
    JniText(const JniText&) = delete;
    JniText& operator=(const JniText&) = delete;

    const char* get() const { return text_; }

private:
    JNIEnv* env_;
    jstring string_;
    const char* text_ = nullptr;
};

// The renderer call running on this thread: host commands the game sends
// while it runs go back to that renderer object (GameRenderer.onHostCommand),
// which is how the game's commands reach the phone's host on its own thread.
struct RendererCall {
    JNIEnv* env;
    jobject renderer;
};
thread_local RendererCall* t_call = nullptr;

class InRendererCall {
public:
    InRendererCall(JNIEnv* env, jobject renderer) : call_{env, renderer}, previous_(t_call) {
        t_call = &call_;
    }
    ~InRendererCall() { t_call = previous_; }
    InRendererCall(const InRendererCall&) = delete;
    InRendererCall& operator=(const InRendererCall&) = delete;

private:
    RendererCall call_;
    RendererCall* previous_;
};

// NewStringUTF takes modified UTF-8 only: bytes that are not (a command's
// payload is the game's own text, but a name may come from a file) become
// '?', so no payload can make the JVM abort.
std::string ModifiedUtf8(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 0;
        bool ok = n > 0 && c != 0 && i + n <= text.size();
        for (size_t k = 1; ok && k < n; ++k)
            ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (ok) {
            out.append(text, i, n);
            i += n;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

void SendToHost(const std::string& message, const std::string& title) {
    if (!t_call) {
        engine::Log::warning("host", "command " + title + " sent outside a renderer call: dropped");
        return;
    }
    JNIEnv* env = t_call->env;
    jclass type = env->GetObjectClass(t_call->renderer);
    jmethodID method =
        env->GetMethodID(type, "onHostCommand", "(Ljava/lang/String;Ljava/lang/String;)V");
    env->DeleteLocalRef(type);
    if (!method) {
        env->ExceptionClear();
        engine::Log::error("host", "the renderer has no onHostCommand(String, String)");
        return;
    }
    jstring jmessage = env->NewStringUTF(ModifiedUtf8(message).c_str());
    jstring jtitle = env->NewStringUTF(ModifiedUtf8(title).c_str());
    if (jmessage && jtitle) env->CallVoidMethod(t_call->renderer, method, jmessage, jtitle);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        engine::Log::warning("host", "the host failed on command " + title);
    }
    if (jmessage) env->DeleteLocalRef(jmessage);
    if (jtitle) env->DeleteLocalRef(jtitle);
}

// On a phone the engine's log goes to the platform's (logcat, tag "hophome").
void UsePlatformLog() {
#ifdef __ANDROID__
    static bool installed = false;
    if (installed) return;
    installed = true;
    engine::Log::setSink(
        [](engine::Log::Level level, const std::string& subsystem, const std::string& message) {
            const int priority = level == engine::Log::Level::Error     ? ANDROID_LOG_ERROR
                                 : level == engine::Log::Level::Warning ? ANDROID_LOG_WARN
                                                                        : ANDROID_LOG_INFO;
            __android_log_print(priority, "hophome", "%s: %s", subsystem.c_str(), message.c_str());
        });
#endif
}

// The game as the renderer-thread host runs it: the application's events,
// its files, and its commands going back to the renderer object.
void InstallApplication() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    UsePlatformLog();
    engine::SurfaceHost::Application app;
    app.launch = [] {
        // The options file goes where the save file goes.
        engine::FileUtils::getInstance()->setWritablePath(
            CEnviroment::Instance()->GetSelfStorageDir());
        Crypt::InstallResourceCipher();
        engine::setMessageBoxSink(SendToHost);
        return GameApp::Instance()->applicationDidFinishLaunching();
    };
    app.enterBackground = [] { GameApp::Instance()->applicationDidEnterBackground(); };
    app.enterForeground = [] { GameApp::Instance()->applicationWillEnterForeground(); };
    app.graphicsRestored = [] { GameApp::Instance()->OnDeviceReset(); };
    engine::SurfaceHost::getInstance()->setApplication(std::move(app));
}

// One download report on the renderer thread: the address as text, and the
// progress or result the host gave with it.
void ReportDownload(JNIEnv* env, jobject renderer, jstring url, jint value,
                    void (*report)(const char* url, int value)) {
    InRendererCall call(env, renderer);
    bool failed = false;
    JniText text(env, url, failed);
    report(text.get(), value);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_org_hophome_game_GameUtils_nativeSetResourceDirectory(JNIEnv* env,
                                                                                  jclass,
                                                                                  jstring dir) {
    bool failed = false;
    JniText text(env, dir, failed);
    if (!text.get()) return;
    // Searched before the "Resources/" the application adds at launch.
    engine::FileUtils::getInstance()->addSearchPath(text.get());
}

JNIEXPORT void JNICALL Java_org_hophome_game_GameUtils_nativeSetEnviroment(JNIEnv* env, jclass,
                                                                           jstring storageDir,
                                                                           jstring packageName,
                                                                           jstring userId,
                                                                           jstring language) {
    UsePlatformLog();
    bool failed = false;
    JniText dir(env, storageDir, failed);
    JniText package(env, packageName, failed);
    JniText user(env, userId, failed);
    JniText lang(env, language, failed);
    NativeSetEnviroment(dir.get(), package.get(), user.get(), lang.get());
}

JNIEXPORT void JNICALL Java_org_hophome_game_GameRenderer_nativeOnDownloadProgress(JNIEnv* env,
                                                                                   jobject renderer,
                                                                                   jstring url,
                                                                                   jint progress) {
    ReportDownload(env, renderer, url, progress, NativeOnDownloadProgress);
}

JNIEXPORT void JNICALL Java_org_hophome_game_GameRenderer_nativeOnDownloadComplete(JNIEnv* env,
                                                                                   jobject renderer,
                                                                                   jstring url,
                                                                                   jint result) {
    ReportDownload(env, renderer, url, result, NativeOnDownloadComplete);
}

JNIEXPORT void JNICALL Java_org_hophome_game_GameRenderer_nativeOnMessage(JNIEnv* env,
                                                                          jobject renderer, jint id,
                                                                          jint param,
                                                                          jstring text) {
    InRendererCall call(env, renderer);
    bool failed = false;
    JniText message(env, text, failed);
    NativeOnMessage(id, param, message.get());
}

// The renderer thread's calls (android.opengl.GLSurfaceView.Renderer and the
// view's input and lifecycle, queued onto that thread by the host).
#define HOPHOME_RENDERER(name) Java_org_hophome_game_GameRenderer_##name

JNIEXPORT void JNICALL HOPHOME_RENDERER(nativeSurfaceCreated)(JNIEnv* env, jobject renderer,
                                                              jint width, jint height) {
    InRendererCall call(env, renderer);
    InstallApplication();
    engine::SurfaceHost::getInstance()->surfaceCreated(width, height);
}

JNIEXPORT void JNICALL HOPHOME_RENDERER(nativeSurfaceChanged)(JNIEnv* env, jobject renderer,
                                                              jint width, jint height) {
    InRendererCall call(env, renderer);
    engine::SurfaceHost::getInstance()->surfaceChanged(width, height);
}

JNIEXPORT void JNICALL HOPHOME_RENDERER(nativeSurfaceLost)(JNIEnv* env, jobject renderer) {
    InRendererCall call(env, renderer);
    engine::SurfaceHost::getInstance()->surfaceLost();
}

JNIEXPORT void JNICALL HOPHOME_RENDERER(nativeDrawFrame)(JNIEnv* env, jobject renderer,
                                                         jfloat seconds) {
    InRendererCall call(env, renderer);
    engine::SurfaceHost::getInstance()->drawFrame(seconds);
}

JNIEXPORT void JNICALL HOPHOME_RENDERER(nativeTouchesBegin)(JNIEnv* env, jobject renderer, jint id,
                                                            jfloat x, jfloat y) {
    InRendererCall call(env, renderer);
    engine::SurfaceHost::getInstance()->touchBegan(id, x, y);
}

JNIEXPORT void JNICALL HOPHOME_RENDERER(nativeTouchesMove)(JNIEnv* env, jobject renderer, jint id,
                                                           jfloat x, jfloat y) {
    InRendererCall call(env, renderer);
    engine::SurfaceHost::getInstance()->touchMoved(id, x, y);
}

JNIEXPORT void JNICALL HOPHOME_RENDERER(nativeTouchesEnd)(JNIEnv* env, jobject renderer, jint id,
                                                          jfloat x, jfloat y) {
    InRendererCall call(env, renderer);
    engine::SurfaceHost::getInstance()->touchEnded(id, x, y);
}

JNIEXPORT void JNICALL HOPHOME_RENDERER(nativeTouchesCancel)(JNIEnv* env, jobject renderer, jint id,
                                                             jfloat x, jfloat y) {
    InRendererCall call(env, renderer);
    engine::SurfaceHost::getInstance()->touchCancelled(id, x, y);
}

JNIEXPORT void JNICALL HOPHOME_RENDERER(nativeKeyBack)(JNIEnv* env, jobject renderer) {
    InRendererCall call(env, renderer);
    engine::SurfaceHost::getInstance()->backKey();
}

JNIEXPORT void JNICALL HOPHOME_RENDERER(nativePause)(JNIEnv* env, jobject renderer) {
    InRendererCall call(env, renderer);
    engine::SurfaceHost::getInstance()->pause();
}

JNIEXPORT void JNICALL HOPHOME_RENDERER(nativeResume)(JNIEnv* env, jobject renderer) {
    InRendererCall call(env, renderer);
    engine::SurfaceHost::getInstance()->resume();
}

}  // extern "C"
