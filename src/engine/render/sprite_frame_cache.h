// Every named sprite frame the game can draw.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/core/ref.h"
#include "engine/platform/value.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// SpriteFrameCache maps frame names to frames. Sheets are described by XML
// property lists: a "frames" dictionary whose entries give, per frame name,
// "frame" ({{x,y},{w,h}} in texture pixels), "offset" ({x,y}), "rotated",
// "sourceColorRect" and "sourceSize" (the keys "textureRect", "spriteOffset",
// "textureRotated" and "spriteSourceSize" are read too). A sheet is
// remembered by its list's file name so its frames can be removed together.
// A name already in the cache is replaced by a later sheet. Main thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Reads the list and loads its texture (synchronously) from the
    // "textureFileName" in its metadata, resolved beside the list; when the
    // list names none, from the list's name with ".plist" replaced by ".png".
    // Nothing is added when the list or the texture cannot be read; a log
    // line then names the sheet.
    void addSpriteFramesWithFile(const std::string& plist);
    // The same with a texture file name, or with a ready texture.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // In the background: the picture and the list are read (and the list
    // parsed) on the texture cache's loader threads; the frames are added on
    // the main thread when the picture arrives (TextureCache::addImageAsync),
    // and then done runs with the texture, null when the picture could not be
    // read (nothing is added then). The same log lines as above name a sheet
    // whose list is missing or empty.
    void addSpriteFramesAsync(const std::string& plist, const std::string& textureFile,
                              std::function<void(Texture2D* texture)> done);
    // From an already parsed list (the "frames"/"metadata" dictionary).
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture,
                                       const std::string& plistName = std::string());
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Null when the cache has no frame of that name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // True when the list plist was loaded and gave at least one frame.
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames the list names (whichever sheet they now come from).
    void removeSpriteFramesFromFile(const std::string& plist);
    // Removes every frame nothing but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

    size_t getFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    // The frames of a list read already (empty when it could not be), with
    // the log lines of a list missing or without frames.
    void addSpriteFramesWithList(const std::string& plist, const ValueMap& list,
                                 Texture2D* texture);

    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, std::set<std::string>> sheets_;  // list file -> frame names
};

}  // namespace engine
