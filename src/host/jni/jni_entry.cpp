// The host's four native entry points, under the JNI names of its classes
// org.hophome.game.GameUtils (nativeSetEnviroment) and
// org.hophome.game.GameRenderer (the other three); see java/ for both.
#include <jni.h>

#include "app/native_bridge.h"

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

// The two download reports: the address as text, then the number.
void ReportDownload(JNIEnv* env, jstring url, jint value, void (*report)(const char*, int)) {
    bool failed = false;
    JniText text(env, url, failed);
    report(text.get(), value);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_org_hophome_game_GameUtils_nativeSetEnviroment(JNIEnv* env, jobject,
                                                                           jstring storageDir,
                                                                           jstring packageName,
                                                                           jstring userId,
                                                                           jstring language) {
    bool failed = false;
    JniText dir(env, storageDir, failed);
    JniText package(env, packageName, failed);
    JniText user(env, userId, failed);
    JniText lang(env, language, failed);
    NativeSetEnviroment(dir.get(), package.get(), user.get(), lang.get());
}

JNIEXPORT void JNICALL Java_org_hophome_game_GameRenderer_nativeOnDownloadProgress(JNIEnv* env,
                                                                                   jobject,
                                                                                   jstring url,
                                                                                   jint progress) {
    ReportDownload(env, url, progress, NativeOnDownloadProgress);
}

JNIEXPORT void JNICALL Java_org_hophome_game_GameRenderer_nativeOnDownloadComplete(JNIEnv* env,
                                                                                   jobject,
                                                                                   jstring url,
                                                                                   jint result) {
    ReportDownload(env, url, result, NativeOnDownloadComplete);
}

JNIEXPORT void JNICALL Java_org_hophome_game_GameRenderer_nativeOnMessage(JNIEnv* env, jobject,
                                                                          jint id, jint param,
                                                                          jstring text) {
    bool failed = false;
    JniText message(env, text, failed);
    NativeOnMessage(id, param, message.get());
}

}  // extern "C"
