// The leaderboard and achievement id table, and the two senders that use it.
#pragma once

#include <map>
#include <string>

#include "data/ini.h"

// CLAIdMgr translates the game's leaderboard and achievement numbers into the
// identifier strings of the host's game service, from the shipped document
// "la.txt" (sections "Leaderboard" and "Achievement", records "id" and "val").
// The table is read once, when the instance is made, and never changes; a
// missing or unreadable document leaves it empty, and every lookup then gives
// the empty string. Main thread only.
class CLAIdMgr {
public:
    // The one instance, made on first use by reading "la.txt" through the
    // engine's search paths; lives until the process exits.
    static CLAIdMgr* Instance();

    // A table read from the given document, as Instance() reads "la.txt".
    explicit CLAIdMgr(CIni document);

    // The service id of leaderboard / achievement n, or "" when n is absent.
    std::string GetLeaderboardId(int n) const;
    std::string GetAchievementId(int n) const;

    // Fills table from the records of one section, in order: "id" (as an
    // integer, 0 when missing) maps to "val" (the empty string when missing);
    // a later record with the same id replaces the earlier value. A missing
    // section adds nothing.
    static void Load(CIni* document, const std::string& sectionName,
                     std::map<int, std::string>& table);

private:
    CLAIdMgr();

    std::map<int, std::string> leaderboards_;
    std::map<int, std::string> achievements_;
};

// Tells the host that achievement n was unlocked ("enable_achievement" with
// the service id; the bare command when the id is unknown), through the
// sender of data/host_link.h.
void EnableAchievement(int n);

// Posts value to leaderboard board ("submit_score" with the service id
// exactly as stored, a comma and the value in decimal), through the sender of
// data/host_link.h.
void SubmitScore(int board, int value);
