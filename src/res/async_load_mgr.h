// Background loading of sprite sheets, counted so a splash can show progress.
#pragma once

#include <functional>
#include <string>

// Sheets of res.txt that scenes cannot work without (their lists' names).
constexpr const char kMenuSheet[] = "menu.plist.cpt";
constexpr const char kGameSheet[] = "game.plist.cpt";

// CAsyncLoadMgr puts sprite sheets into the engine's sprite-frame cache with
// their images decoded off the main thread. A counted request raises the
// total at once and the completion count when its image has been answered;
// both counts only grow. The engine answers every request exactly once, also
// for a missing or undecodable image (whose frames are then simply absent),
// so a bad sheet never holds the counts apart. Answers arrive at the start of
// a later frame on the main thread. The singleton lives from its first
// Instance() to process exit. Main thread only.
class CAsyncLoadMgr {
public:
    using Callback = std::function<void(const std::string& plist, const std::string& image)>;

    static CAsyncLoadMgr* Instance();

    // A counted request for the frame list plist with its image file image
    // (both full resource names, ".cpt" included). Returns the new total.
    int AddPlist(const std::string& plist, const std::string& image);
    // An uncounted request: when the image has been answered the frames are
    // added (if it loaded) and callback(plist, image) runs, whether or not
    // the image could be read.
    void AddPlist(const std::string& plist, const std::string& image, Callback callback);

    // Counted like the first AddPlist; when the sheet did not load (a log line
    // names it), onFailure runs before the request counts as answered, so
    // requests it makes (a fallback sheet) join the total first and the
    // counts never meet in between.
    int AddPlistWithFallback(const std::string& plist, const std::string& image,
                             std::function<void()> onFailure);

    // The per-language text sheet the splash settled on (the English one after
    // a fallback), as its list's name; empty until the splash asked for one.
    // Scenes that draw its frames need it loaded.
    const std::string& GetTextSheet() const { return textSheet_; }
    void SetTextSheet(const std::string& plist) { textSheet_ = plist; }

    int GetTotalCount() const { return totalCount_; }
    int GetCompleteCount() const { return completeCount_; }
    // Every counted request has been answered (also when none was made).
    bool IsCompleted() const { return completeCount_ == totalCount_; }

private:
    CAsyncLoadMgr() = default;
    void Request(const std::string& plist, const std::string& image, std::function<void()> done);

    std::string textSheet_;
    int totalCount_ = 0;
    int completeCount_ = 0;
};
