/*
 * Turns game numbers into the host's identifier strings through two maps filled once from a
 * document, and sends unlock and score commands that carry the identifier found.
 */
#include "data/la_id_mgr.h"

#include "data/host_link.h"
#include "data/ini.h"

CLAIdMgr* CLAIdMgr::Instance() {
    static CLAIdMgr ins;
    return &ins;
}

CLAIdMgr::CLAIdMgr() : CLAIdMgr(CIni("la.txt")) {}

// The document is needed only during construction, because the maps hold their own copies of the
// strings.
CLAIdMgr::CLAIdMgr(CIni document) {
    Load(&document, "Leaderboard", leaderboards_);
    Load(&document, "Achievement", achievements_);
}

void CLAIdMgr::Load(CIni* document, const std::string& sectionName,
                    std::map<int, std::string>& table) {
    CSection* section = document ? document->GetSection(sectionName) : nullptr;
    if (!section) return;
    for (CRecord* record = section->First(); record; record = section->Next())
        table[record->ToInt("id")] = record->ToString("val");
}

std::string CLAIdMgr::GetLeaderboardId(int n) const {
    // Uses find rather than operator[], which would insert an empty entry for an unknown number
    // and cannot be called on a const map.
    auto it = leaderboards_.find(n);
    return it == leaderboards_.end() ? std::string() : it->second;
}

std::string CLAIdMgr::GetAchievementId(int n) const {
    auto it = achievements_.find(n);
    return it == achievements_.end() ? std::string() : it->second;
}

void EnableAchievement(int n) {
    SendToHost("enable_achievement", CLAIdMgr::Instance()->GetAchievementId(n));
}

void SubmitScore(int board, int value) {
    SendToHost("submit_score",
               CLAIdMgr::Instance()->GetLeaderboardId(board) + "," + std::to_string(value));
}
