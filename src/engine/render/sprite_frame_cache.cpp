/*
 * Turns property lists into named frames and keeps them for lookup. The loading calls differ in
 * where the list and texture come from, but all end in addSpriteFramesWithDictionary, which fills
 * two maps: frames_ owns the frames by name, and sheets_ records which names each list gave.
 * Removal by list walks the recorded names, so both maps must be kept in step when loading
 * changes. The asynchronous path parses the list during preparation and touches the maps only in
 * its completion callback.
 */
#include "engine/render/sprite_frame_cache.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/plist.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {

// Pulls every number out of "{{x,y},{w,h}}" or "{x,y}"; missing ones read as 0.
std::vector<float> numbers(const std::string& text, size_t want) {
    // Braces and commas are merely skipped: "{{2,3},{30,40}}" gives 2, 3, 30, 40.
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p && out.size() < want) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            // A lone sign or dot is not a number and strtod does not advance, so step over it or
            // the loop would never end.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(static_cast<float>(v));
            p = end;
        } else {
            ++p;
        }
    }
    // Callers index the result without checking its size, so a short text is padded: "{5}" read as
    // a point is (5, 0).
    out.resize(want, 0.0f);
    return out;
}

Rect rectFrom(const Value& v) {
    auto n = numbers(v.asString(), 4);
    return Rect(n[0], n[1], n[2], n[3]);
}

Vec2 pointFrom(const Value& v) {
    auto n = numbers(v.asString(), 2);
    return Vec2(n[0], n[1]);
}

Size sizeFrom(const Value& v) {
    auto n = numbers(v.asString(), 2);
    return Size(n[0], n[1]);
}

// The first key wins when both are present. The pointer goes into m and must not outlive it.
const Value* find(const ValueMap& m, const char* key, const char* alternative = nullptr) {
    auto it = m.find(key);
    if (it != m.end()) return &it->second;
    if (alternative) {
        it = m.find(alternative);
        if (it != m.end()) return &it->second;
    }
    return nullptr;
}

// The size test comes first, as the unsigned subtraction would wrap for a text shorter than the
// tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return &instance;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    ValueMap dict = getValueMapFromFile(plist);
    if (dict.empty()) {
        Log::error("render", "cannot load the sheet " + plist + ": its list cannot be read");
        return;
    }
    std::string texture;
    if (const Value* meta = find(dict, "metadata"))
        if (const Value* name = find(meta->asValueMap(), "textureFileName"))
            texture = name->asString();
    std::string dir;
    const size_t slash = plist.find_last_of('/');
    // The slash is kept, so "ui/menu.plist" naming "menu.png" gives "ui/menu.png"; a list without
    // a folder leaves dir empty.
    if (slash != std::string::npos) dir = plist.substr(0, slash + 1);
    const bool ciphered = endsWith(plist, ".cpt");
    if (texture.empty()) {
        // Both endings come off in turn: "ui/menu.plist.cpt" becomes "ui/menu.plist", then
        // "ui/menu", and the picture is "ui/menu.png" before the ending added below.
        std::string base = ciphered ? plist.substr(0, plist.size() - 4) : plist;
        if (endsWith(base, ".plist")) base.resize(base.size() - 6);
        texture = base + ".png";
    } else {
        texture = dir + texture;
    }
    // A deciphered list names its picture plainly; the picture is stored
    // enciphered beside it.
    if (ciphered && !endsWith(texture, ".cpt")) texture += ".cpt";
    Texture2D* t = TextureCache::getInstance()->addImage(texture);
    if (!t) {
        Log::error("render", "cannot load the sheet " + plist + ": its picture " + texture +
                                 " cannot be read");
        return;
    }
    addSpriteFramesWithDictionary(dict, t, plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
    // The picture is loaded first, so the list is not read at all when it fails.
    Texture2D* t = TextureCache::getInstance()->addImage(textureFile);
    if (!t) {
        Log::error("render", "cannot load the sheet " + plist + ": its picture " + textureFile +
                                 " cannot be read");
        return;
    }
    addSpriteFramesWithFile(plist, t);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) return;
    addSpriteFramesWithList(plist, getValueMapFromFile(plist), texture);
}

