/*
 * Builds a plain screen that names the file the game could not load, all of it in the constructor,
 * and asks the host to exit when CBaseScene passes the back key to OnClose.
 */
#include "ui/error_scene.h"

#include "app/host_command.h"
#include "res/rect.h"
#include "ui/localize.h"
#include "ui/localize_label.h"

CErrorScene::CErrorScene(CSceneCallBack* callback, const std::string& file)
    : CBaseScene(callback, "", false, false, true), file_(file) {
    // Twice the design size: it covers the screen whatever the proportion correction.
    AddNode(CRect::CreateInstance(1600, 2560, engine::Color4B(40, 28, 20, 255), true),
            engine::Vec2(400, 640), nullptr, -1);
    CLocalize* texts = CLocalize::Instance();
    const std::string font = texts->GetFontName();
    struct Line {
        std::string text;
        float size, y;
        engine::Color4B color;
    };
    // The y values count upward in a design height of 1280, so the file name at 640 sits
    // mid-screen, under the title at 860.
    const Line lines[] = {
        {texts->ToStr("error_title", "The game cannot go on"), 56, 860, {255, 214, 120, 255}},
        {texts->ToStr("error_file", "This file is missing or damaged:"),
         38,
         720,
         {255, 244, 214, 255}},
        {file_, 38, 640, {255, 255, 255, 255}},
        {texts->ToStr("error_back", "Press Back to leave."), 38, 480, {255, 244, 214, 255}},
    };
    for (const Line& line : lines) {
        CLocalizeLabel* label =
            CLocalizeLabel::createWithTTF(engine::TTFConfig(font, line.size), line.text,
                                          engine::TextHAlignment::CENTER, 700, line.color);
        // A label that could not be made is skipped, so the other lines still show.
        if (!label) continue;
        AddNode(label, engine::Vec2(400, line.y));
    }
}

// Does not go through ShowScene, so no next scene is reported.
void CErrorScene::OnClose() {
    SendHostCommand("exit", "");
}
