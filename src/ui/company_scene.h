// The maker's splash: the logo on white while every sprite sheet loads.
#pragma once

#include <memory>
#include <string>

#include "app/timer_mgr.h"
#include "engine/core/scene.h"

class CIni;
class CProgressBar;
class CSceneCallBack;
class CSection;

// CCompanyScene shows the logo fading in on a white screen and, beneath it,
// a bar of the sheets loaded so far. It first loads the logo sheet
// ("company.plist" / "company.png"), then requests every sheet that "res.txt"
// lists in its "resource" section and in the device language's section (or
// "en" when the document has none of that name), all at once. Every 0.3 s,
// from the end of the logo's 1 s fade (at once when there is no logo), the
// bar shows the completion count; at the first tick at which every sheet has
// been answered the scene reports SceneCode::MainMenu, once. Destroying the scene drops
// the logo sheet's frames; the other sheets stay cached. Main thread only.
class CCompanyScene : public engine::Scene, public TimeCallback {
public:
    explicit CCompanyScene(CSceneCallBack* callback);
    ~CCompanyScene() override;

    // The logo sheet has been answered: logo, music, the listed sheets, the bar.
    void OnPlistAsyncCallback(const std::string& plist, const std::string& image);
    // Requests the sheets of one section of the resource list, in order, up to
    // the first record without a "name". False only for a null section.
    // Asks for the sheets of section (false when it is null); with fallback,
    // a sheet that does not load is replaced by fallback's sheets.
    bool LoadResource(CSection* section, CSection* fallback);
    // The logo has faded in: polling starts.
    void OnEnd();
    void onTime(int id) override;

    CProgressBar* GetProgressBar() const { return progressBar_; }

private:
    CSceneCallBack* callback_;
    CProgressBar* progressBar_ = nullptr;
    // Cleared by the destructor, so an answer that comes after the scene is
    // gone does nothing.
    std::shared_ptr<bool> alive_;
};
