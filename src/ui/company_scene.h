// The maker's splash: the logo on white while every sprite sheet loads.
#pragma once

#include <memory>
#include <string>

#include "app/timer_mgr.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace engine {
class Texture2D;
}

class CIni;
class CProgressBar;
class CSceneCallBack;
class CSection;

// CCompanyScene shows the logo fading in on a white screen and, beneath it,
// a bar of the sheets loaded so far. As it is built it requests the logo
// sheet ("company.plist" / "company.png") and, in the same breath, every
// sheet that "res.txt" lists in its "resource" section and in the device
// language's section (or "en" when the document has none of that name), and
// the main menu's background, which it holds until it goes. The logo, its
// fade and the bar come with the logo sheet's answer. Every 0.3 s,
// from the end of the logo's 1 s fade (at once when there is no logo), the
// bar shows the completion count; at the first tick at which every sheet has
// been answered the scene reports SceneCode::MainMenu, once. Destroying the scene drops
// the logo sheet's frames; the other sheets stay cached. Main thread only.
class CCompanyScene : public engine::Scene, public TimeCallback {
public:
    explicit CCompanyScene(CSceneCallBack* callback);
    ~CCompanyScene() override;

    // The logo sheet has been answered: logo, music, the bar.
    void OnPlistAsyncCallback(const std::string& plist, const std::string& image);
    // Requests the sheets of one section of the resource list, in order, up to
    // the first record without a "name". False only for a null section. With
    // fallback, a sheet that does not load is replaced by fallback's sheets.
    bool LoadResource(CSection* section, CSection* fallback);
    // The logo has faded in: polling starts.
    void OnEnd();
    void onTime(int id) override;

    CProgressBar* GetProgressBar() const { return progressBar_; }

private:
    // Reads "res.txt" and requests its sheets (the language's or English).
    void RequestSheets();

    CSceneCallBack* callback_;
    CProgressBar* progressBar_ = nullptr;
    // The main menu's background once it is decoded (null while loading, or
    // when it cannot be read: the menu then tries itself, as without this).
    engine::RefPtr<engine::Texture2D> menuBackground_;
    // Cleared by the destructor, so an answer that comes after the scene is
    // gone does nothing.
    std::shared_ptr<bool> alive_;
};
