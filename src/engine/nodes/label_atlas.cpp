/*
 * Turns a string into textured quads, one per byte that has a cell in a character-map texture.
 * Both init paths end in setString, which stores the text, sizes the node and has rebuild fill the
 * quad list; draw then refreshes the command's state and submits that list unchanged.
 */
#include "engine/nodes/label_atlas.h"

#include "engine/render/renderer.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"

namespace engine {

LabelAtlas::LabelAtlas() = default;
LabelAtlas::~LabelAtlas() = default;

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                               int itemWidth, int itemHeight, int startCharMap) {
    return autoreleased(new LabelAtlas(), [&](LabelAtlas* label) {
        return label->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile,
                                int itemWidth, int itemHeight, int startCharMap) {
    return initWithString(text, TextureCache::getInstance()->addImage(charMapFile), itemWidth,
                          itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* charMap, int itemWidth,
                                int itemHeight, int startCharMap) {
    if (!init() || !charMap || itemWidth <= 0 || itemHeight <= 0) return false;
    texture_ = charMap;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startCharMap;
    // The texture and cell size must be set before this call, because setString uses them to size
    // the node and cut the quads.
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize(
        Size(static_cast<float>(text_.size() * itemWidth_), static_cast<float>(itemHeight_)));
    rebuild();
}

void LabelAtlas::rebuild() {
    command_.clearQuads();
    // Until a texture is set the cell size is still 0, so this check also guards the divisions
    // below.
    if (!texture_) return;
    const int columns = texture_->getPixelsWide() / itemWidth_;
    const int rows = texture_->getPixelsHigh() / itemHeight_;
    if (columns <= 0 || rows <= 0) return;
    for (size_t i = 0; i < text_.size(); ++i) {
        // The cast keeps bytes above 127 from turning negative where char is signed. With a first
        // code of 48, 10 x 20 cells and 5 columns, '7' (55) gives cell 7, so column 2, row 1 and a
        // source corner of (20, 20); '.' (46) gives -2 and leaves a gap.
        const int cell = static_cast<unsigned char>(text_[i]) - startChar_;
        if (cell < 0 || cell >= columns * rows) continue;
        const Rect tex(static_cast<float>((cell % columns) * itemWidth_),
                       static_cast<float>((cell / columns) * itemHeight_),
                       static_cast<float>(itemWidth_), static_cast<float>(itemHeight_));
        command_.addQuad(Rect(static_cast<float>(i * itemWidth_), 0, static_cast<float>(itemWidth_),
                              static_cast<float>(itemHeight_)),
                         tex, false);
    }
}

void LabelAtlas::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!texture_ || command_.getQuads().empty()) return;
    command_.init(getGlobalZOrder(), texture_.get(), transform,
                  Color4B(getDisplayedColor(), getDisplayedOpacity()));
    renderer->addCommand(&command_);
}

}  // namespace engine
