/*
 * Download requests go to the host as message-box commands, and its reports are fanned out to
 * listeners by address. Two independent tables carry this: the addresses under way, which suppress
 * repeated requests, and the listeners per address, which outlive a single download. Completion
 * and cancellation both take the address off the first table before telling anyone, and listeners
 * are walked over a copied list.
 */
#include "app/download_mgr.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/message_box.h"

CDownloadMgr* CDownloadMgr::Instance() {
    static CDownloadMgr s_Ins_;
    return &s_Ins_;
}

bool CDownloadMgr::Download(const std::string& url, const std::string& path) {
    if (IsDownloading(url)) return true;
    // Recorded before the host is told, so a report made during the call would already find the
    // address under way.
    active_.push_back(url);
    engine::messageBox(url + "," + path, "@download@");
    return true;
}

void CDownloadMgr::CancelDownload(const std::string& url) {
    if (!Forget(url)) return;
    for (DownloadCallback* listener : ListenersOf(url)) listener->OnDownloadComplete(url, 2);
    engine::messageBox(url, "@cancel_download@");
}

void CDownloadMgr::OnProgress(const std::string& url, int progress) {
    for (DownloadCallback* listener : ListenersOf(url)) listener->OnDownloadProgress(url, progress);
}

void CDownloadMgr::OnComplete(const std::string& url, bool flag) {
    // Forgetting comes before the listeners run, so one that calls Download again for this address
    // from its report sends a new request instead of being taken for a duplicate.
    if (!Forget(url))
        engine::Log::warning("res", "a download report for " + url + ", which was not asked for");
    else if (!flag)
        engine::Log::warning("res", "the download of " + url + " did not arrive");
    const int state = flag ? 0 : 1;
    for (DownloadCallback* listener : ListenersOf(url)) listener->OnDownloadComplete(url, state);
}

bool CDownloadMgr::AddCallBack(DownloadCallback* listener, const std::string& url) {
    if (url.empty()) return false;
    listeners_[url].push_back(listener);
    return true;
}

void CDownloadMgr::DelCallBack(DownloadCallback* listener, const std::string& url) {
    auto it = listeners_.find(url);
    if (it == listeners_.end()) return;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), listener);
    if (pos == list.end()) return;
    list.erase(pos);
    // An address whose last listener leaves loses its map entry, so no empty lists pile up.
    if (list.empty()) listeners_.erase(it);
}

void CDownloadMgr::DelCallBack(DownloadCallback* listener) {
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        auto& list = it->second;
        auto pos = std::find(list.begin(), list.end(), listener);
        if (pos != list.end()) list.erase(pos);
        // erase returns the following entry, which keeps the walk valid when an emptied list is
        // dropped.
        it = list.empty() ? listeners_.erase(it) : std::next(it);
    }
}

void CDownloadMgr::DelCallBack(const std::string& url) {
    listeners_.erase(url);
}

bool CDownloadMgr::IsDownloading(const std::string& url) const {
    return std::find(active_.begin(), active_.end(), url) != active_.end();
}

// A copy, so that a listener changing the registrations of the address it is
// being told about cannot invalidate the walk.
std::vector<DownloadCallback*> CDownloadMgr::ListenersOf(const std::string& url) const {
    auto it = listeners_.find(url);
    return it == listeners_.end() ? std::vector<DownloadCallback*>() : it->second;
}

// The result tells callers whether the address was under way: CancelDownload stops on false, while
// OnComplete only logs it.
bool CDownloadMgr::Forget(const std::string& url) {
    auto pos = std::find(active_.begin(), active_.end(), url);
    if (pos == active_.end()) return false;
    active_.erase(pos);
    return true;
}
