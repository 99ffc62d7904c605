#include "ui/start_item.h"

#include <thread>
#include <vector>

#include "app/screen_scale.h"
#include "data/file_package.h"
#include "data/ini.h"
#include "engine/core/cores.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "ui/localize.h"
#include "ui/localize_label.h"
#include "ui/menu_item_frame.h"
#include "ui/showcase_section.h"

CStartItem* CStartItem::Create(const engine::MenuItem::Callback& callback) {
    return engine::autoreleased(new CStartItem(callback));
}

CStartItem::CStartItem(const engine::MenuItem::Callback& callback) {
    CFilePackage package;
    const bool loaded = package.Load("me.pkg");
    // The icon decodes on a helper while the captions render (the first of
    // them on the screen opens the font as well); both lie on the way to the
    // first screen. The nodes are added in the order they are drawn.
    const std::vector<unsigned char>* iconBytes = loaded ? package.Get("icon.png") : nullptr;
    bool decoded = false;
    std::thread decoder;
    if (iconBytes) {
        engine::Image::initDecoders();
        decoder = engine::startHelperThread([this, iconBytes, &decoded] {
            decoded = CImage::Decode(&image_, iconBytes->data(), iconBytes->size());
        });
    }
    engine::Label* title = nullptr;
    if (loaded) {
        CIni names(&package, "name.xml");
        std::string font;
        CSection* section = ChooseShowcaseSection(names, &font);
        if (CRecord* first = section ? section->First() : nullptr)
            // Dark: on a light tile.
            title = CLocalizeLabel::createWithTTF(
                engine::TTFConfig(font, kCaptionPoints), first->ToString("name"),
                engine::TextHAlignment::CENTER, 0, engine::Color4B(70, 45, 25, 255));
    }
    CMenuItemFrame* play = CMenuItemFrame::Create("start_play", callback);
    if (play) {
        CLocalize* localize = CLocalize::Instance();
        play->SetNode(CLocalizeLabel::createWithTTF(
            localize->GetStartFontY(), localize->GetStartFontScale(),
            engine::TTFConfig(localize->GetStartFontName(), kCaptionPoints),
            localize->ToStr("play_now", "Play Now"), engine::TextHAlignment::CENTER));
    }

    // A picture that did not decode takes Load's way, which fails again with
    // its log line.
    if (decoder.joinable()) decoder.join();
    if (iconBytes && (decoded || image_.Load(&package, "icon.png", false))) {
        icon_ = image_.CreateSprite();
        if (icon_) {
            addChild(icon_);
            icon_->setPosition(engine::Vec2(136, 145));
            ApplyScreenScale(icon_);
        }
    }
    if (title) {
        title_ = title;
        addChild(title_);
        title_->setPosition(engine::Vec2(460, 200));
        ApplyScreenScale(title_);
    }
    engine::Menu* menu = engine::Menu::create();
    addChild(menu);
    menu->setPosition(engine::Vec2(0, 0));
    if (play) {
        play_ = play;
        menu->addChild(play_);
        play_->setPosition(engine::Vec2(460, 80));
        ApplyScreenScale(play_);
    }
}
