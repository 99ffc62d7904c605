// The common base of the game's menu and play scenes.
#pragma once

#include <string>

#include "app/scene_code.h"
#include "app/screen_scale.h"
#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/nodes/menu_item.h"
#include "ui/key_mgr.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Menu;
class Sprite;
class Touch;
}  // namespace engine

class CMenuItemFrame;
class CSceneCallBack;
class CSwitchMenuItem;

// CBaseScene gives a scene a full-screen background (never proportion
// corrected), one menu for its buttons (z 1000), optional single-touch input
// (swallowing, at the scene's graph priority), the back key while it is on
// stage, and ShowScene, which ends the scene exactly once: input stops, the
// menu hides and the scene manager is told. Nodes added through the helpers
// to the scene, its background or its menu get ApplyScreenScale when the
// scene fits to the screen; deeper nodes inherit their parent's scale.
// Main thread only.
class CBaseScene : public engine::Scene, public KeyCallback {
public:
    // background: an image file (read as name + ".cpt") or a frame base name.
    CBaseScene(CSceneCallBack* callback, const std::string& background, bool withClose,
               bool touchEnabled, bool fitToScreen);

    // Attaches node to parent (the scene when null) at z and position (design
    // units); null in, null out.
    template <class T>
    T* AddNode(T* node, const engine::Vec2& position, engine::Node* parent = nullptr, int z = 0) {
        if (!node) return nullptr;
        AttachNode(node, position, parent, z);
        return node;
    }
    // An image file (name + ".cpt") or the frame name + ".png". Null when missing.
    engine::Sprite* AddSprite(const std::string& name, const engine::Vec2& position,
                              engine::Node* parent = nullptr, int z = 0);
    CMenuItemFrame* AddMenuItem(const std::string& frameName,
                                const engine::MenuItem::Callback& callback,
                                const engine::Vec2& position);
    CMenuItemFrame* AddMenuItem(const std::string& frameName, const std::string& text,
                                const engine::MenuItem::Callback& callback,
                                const engine::Vec2& position);
    CMenuItemFrame* AddMenuItem(CMenuItemFrame* item, const engine::Vec2& position);
    CSwitchMenuItem* AddSwitchMenuItem(const std::string& frameName,
                                       const engine::MenuItem::Callback& callback,
                                       const engine::Vec2& position);

    // Ends the scene: ignored after the first call.
    void ShowScene(SceneCode code, int arg);
    // The close button's action: ignored while leaving; else a click and OnClose().
    void CloseClick(engine::Ref* sender);
    // Removes the touch listener and leaves the key manager; with disable,
    // touch stays off on later entries too.
    void UnRegTouch(bool disable);

    engine::Sprite* GetBackground() const { return background_; }
    engine::Menu* GetMenu() const { return menu_; }
    CMenuItemFrame* GetCloseItem() const { return closeItem_; }
    bool IsLeaving() const { return leaving_; }

    void onEnter() override;
    void onExit() override;

    // The first resource this scene could not work without (a sprite sheet's
    // list, a level file), or empty. The scene manager shows the error screen
    // naming it instead of running the scene.
    const std::string& MissingFile() const { return missingFile_; }

    virtual void OnClose() = 0;
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    // The back key (code 6): a click and OnClose(); other keys are not consumed.
    bool onKeyDown(int code) override;

protected:
    ~CBaseScene() override;

    // Marks file as missing unless ok (only the first missing file is kept).
    void RequireFile(bool ok, const std::string& file);
    // The sprite sheet whose list is plist must have been loaded with frames.
    void RequireSheet(const std::string& plist);

private:
    void AttachNode(engine::Node* node, const engine::Vec2& position, engine::Node* parent, int z);

    bool leaving_ = false;
    CSceneCallBack* callback_;
    engine::Menu* menu_ = nullptr;
    CMenuItemFrame* closeItem_ = nullptr;
    bool touchEnabled_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
    bool fitToScreen_ = false;
    engine::Sprite* background_ = nullptr;
    std::string missingFile_;
};