void SpriteFrameCache::addSpriteFramesWithList(const std::string& plist, const ValueMap& list,
                                               Texture2D* texture) {
    if (list.empty()) {
        Log::error("render", "cannot load the sheet " + plist + ": its list cannot be read");
        return;
    }
    addSpriteFramesWithDictionary(list, texture, plist);
    // A list can be readable and still give nothing, when "frames" is absent or each entry lacks a
    // usable rectangle; the recorded names tell.
    if (!isSpriteFramesWithFileLoaded(plist))
        Log::error("render", "cannot load the sheet " + plist + ": its list has no frames");
}

void SpriteFrameCache::addSpriteFramesAsync(const std::string& plist,
                                            const std::string& textureFile,
                                            std::function<void(Texture2D* texture)> done) {
    // Written by whichever thread prepares, read on the main thread after it.
    auto list = std::make_shared<ValueMap>();
    // Both callbacks share the list, which keeps it alive until the later one is gone. The last
    // argument fills it, and the one before reads it.
    TextureCache::getInstance()->addImageAsync(
        textureFile,
        [this, plist, list, done = std::move(done)](Texture2D* texture) {
            if (texture) addSpriteFramesWithList(plist, *list, texture);
            // Runs after the frames are added, so done can already look them up; it is called with
            // null on failure too.
            if (done) done(texture);
        },
        [plist, list] { *list = getValueMapFromFile(plist); });
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture,
                                                     const std::string& plistName) {
    if (!texture) return;
    const Value* frames = find(dictionary, "frames");
    if (!frames) return;
    // The record is made even if no entry proves usable, which is why isSpriteFramesWithFileLoaded
    // also asks for a name in it.
    std::set<std::string>& sheet = sheets_[plistName];
    for (const auto& entry : frames->asValueMap()) {
        const ValueMap& f = entry.second.asValueMap();
        const Value* rect = find(f, "frame", "textureRect");
        if (!rect) continue;
        Rect r = rectFrom(*rect);
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        const Value* offset = find(f, "offset", "spriteOffset");
        const Value* rotated = find(f, "rotated", "textureRotated");
        const Value* source = find(f, "sourceSize", "spriteSourceSize");
        // Without a source size, or with one such as "{0,0}", the picture counts as untrimmed and
        // takes the rectangle's size.
        Size original = source ? sizeFrom(*source) : r.size;
        if (original.width <= 0 || original.height <= 0) original = r.size;
        SpriteFrame* frame = SpriteFrame::create(texture, r, rotated && rotated->asBool(),
                                                 offset ? pointFrom(*offset) : Vec2(), original);
        // Replacing a name drops only the cache's hold on the old frame; whoever else holds that
        // frame keeps it.
        frames_[entry.first] = frame;
        sheet.insert(entry.first);
    }
}

// No sheet records this name, so it goes with a sheet only if that list holds the same name.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) frames_[name] = frame;
}

// The pointer is borrowed: a caller that keeps it past a removal must hold its own reference.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    const auto it = sheets_.find(plist);
    return it != sheets_.end() && !it->second.empty();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto sheet = sheets_.find(plist);
    if (sheet == sheets_.end()) {
        // Not added under this name: go by the names the list itself holds.
        ValueMap dict = getValueMapFromFile(plist);
        // An unreadable list has no "frames", so nothing is removed.
        if (const Value* frames = find(dict, "frames"))
            for (const auto& entry : frames->asValueMap()) frames_.erase(entry.first);
        return;
    }
    // Names already removed singly are passed over, as erasing an absent key does nothing. The
    // record goes last because the loop walks it.
    for (const auto& name : sheet->second) frames_.erase(name);
    sheets_.erase(sheet);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the map's own reference. erase returns the next entry, since the erased
        // iterator can no longer be advanced.
        if (it->second->getReferenceCount() == 1)
            it = frames_.erase(it);
        else
            ++it;
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    sheets_.clear();
}

}  // namespace engine
