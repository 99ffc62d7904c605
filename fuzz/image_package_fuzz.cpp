// Fuzzes the runtime atlases with arbitrary picture bytes: the bytes become
// the one entry of a file package, which is added to a small atlas (the kind
// chosen by the first byte) and to a growing list of atlases, then drawn
// from.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/file_package.h"
#include "engine/core/autorelease_pool.h"
#include "engine/nodes/sprite.h"
#include "engine/render/image.h"
#include "res/image_package.h"
#include "res/image_packages.h"

namespace {

void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Deciphered package content holding data under the name "icon.png".
std::vector<unsigned char> packageOf(const uint8_t* data, size_t size) {
    std::vector<unsigned char> content;
    put32(content, 1);
    put32(content, CFilePackage::kMagic);
    put32(content, 1);
    put32(content, 12 + 40);
    put32(content, static_cast<uint32_t>(size));
    char name[32] = "icon.png";
    content.insert(content.end(), name, name + sizeof name);
    content.insert(content.end(), data, data + size);
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        engine::Image::initDecoders();
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) return 0;
    const bool alpha = size == 0 || (data[0] & 1) == 0;
    const std::vector<unsigned char> content = packageOf(data, size);
    CFilePackage package;
    if (!package.LoadFromMemory(content.data(), content.size())) return 0;

    CImagePackage atlas(64, 40, alpha);
    if (atlas.Add(&package, "icon.png")) {
        if (engine::Sprite* sprite = atlas.CreateSprite("icon.png")) (void)sprite->getContentSize();
        atlas.OnGlRestoreChanged(true);
    }
    CImagePackages packages(128, 128, alpha);
    packages.Add(&package, "icon.png");
    packages.Add(&package, "icon.png");
    (void)packages.CreateSprite("icon.png");
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
