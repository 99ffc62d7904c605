// The running game's shared, unsaved state, and the observers of its changes.
#pragma once

#include <vector>

#include "data/game_record.h"

// CGDataCallBack observes CGData. Each operation has an empty default, so an
// observer overrides only what it needs. Observers join and leave from their
// constructors and destructors, never from inside a notification.
class CGDataCallBack {
public:
    virtual ~CGDataCallBack() = default;
    virtual void OnFirstPlayChanged(int firstPlay) { (void)firstPlay; }
    virtual void OnEnterBackGroundChanged(bool background) { (void)background; }
    virtual void OnGlRestoreChanged(bool glRestore) { (void)glRestore; }
    virtual void OnModeChanged(int mode) { (void)mode; }
};

// CGData is what the running game shares between scenes and does not save:
// the chosen mode and level, the result of the level just played, whether
// this is the first run, whether the application is in the background, and a
// flag that flips each time the graphics were restored. The notifying setters
// store first and then tell every observer, in join order, on every call (also
// when the value did not change). Main thread only.
class CGData {
public:
    static CGData* Instance();

    void SetMode(int mode);
    int GetMode() const { return mode_; }
    void SetRound(int level) { level_ = level; }
    int GetRound() const { return level_; }
    void SetGameRecord(const GameRecord& record) { record_ = record; }
    GameRecord GetGameRecord() const { return record_; }
    // Whether the level just played was helped by a hint: a win then pays
    // the clear and time radishes but not the moves radish, and its move
    // count is no record. The play scene clears it when a level starts.
    void SetHintUsed(bool used) { hintUsed_ = used; }
    bool GetHintUsed() const { return hintUsed_; }
    void SetFirstPlay(bool firstPlay);
    bool GetFirstPlay() const { return firstPlay_; }
    void SetEnterBackGround(bool background);
    void SetGlRestore(bool glRestore);
    bool GetGlRestore() const { return glRestore_; }

    // The graphics were restored after the rendering device was lost:
    // flips the restore flag so that its observers rebuild what the engine
    // could not reload itself. The application installs this as the engine's
    // device-reset hook.
    void OnGraphicsRestored() { SetGlRestore(!GetGlRestore()); }

    // An observer already joined is not added again.
    void Join(CGDataCallBack* observer);
    // An observer that is not joined is ignored.
    void Leave(CGDataCallBack* observer);

private:
    CGData() = default;

    bool firstPlay_ = false;
    bool enterBackGround_ = false;
    bool glRestore_ = false;
    int mode_ = 0;
    int level_ = 0;
    GameRecord record_;
    bool hintUsed_ = false;
    std::vector<CGDataCallBack*> observers_;
};
