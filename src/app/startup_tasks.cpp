#include "app/startup_tasks.h"

#include <sys/stat.h>

#include <cstdlib>

#include "app/download_mgr.h"
#include "app/enviroment.h"
#include "app/gdata.h"
#include "app/host_command.h"
#include "app/host_query.h"
#include "data/atomic_file.h"
#include "data/host_link.h"
#include "data/ini.h"
#include "data/storage_data.h"
#include "engine/core/log.h"
#include "engine/platform/file_utils.h"

const char kShowcaseStartPage[] = "http://more.hophome.org/more/start.php?";

namespace {

int ShowcaseVersion(const std::string& storage) {
    CIni document(storage + "More/zzz.txt");
    CSection* info = document.GetSection("Info");
    if (!info) return 0;
    CRecord* first = info->First();
    return first ? first->ToInt("version") : 0;
}

}  // namespace

std::string RunStartupTasks(std::time_t now) {
    SetHostCommandSender(SendHostCommand);
    // The engine's file access never pops up a message for a missing file, so
    // there is nothing to switch off first.
    srand48(static_cast<long>(now));
    const std::string storage = CEnviroment::Instance()->GetSelfStorageDir();
    // Temporaries of saves a kill interrupted: the saved files themselves are whole.
    if (!storage.empty()) SweepStaleTemporaries(storage);
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    if (writable != storage) SweepStaleTemporaries(writable);
    CGStorageData* save = CGStorageData::Instance();
    if (storage.empty()) {
        // No environment (the host never set it, or its texts failed to
        // convert): without a directory nothing is written and nothing is
        // downloaded, rather than "/save.dat" and "/More".
        engine::Log::warning("startup", "no storage directory: progress is kept in memory only");
        save->SetFileName("");
        CGData::Instance()->SetFirstPlay(!save->Load());
        return std::string();
    }
    save->SetFileName((storage + "save.dat").c_str());
    CGData::Instance()->SetFirstPlay(!save->Load());
    ::mkdir(storage.c_str(), 0777);
    ::mkdir((storage + "More").c_str(), 0777);
    const std::string request = std::string(kShowcaseStartPage) + BuildHostQuery() +
                                "&version=" + std::to_string(ShowcaseVersion(storage));
    CDownloadMgr::Instance()->Download(request, storage + "More/more.zip");
    return request;
}
