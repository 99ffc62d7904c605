/*
 * Runs the game offscreen in one process and reads back the save file it leaves. The constructor
 * registers the session for the clock, Launch sets audio, search paths and clock before it opens
 * the surface and starts the host, and the destructor ends the scenes before closing the surface.
 * Time comes from the frames driven, so play time does not depend on real speed. SaveProbe reads a
 * file into objects of its own and leaves the running game's progress alone.
 */
#include "game_session.h"

#include <sys/stat.h>

#include <cstdio>

#include "app/scene_mgr.h"
#include "data/file_stream.h"
#include "data/game_data.h"
#include "data/storage_data.h"
#include "data/stream_proxy.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/director.h"
#include "engine/platform/file_utils.h"
#include "engine/render/texture_cache.h"
#include "game/level_reader.h"

namespace {

GameSession* g_session = nullptr;

// The play-time clock: whole simulated seconds since launch.
std::time_t SessionClock() {
    return g_session ? static_cast<std::time_t>(g_session->Seconds()) : 0;
}

DesktopHostOptions HostOptions(const std::string& storageDir, const std::string& language) {
    DesktopHostOptions o;
    o.storageDir = storageDir;
    o.language = language;
    return o;
}

}  // namespace

GameSession::GameSession(const std::string& storageDir, const std::string& language)
    : backend_(engine::Size(800, 1280)), host_(HostOptions(storageDir, language)) {
    g_session = this;
}

GameSession::~GameSession() {
    // Scenes exist only after a successful launch. The session pointer is cleared last, so the
    // clock still gives the right time while they end.
    if (launched_) engine::Director::getInstance()->endAllScenes();
    backend_.close();
    engine::TextureCache::getInstance()->shutdown();
    g_session = nullptr;
}

bool GameSession::Launch() {
    engine::AudioEngine::getInstance()->setBackend(
        std::unique_ptr<engine::AudioBackend>(new engine::RecordingAudioBackend()));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({});
    files->addSearchPath(HOPHOME_RESOURCES_PATH);
    CSceneMgr::SetClock(&SessionClock);
    if (!backend_.open()) {
        std::fprintf(stderr, "hophome-autoplay: cannot open the offscreen surface\n");
        return false;
    }
    // Start must succeed before Launch is tried. On any failure launched_ stays false and the
    // destructor skips the scenes.
    if (!host_.Start() || !host_.Launch(&backend_)) return false;
    launched_ = true;
    return true;
}

const std::string& GameSession::SavePath() const {
    return CGStorageData::Instance()->GetFileName();
}

double GameSession::Seconds() const {
    // With a frame time of 1/60, 90 frames make 1.5 seconds, which SessionClock cuts to 1.
    return driver_.getFrameCount() * static_cast<double>(driver_.getFrameTime());
}

SaveProbe SaveProbe::Read(const std::string& path) {
    SaveProbe probe;
    struct stat st;
    probe.exists = !path.empty() && ::stat(path.c_str(), &st) == 0;
    if (!probe.exists) return probe;
    IFStream stream(path.c_str());
    IStreamProxy in(stream);
    CVersion version;
    CGameData progress;
    CStatistics statistics;
    in >> version >> progress >> statistics;
    // Taken after all three parts are read; on failure won and radishes are left unfilled.
    probe.loads = in.GetState();
    if (!probe.loads) return probe;
    for (int mode = 0; mode < LevelReader::kModes; ++mode)
        for (int round = 0; round < LevelReader::kLevelsPerMode; ++round)
            if (progress.GetGameRecord(mode, round).homed) probe.won.insert(Key(mode, round));
    probe.radishes = progress.GetRadishCount();
    return probe;
}

std::string SaveProbe::Name(int key) {
    // Undoes the key with 25 levels per mode: 27 is mode 1, round 2, shown as level 3.
    return std::string(LevelReader::ModeName(key / 25)) + " " + std::to_string(key % 25 + 1);
}
