// What the host told the library about its surroundings, and the screen facts
// worked out at launch.
#pragma once

#include <string>

// CEnviroment keeps the four texts the host passes in before the game starts
// (storage directory, package name, user id, language) and the screen facts the
// application records at launch (aspect factors, scale, resource path). Until
// Init runs every text is empty, the scale is 1 and both aspect factors are 1.
// Main thread only; the singleton lives from its first Instance() to process exit.
class CEnviroment {
public:
    static CEnviroment* Instance();
    static constexpr const char* kDefaultLanguage = "en";
    // language when it is a safe language code (or empty), else kDefaultLanguage.
    static std::string SafeLanguage(const std::string& language);

    // Stores the host's texts (a non-empty storage directory gains a trailing
    // "/"; a relative one is made absolute against the working directory) and
    // makes the storage directory and then the private storage directory,
    // mode 0777; an existing directory or a failure is ignored. Null pointers
    // are read as empty texts. With both the storage directory and the
    // package name empty there is no storage: nothing is made. A language
    // that is not a short code of letters, '-' and '_' (at most 15, a letter
    // first) is replaced by kDefaultLanguage with a log line: it names files
    // of the resources.
    void Init(const char* externalStorageDir, const char* packageName, const char* userId,
              const char* appId, const char* language);

    // Called once at launch with the window size in pixels, before the design
    // resolution is applied: works out the aspect factors that undo the
    // exact-fit stretch and appends the resource path to the file search paths.
    void SetScreenSize(int width, int height);

    // The external storage directory + package name + "/", always absolute;
    // empty while there is no storage (Init not run, or given neither a
    // storage directory nor a package name). Nothing may then be written or
    // downloaded: the game plays in memory.
    std::string GetSelfStorageDir() const;
    bool HasStorage() const { return !selfStorageDir_.empty(); }
    std::string GetExternalStorageDir() const { return externalStorageDir_; }
    std::string GetPackageName() const { return packageName_; }
    std::string GetAppID() const { return appId_; }
    std::string GetUserID() const { return userId_; }
    std::string GetLanguage() const { return language_; }
    std::string GetResourcePath() const { return resourcePath_; }
    int GetScale() const { return scale_; }
    bool IsXLargeScreen() const { return xLargeScreen_; }
    float GetScaleX() const { return scaleX_; }
    float GetScaleY() const { return scaleY_; }
    // Whether the host has a keyboard (the desktop program says so at
    // start; a phone host never does): the play scene then shows its key
    // legend and marks the rabbit the keys move.
    void SetKeyboard(bool keyboard) { keyboard_ = keyboard; }
    bool HasKeyboard() const { return keyboard_; }

private:
    CEnviroment() = default;

    std::string externalStorageDir_;
    std::string selfStorageDir_;
    std::string packageName_;
    std::string appId_;
    std::string userId_;
    std::string resourcePath_;
    std::string language_;
    int scale_ = 1;
    bool xLargeScreen_ = false;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    bool keyboard_ = false;
};
