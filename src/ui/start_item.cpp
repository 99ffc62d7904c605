#include "ui/start_item.h"

#include "app/screen_scale.h"
#include "data/file_package.h"
#include "data/ini.h"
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
    if (package.Load("me.pkg")) {
        if (image_.Load(&package, "icon.png", false)) {
            icon_ = image_.CreateSprite();
            if (icon_) {
                addChild(icon_);
                icon_->setPosition(engine::Vec2(136, 145));
                ApplyScreenScale(icon_);
            }
        }
        CIni names(&package, "name.xml");
        std::string font;
        CSection* section = ChooseShowcaseSection(names, &font);
        CRecord* first = section ? section->First() : nullptr;
        if (first) {
            // Dark: on a light tile.
            title_ = CLocalizeLabel::createWithTTF(
                engine::TTFConfig(font, 40), first->ToString("name"),
                engine::TextHAlignment::CENTER, 0, engine::Color4B(70, 45, 25, 255));
            if (title_) {
                addChild(title_);
                title_->setPosition(engine::Vec2(460, 200));
                ApplyScreenScale(title_);
            }
        }
    }
    engine::Menu* menu = engine::Menu::create();
    addChild(menu);
    menu->setPosition(engine::Vec2(0, 0));
    play_ = CMenuItemFrame::Create("start_play", callback);
    if (play_) {
        CLocalize* localize = CLocalize::Instance();
        play_->SetNode(CLocalizeLabel::createWithTTF(
            localize->GetStartFontY(), localize->GetStartFontScale(),
            engine::TTFConfig(localize->GetStartFontName(), 40),
            localize->ToStr("play_now", "Play Now"), engine::TextHAlignment::CENTER));
        menu->addChild(play_);
        play_->setPosition(engine::Vec2(460, 80));
        ApplyScreenScale(play_);
    }
}
