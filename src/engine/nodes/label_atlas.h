// A one-line label drawn from a character-map image.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/render/render_command.h"
#include "engine/render/texture2d.h"

namespace engine {

// LabelAtlas shows a string with a character map: one image of equal cells,
// left to right and then top to bottom, holding consecutive character codes
// from a first one. Each byte of the string is one cell wide; bytes with no
// cell in the map leave a blank cell. Content size is (length x cell width,
// cell height); the anchor defaults to (0, 0). Colour and opacity modulate.
class LabelAtlas : public Node {
public:
    // The map image is read through the texture cache (enciphered names
    // decipher). Null when it cannot be read or the cell size is not positive.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile,
                              int itemWidth, int itemHeight, int startCharMap);

    // For subclasses that build themselves; false as create's null.
    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                        int itemHeight, int startCharMap);
    bool initWithString(const std::string& text, Texture2D* charMap, int itemWidth, int itemHeight,
                        int startCharMap);

    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return text_; }
    Texture2D* getTexture() const { return texture_.get(); }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    LabelAtlas();
    ~LabelAtlas() override;

private:
    void rebuild();

    std::string text_;
    RefPtr<Texture2D> texture_;
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    int startChar_ = 0;
    QuadCommand command_;
};

}  // namespace engine
