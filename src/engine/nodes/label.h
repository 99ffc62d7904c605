// A text label drawn with a TrueType font.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/render/render_command.h"
#include "engine/render/texture2d.h"

namespace engine {

struct FontHandle;

// The font a Label uses: a font file (read through FileUtils, so enciphered
// fonts decipher) and its size in points (design units).
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    TTFConfig() = default;
    TTFConfig(const std::string& path, float size) : fontFilePath(path), fontSize(size) {}
};

enum class TextHAlignment { LEFT, CENTER, RIGHT };

// Label renders its text with SDL2_ttf into a texture of its own when it is
// made, and again after every change of text, font, alignment, line width or
// text colour (a setter given what the label already has renders nothing).
// A render shapes the text and blends every glyph (the first use of a glyph
// at a size also hints it), so give what is known (alignment, width, colour)
// to createWithTTF rather than to the setters right after it. Lines
// break at line feeds and, with a maximum line width (design units, 0 for
// none), between words that would run past it; alignment places each line
// within the widest. Content size is the rendered picture's size, (0, 0) for
// an empty text or without a font. Anchor defaults to the centre. The node's
// colour and opacity modulate the text colour.
class Label : public Node {
public:
    // A label without a font (it draws nothing until setTTFConfig succeeds).
    static Label* create();
    // Rendered once, with all of these. Null when the font cannot be read.
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment alignment = TextHAlignment::LEFT,
                                int maxLineWidth = 0,
                                const Color4B& textColor = Color4B(255, 255, 255, 255));

    // Starts reading (and deciphering) a font file on a helper thread, and
    // opening it at each of sizes (points) on helpers of their own, each
    // drawing the printable ASCII characters once so that the font keeps
    // their outlines and pictures. The first label of that file then takes
    // the bytes read instead of reading them itself, and the first label of
    // one of those sizes takes the font opened (both wait for work still
    // under way). Bytes are kept for the process, as every label's font's
    // are. A name the search paths do not find now, or a file read already,
    // starts nothing; a read that fails leaves the first label to read the
    // file again, with the log lines of its own read. A file or size no label
    // uses costs only the helpers' work and its memory. Main thread.
    static void preloadFont(const std::string& file, const std::vector<int>& sizes = {});

    // False (and nothing changed) when the file is missing, unreadable or not a
    // font, or the size is not 1 to 1024 points.
    virtual bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return config_; }

    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return text_; }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setAlignment(TextHAlignment alignment);
    TextHAlignment getAlignment() const { return alignment_; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }

    Texture2D* getTexture() const { return texture_.get(); }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    explicit Label(TextHAlignment alignment = TextHAlignment::LEFT);
    ~Label() override;

    // What createWithTTF sets up, for labels of derived classes; renders once.
    // False (and nothing changed) as for setTTFConfig.
    bool initWithTTF(const TTFConfig& config, const std::string& text, int maxLineWidth,
                     const Color4B& textColor);

private:
    bool openTTF(const TTFConfig& config);
    void render();

    TTFConfig config_;
    std::shared_ptr<FontHandle> font_;
    std::string text_;
    float maxLineWidth_ = 0;
    TextHAlignment alignment_;
    Color4B textColor_{255, 255, 255, 255};
    RefPtr<Texture2D> texture_;
    QuadCommand command_;
};

}  // namespace engine
