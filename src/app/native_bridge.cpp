/*
 * Forwards the host's calls to the environment, download and message singletons, dropping a call
 * with a null text before it reaches them.
 */
#include "app/native_bridge.h"

#include "app/download_mgr.h"
#include "app/enviroment.h"
#include "app/message_mgr.h"

void NativeSetEnviroment(const char* storageDir, const char* packageName, const char* userId,
                         const char* language) {
    if (!storageDir || !packageName || !userId || !language) return;
    // The host supplies no separate app id; the package name serves.
    CEnviroment::Instance()->Init(storageDir, packageName, userId, packageName, language);
}

void NativeOnDownloadProgress(const char* url, int progress) {
    if (!url) return;
    CDownloadMgr::Instance()->OnProgress(url, progress);
}

void NativeOnDownloadComplete(const char* url, int result) {
    if (!url) return;
    CDownloadMgr::Instance()->OnComplete(url, result != 0);
}

void NativeOnMessage(int id, int param, const char* text) {
    // DispatchMessage takes a std::string, which must not be built from a null pointer.
    if (!text) return;
    CMessageMgr::Instance()->DispatchMessage(id, param, text);
}
