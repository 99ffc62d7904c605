// The library's side of downloads, which the host carries out.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/ref.h"

// DownloadCallback hears the host's reports for the addresses it registered
// for. States of OnDownloadComplete: 0 the host reported a non-zero result,
// 1 the host reported 0, 2 cancelled through CDownloadMgr::CancelDownload.
class DownloadCallback {
public:
    virtual ~DownloadCallback() = default;
    virtual void OnDownloadProgress(const std::string& url, int progress) = 0;
    virtual void OnDownloadComplete(const std::string& url, int state) = 0;
};

// CDownloadMgr turns download requests into "@download@" commands to the host,
// never asks for an address twice while it is still under way, and passes the
// host's progress and completion reports on to the listeners of each address.
// It owns no listener. Main thread only.
class CDownloadMgr : public engine::Ref {
public:
    static CDownloadMgr* Instance();
    ~CDownloadMgr() override = default;

    // Asks the host to download url into the file path. A second request for an
    // address still under way sends nothing. Always true.
    bool Download(const std::string& url, const std::string& path);
    // For an address under way: forgets it, reports state 2 to its listeners,
    // then sends "@cancel_download@". Otherwise nothing.
    void CancelDownload(const std::string& url);

    // The host's reports. progress is passed on as the host gave it; flag is
    // "the host's result value was not 0". A completion for an address that is
    // not under way is still passed on.
    void OnProgress(const std::string& url, int progress);
    void OnComplete(const std::string& url, bool flag);

    // False (and nothing registered) for an empty url. A listener registered
    // twice hears every report twice. Listeners stay registered after a
    // completion. A listener may register or unregister from inside a report;
    // the report then still reaches exactly the listeners registered when it began.
    bool AddCallBack(DownloadCallback* listener, const std::string& url);
    // Removes the first registration of listener for url.
    void DelCallBack(DownloadCallback* listener, const std::string& url);
    // Removes the first registration of listener for every address.
    void DelCallBack(DownloadCallback* listener);
    // Removes every listener of url.
    void DelCallBack(const std::string& url);

    bool IsDownloading(const std::string& url) const;

private:
    CDownloadMgr() = default;
    std::vector<DownloadCallback*> ListenersOf(const std::string& url) const;
    bool Forget(const std::string& url);

    std::vector<std::string> active_;
    std::map<std::string, std::vector<DownloadCallback*>> listeners_;
};
