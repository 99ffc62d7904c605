// Fuzzes the property-list reader with arbitrary bytes, and hands whatever it
// read to the sprite-frame cache as a sheet description (frame rectangles,
// offsets and sizes parsed from text).
#include <cstddef>
#include <cstdint>

#include "engine/core/autorelease_pool.h"
#include "engine/platform/plist.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture2d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ValueMap map = engine::parsePlistDictionary(data, size);
    static engine::Texture2D* texture = [] {
        const unsigned char px[4 * 4 * 4] = {};
        auto* t = new engine::Texture2D();
        t->initWithData(px, engine::Texture2D::PixelFormat::RGBA8888, 4, 4, engine::Size(4, 4));
        return t;
    }();
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithDictionary(map, texture, "fuzz.plist");
    cache->removeSpriteFramesFromFile("fuzz.plist");
    cache->removeSpriteFrames();
    engine::AutoreleasePool::getInstance()->clear();
    for (const auto& entry : map) (void)entry.second.asString();
    return 0;
}
