/*
 * Keeps two sets of values for a label: the logical position and scale that callers set and read,
 * and the corrected ones handed to the engine. Each setter records the logical value, then passes
 * on the scale times scaleFactor_ or y plus Shift(). Since the shift depends on the font size, it
 * has to be applied again whenever the font is set.
 */
#include "ui/localize_label.h"

#include "engine/platform/file_utils.h"
#include "ui/localize.h"

CLocalizeLabel* CLocalizeLabel::createWithTTF(const engine::TTFConfig& fontConfig,
                                              const std::string& text,
                                              engine::TextHAlignment alignment, int maxLineWidth,
                                              const engine::Color4B& textColor) {
    CLocalize* loc = CLocalize::Instance();
    return createWithTTF(loc->GetFontY(), loc->GetFontScale(), fontConfig, text, alignment,
                         maxLineWidth, textColor);
}

CLocalizeLabel* CLocalizeLabel::createWithTTF(float fontY, float fontScale,
                                              const engine::TTFConfig& fontConfig,
                                              const std::string& text,
                                              engine::TextHAlignment alignment, int maxLineWidth,
                                              const engine::Color4B& textColor) {
    return engine::autoreleased(
        new CLocalizeLabel(alignment, fontY, fontScale), [&](CLocalizeLabel* label) {
            if (!engine::FileUtils::getInstance()->isFileExist(fontConfig.fontFilePath) ||
                !label->initWithTTF(fontConfig, text, maxLineWidth, textColor))
                return false;
            // The constructor placed the label before this font was set, so y is applied once more
            // now that Shift() knows the size.
            label->setPositionY(label->logicalY_);  // the shift of the font's size
            return true;
        });
}

CLocalizeLabel::CLocalizeLabel(engine::TextHAlignment alignment, float fontY, float fontScale)
    : engine::Label(alignment), yOffsetFactor_(fontY * fontScale), scaleFactor_(fontScale) {
    // Goes through this class's setter, so the engine's scale starts at scaleFactor_ while callers
    // read 1.
    setScale(1.0f);
    setPosition(0.0f, 0.0f);
}

float CLocalizeLabel::Shift() const {
    // The size is cut to a whole number first. With font y 0.1, font scale 0.9 and size 40 the
    // text moves up by 3.6.
    return static_cast<float>(static_cast<int>(getTTFConfig().fontSize)) * yOffsetFactor_;
}

void CLocalizeLabel::setScaleX(float scale) {
    logicalScaleX_ = scale;
    engine::Label::setScaleX(scale * scaleFactor_);
}

void CLocalizeLabel::setScaleY(float scale) {
    logicalScaleY_ = scale;
    engine::Label::setScaleY(scale * scaleFactor_);
}

void CLocalizeLabel::setScale(float scale) {
    setScale(scale, scale);
}

void CLocalizeLabel::setScale(float scaleX, float scaleY) {
    logicalScaleX_ = scaleX;
    logicalScaleY_ = scaleY;
    engine::Label::setScale(scaleX * scaleFactor_, scaleY * scaleFactor_);
}

float CLocalizeLabel::getScale() const {
    // Undoes the correction: with a factor of 0.8, a scale set to 2 is drawn at 1.6 and read back
    // as 2.
    return engine::Label::getScale() / scaleFactor_;
}

void CLocalizeLabel::setPosition(const engine::Vec2& position) {
    setPosition(position.x, position.y);
}

void CLocalizeLabel::setPosition(float x, float y) {
    logicalY_ = y;
    engine::Label::setPosition(engine::Vec2(x, y + Shift()));
}

const engine::Vec2& CLocalizeLabel::getPosition() const {
    // The result refers to this member, which the next call rewrites; copy it to keep an earlier
    // position.
    logicalPosition_ = engine::Vec2(engine::Label::getPosition().x, logicalY_);
    return logicalPosition_;
}

void CLocalizeLabel::getPosition(float* x, float* y) const {
    if (x) *x = engine::Label::getPosition().x;
    if (y) *y = logicalY_;
}

void CLocalizeLabel::setPositionY(float y) {
    logicalY_ = y;
    engine::Label::setPosition(engine::Vec2(engine::Label::getPosition().x, y + Shift()));
}

bool CLocalizeLabel::setTTFConfig(const engine::TTFConfig& config) {
    // A refused font leaves the position untouched.
    if (!engine::Label::setTTFConfig(config)) return false;
    // Starts from the logical y, not the drawn one; otherwise shifts would add up with each font
    // change.
    setPositionY(logicalY_);
    return true;
}
