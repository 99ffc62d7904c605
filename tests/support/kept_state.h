// Process-wide state a test changes, put back when it ends, so the tests of a
// program pass in any order and all in one process.
#pragma once

#include <string>
#include <vector>

#include "app/enviroment.h"
#include "data/storage_data.h"
#include "engine/platform/file_utils.h"

namespace kept {

// The file search paths and the writable directory.
class SearchPaths {
public:
    SearchPaths()
        : paths_(engine::FileUtils::getInstance()->getSearchPaths()),
          writable_(engine::FileUtils::getInstance()->getWritablePath()) {}
    ~SearchPaths() {
        engine::FileUtils::getInstance()->setSearchPaths(paths_);
        engine::FileUtils::getInstance()->setWritablePath(writable_);
    }
    SearchPaths(const SearchPaths&) = delete;
    SearchPaths& operator=(const SearchPaths&) = delete;

private:
    std::vector<std::string> paths_;
    std::string writable_;
};

// What the host passed in and the screen facts (CEnviroment).
class Environment {
public:
    Environment() : saved_(*CEnviroment::Instance()) {}
    ~Environment() { *CEnviroment::Instance() = saved_; }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    CEnviroment saved_;
};

// The player's progress, statistics and save file name (CGStorageData).
class Progress {
public:
    Progress()
        : progress_(CGStorageData::Instance()->GameData_),
          statistics_(CGStorageData::Instance()->Statistics_),
          fileName_(CGStorageData::Instance()->GetFileName()) {}
    ~Progress() {
        CGStorageData* save = CGStorageData::Instance();
        save->GameData_ = progress_;
        save->Statistics_ = statistics_;
        save->SetFileName(fileName_.c_str());
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

private:
    CGameData progress_;
    CStatistics statistics_;
    std::string fileName_;
};

}  // namespace kept
