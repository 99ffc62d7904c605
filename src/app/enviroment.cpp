#include "app/enviroment.h"

#include <sys/stat.h>

#include <cctype>

#include "engine/core/log.h"
#include "engine/platform/file_utils.h"

std::string CEnviroment::SafeLanguage(const std::string& language) {
    constexpr size_t kLongest = 15;  // "zh-Hant-TW", "sr_Latn" and the like fit
    bool ok = !language.empty() && language.size() <= kLongest &&
              std::isalpha(static_cast<unsigned char>(language[0]));
    for (char c : language)
        ok = ok && c > 0 && (std::isalpha(static_cast<unsigned char>(c)) || c == '-' || c == '_');
    if (ok || language.empty()) return language;
    engine::Log::warning("app", "the host's language \"" + language.substr(0, 40) +
                                    "\" is not a language code: using " + kDefaultLanguage);
    return kDefaultLanguage;
}

CEnviroment* CEnviroment::Instance() {
    static CEnviroment env;
    return &env;
}

void CEnviroment::Init(const char* externalStorageDir, const char* packageName, const char* userId,
                       const char* appId, const char* language) {
    // A relative directory is taken against the working directory of now:
    // files there are read through the search paths, which never hold the
    // working directory, and written by the path as given, so a relative
    // path would read one file and write another.
    externalStorageDir_ =
        engine::FileUtils::absolutePath(externalStorageDir ? externalStorageDir : "");
    if (!externalStorageDir_.empty() && externalStorageDir_.back() != '/')
        externalStorageDir_ += '/';
    packageName_ = packageName ? packageName : "";
    appId_ = appId ? appId : "";
    userId_ = userId ? userId : "";
    language_ = SafeLanguage(language ? language : "");
    selfStorageDir_.clear();
    if (externalStorageDir_.empty() && packageName_.empty()) return;  // nothing to store in
    selfStorageDir_ = engine::FileUtils::absolutePath(externalStorageDir_ + packageName_ + "/");
    // Failures show later, when a file cannot be written there.
    if (!externalStorageDir_.empty()) ::mkdir(externalStorageDir_.c_str(), 0777);
    ::mkdir(selfStorageDir_.c_str(), 0777);
}

void CEnviroment::SetScreenSize(int width, int height) {
    scale_ = 2;
    resourcePath_ = "Resources/";
    if (width > 640 && height > 640) xLargeScreen_ = true;
    // A window without area (a minimised desktop window reports 0) has no
    // ratio: the factors keep their values rather than becoming 0 or NaN and
    // making every corrected node vanish.
    if (width > 0 && height > 0) {
        const float ratio = static_cast<float>(width) / static_cast<float>(height);
        const float design = 400.0f / 640.0f;
        if (ratio > design) {
            scaleX_ = design / ratio;
        } else {
            scaleY_ = ratio / design;
        }
    }
    engine::FileUtils::getInstance()->addSearchPath(resourcePath_);
}

std::string CEnviroment::GetSelfStorageDir() const {
    return selfStorageDir_;
}
