#include "app/message_mgr.h"

CMessageMgr* CMessageMgr::Instance() {
    static CMessageMgr mgr;
    return &mgr;
}

void CMessageMgr::Join(CMessageNotify* listener, int id) {
    if (listener) listeners_.emplace(listener, id);
}

void CMessageMgr::Leave(CMessageNotify* listener) {
    listeners_.erase(listener);
}

void CMessageMgr::DispatchMessage(int id, int param, const std::string& text) {
    // Walk by key rather than by iterator: a listener that leaves during its
    // call would otherwise invalidate the walk.
    auto it = listeners_.begin();
    while (it != listeners_.end()) {
        CMessageNotify* listener = it->first;
        const int wanted = it->second;
        if (wanted == 0 || wanted == id) {
            if (listener->OnMessageZ(id, param, text)) return;
        }
        it = listeners_.upper_bound(listener);
    }
}
