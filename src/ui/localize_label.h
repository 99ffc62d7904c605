// A TrueType label that applies the language's text corrections invisibly.
#pragma once

#include <string>

#include "engine/nodes/label.h"

// CLocalizeLabel draws its text shifted up by font y x font size (x the scale
// correction) and scaled by the font scale of CLocalize, while its callers
// set and read position and scale as if there were no correction: the
// getters return what was set. The corrections are fixed when the label is
// made; the shift follows the label's current font size.
class CLocalizeLabel : public engine::Label {
public:
    // With CLocalize's caption corrections; rendered once, as
    // engine::Label::createWithTTF. Null when the font file does not exist or
    // the engine refuses it.
    static CLocalizeLabel* createWithTTF(
        const engine::TTFConfig& fontConfig, const std::string& text,
        engine::TextHAlignment alignment, int maxLineWidth = 0,
        const engine::Color4B& textColor = engine::Color4B(255, 255, 255, 255));
    static CLocalizeLabel* createWithTTF(
        float fontY, float fontScale, const engine::TTFConfig& fontConfig, const std::string& text,
        engine::TextHAlignment alignment, int maxLineWidth = 0,
        const engine::Color4B& textColor = engine::Color4B(255, 255, 255, 255));

    void setScaleX(float scale) override;
    float getScaleX() const override { return logicalScaleX_; }
    void setScaleY(float scale) override;
    float getScaleY() const override { return logicalScaleY_; }
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    float getScale() const override;
    void setPosition(const engine::Vec2& position) override;
    const engine::Vec2& getPosition() const override;
    void setPosition(float x, float y) override;
    void getPosition(float* x, float* y) const override;
    void setPositionY(float y) override;
    // A new font size moves the drawn text to the new size's shift.
    bool setTTFConfig(const engine::TTFConfig& config) override;

    // What is drawn: the corrected engine values.
    float getDrawnY() const { return engine::Label::getPosition().y; }
    float getDrawnScaleX() const { return engine::Label::getScaleX(); }
    float getDrawnScaleY() const { return engine::Label::getScaleY(); }

protected:
    CLocalizeLabel(engine::TextHAlignment alignment, float fontY, float fontScale);

private:
    float Shift() const;

    float yOffsetFactor_;
    float scaleFactor_;
    float logicalY_ = 0;
    float logicalScaleX_ = 1;
    float logicalScaleY_ = 1;
    mutable engine::Vec2 logicalPosition_;
};
