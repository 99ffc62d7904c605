/*
 * Keeps the running game's shared values and reports changes through raw observer pointers it does
 * not own, so an observer must leave before it is destroyed.
 */
#include "app/gdata.h"

#include <algorithm>

CGData* CGData::Instance() {
    static CGData data;
    return &data;
}

void CGData::SetMode(int mode) {
    mode_ = mode;
    // A Join or Leave from inside the call could invalidate this walk over the vector; the other
    // notifying setters share the limit.
    for (CGDataCallBack* o : observers_) o->OnModeChanged(mode);
}

void CGData::SetFirstPlay(bool firstPlay) {
    firstPlay_ = firstPlay;
    for (CGDataCallBack* o : observers_) o->OnFirstPlayChanged(firstPlay ? 1 : 0);
}

void CGData::SetEnterBackGround(bool background) {
    enterBackGround_ = background;
    for (CGDataCallBack* o : observers_) o->OnEnterBackGroundChanged(background);
}

void CGData::SetGlRestore(bool glRestore) {
    glRestore_ = glRestore;
    for (CGDataCallBack* o : observers_) o->OnGlRestoreChanged(glRestore);
}

void CGData::Join(CGDataCallBack* observer) {
    // A second entry would be notified twice and would outlast Leave, which erases just one.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void CGData::Leave(CGDataCallBack* observer) {
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it != observers_.end()) observers_.erase(it);
}
