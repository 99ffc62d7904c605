/*
 * Checks that CDownloadMgr asks the host once for an address in progress and passes progress and
 * completion on to the listeners registered for that address. Requests go out as host messages,
 * which HostRecorder collects; reports come back through the Native functions or straight through
 * OnProgress and OnComplete. Because the manager outlives each test, an address left active or a
 * listener left registered would carry over into later tests.
 */
#include "app/download_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine/log_capture.h"
#include "app/native_bridge.h"
#include "host_recorder.h"

namespace {

// Keeps each report as one line of text, so a test can compare order, address and value in a
// single check.
struct Recorder : DownloadCallback {
    std::vector<std::string> heard;
    void OnDownloadProgress(const std::string& url, int progress) override {
        heard.push_back("progress " + url + " " + std::to_string(progress));
    }
    void OnDownloadComplete(const std::string& url, int state) override {
        heard.push_back("complete " + url + " " + std::to_string(state));
    }
};

// The manager is one per process: each test uses addresses of its own and
// leaves no listener behind.
struct Listening {
    Recorder r;
    std::string url;
    explicit Listening(std::string u, int times = 1) : url(std::move(u)) {
        // Registering the same recorder several times makes it hear each report that many times.
        for (int i = 0; i < times; ++i) CDownloadMgr::Instance()->AddCallBack(&r, url);
    }
    ~Listening() {
        // By listener, this takes away one registration per address; the call by address then
        // drops whatever is left there. Both must run before r is destroyed, since the manager
        // holds a pointer to it.
        CDownloadMgr::Instance()->DelCallBack(&r);
        CDownloadMgr::Instance()->DelCallBack(url);
    }
};

TEST(CDownloadMgr, SameAddressIsRequestedOnceUntilItCompletes) {
    HostRecorder host;
    CDownloadMgr* mgr = CDownloadMgr::Instance();
    EXPECT_TRUE(mgr->Download("http://a/1", "/s/More/more.zip"));
    // Answers true although nothing new is sent: the address is already active, so the second
    // target path never reaches the host.
    EXPECT_TRUE(mgr->Download("http://a/1", "/other"));
    EXPECT_EQ(host.On("@download@"), (std::vector<std::string>{"http://a/1,/s/More/more.zip"}));
    // A failed completion also frees the address, so the next Download sends a fresh request.
    mgr->OnComplete("http://a/1", false);
    EXPECT_FALSE(mgr->IsDownloading("http://a/1"));
    mgr->Download("http://a/1", "p");
    EXPECT_EQ(host.On("@download@").size(), 2u);
    // Ends the second request, so the address does not stay active in the shared manager.
    mgr->OnComplete("http://a/1", true);
}

TEST(CDownloadMgr, CompletionStatesAndCancel) {
    enginetest::LogCapture log;
    HostRecorder host;
    CDownloadMgr* mgr = CDownloadMgr::Instance();
    Listening l("http://b");
    mgr->Download("http://b", "p");
    NativeOnDownloadProgress("http://b", 37);
    NativeOnDownloadComplete("http://b", 0);   // result 0: state 1
    NativeOnDownloadComplete("http://b", -3);  // not active, still passed on: state 0
    mgr->CancelDownload("http://b");           // not active: nothing
    mgr->Download("http://b", "p");
    mgr->CancelDownload("http://b");
    EXPECT_EQ(l.r.heard, (std::vector<std::string>{"progress http://b 37", "complete http://b 1",
                                                   "complete http://b 0", "complete http://b 2"}));
    EXPECT_EQ(host.On("@cancel_download@"), (std::vector<std::string>{"http://b"}));
    // Two download requests and one cancel: the cancel made while nothing was active sent no
    // message.
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls.back().first, "@cancel_download@") << "listeners hear state 2 first";
    // The download that did not arrive and the report nobody asked for are
    // each a line.
    EXPECT_EQ(
        log.lines(),
        (std::vector<std::string>{
            "hophome: warning: res: the download of http://b did not arrive",
            "hophome: warning: res: a download report for http://b, which was not asked for"}));
}

TEST(CDownloadMgr, RegistrationsCountAndUnregisterOneAtATime) {
    CDownloadMgr* mgr = CDownloadMgr::Instance();
    Recorder other;
    // An empty address is refused, so this recorder needs no unregistering.
    EXPECT_FALSE(mgr->AddCallBack(&other, ""));
    Listening twice("http://c", 2);
    mgr->AddCallBack(&twice.r, "http://d");
    mgr->OnProgress("http://c", 1);
    // Removes one of the two registrations for this address, so progress 2 is heard once where
    // progress 1 was heard twice.
    mgr->DelCallBack(&twice.r, "http://c");
    mgr->OnProgress("http://c", 2);
    mgr->DelCallBack(&twice.r);  // first registration in each address: c's last and d's only
    mgr->OnProgress("http://c", 3);
    mgr->OnProgress("http://d", 4);
    EXPECT_EQ(twice.r.heard, (std::vector<std::string>{"progress http://c 1", "progress http://c 1",
                                                       "progress http://c 2"}));
    mgr->OnProgress("", 5);  // no listeners: dropped
}

TEST(CDownloadMgr, ListenerMayUnregisterDuringAReport) {
    // Drops every registration for the address from inside the callback, which changes the list
    // while the manager is still reporting.
    struct Quitter : Recorder {
        void OnDownloadComplete(const std::string& url, int state) override {
            Recorder::OnDownloadComplete(url, state);
            CDownloadMgr::Instance()->DelCallBack(url);
        }
    };
    Quitter q;
    Recorder after;
    CDownloadMgr::Instance()->AddCallBack(&q, "http://e");
    CDownloadMgr::Instance()->AddCallBack(&after, "http://e");
    // The report under way still reaches the second listener, although its registration is gone by
    // then; the next report reaches neither.
    CDownloadMgr::Instance()->OnComplete("http://e", false);
    CDownloadMgr::Instance()->OnComplete("http://e", false);
    EXPECT_EQ(q.heard.size(), 1u);
    EXPECT_EQ(after.heard.size(), 1u);
}

}  // namespace
