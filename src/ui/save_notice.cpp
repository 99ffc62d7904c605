#include "ui/save_notice.h"

#include <algorithm>

#include "app/screen_scale.h"
#include "engine/action/composite_actions.h"
#include "engine/action/instant_actions.h"
#include "engine/action/interval_actions.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "res/rect.h"
#include "ui/localize.h"
#include "ui/localize_label.h"

namespace {
constexpr float kShownSeconds = 5.0f;
// Design units: the panel's width, its least height and the room round the
// text; it stands over the top bar, where it hides no title or board.
constexpr int kWidth = 720, kHeight = 170, kPad = 24;
constexpr float kNoticeY = 1135;
// Used only when no dictionary could be read at all.
const char kEnglish[] =
    "Your progress could not be saved.\nPlay on: it is kept until you close the game.";
}  // namespace

void ShowSaveFailedNotice(const std::string& path) {
    engine::Log::warning("ui", "told the player that " + path + " cannot be saved");
    engine::Node* notice = engine::Node::create();
    notice->setPosition(400, kNoticeY);
    CLocalize* texts = CLocalize::Instance();
    CLocalizeLabel* label = CLocalizeLabel::createWithTTF(
        engine::TTFConfig(texts->GetFontName(), 34), texts->ToStr("save_failed", kEnglish),
        engine::TextHAlignment::CENTER, kWidth - 60, engine::Color4B(255, 244, 214, 255));
    // The panel grows with the text: a language may need more lines.
    const int height =
        label ? std::max(kHeight, static_cast<int>(label->getContentSize().height) + 2 * kPad)
              : kHeight;
    CRect* panel = CRect::CreateInstance(kWidth, height, engine::Color4B(60, 35, 20, 230), true);
    notice->addChild(panel, 0);
    if (label) notice->addChild(label, 1);
    ApplyScreenScale(notice);
    // Hidden rather than removed: the director keeps the node until the next
    // notice, and removing it from inside its own action would free it there.
    notice->runAction(engine::Sequence::create(
        engine::DelayTime::create(kShownSeconds),
        engine::CallFunc::create([notice] { notice->setVisible(false); })));
    engine::Director::getInstance()->setNotificationNode(notice);
}
