// The one-time work of a launch, before the first scene exists.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The cross-promotion server's start page, without its query.
extern const char kShowcaseStartPage[];

// First installs SendHostCommand as the data layer's host sender
// (data/host_link.h), then runs, in this order: seeds the 48-bit random generator with now; loads
// the save file S + "save.dat" (S = CEnviroment::GetSelfStorageDir()) and marks the first run in
// CGData when it could not be read; makes S and S + "More" (mode 0777; failures ignored); asks
// CDownloadMgr for the showcase package (kShowcaseStartPage + BuildHostQuery() + "&version=" + the
// version of the last package, from S + "More/zzz.txt", 0 when unknown) into S + "More/more.zip".
// Returns the request. Without a storage directory (CEnviroment::HasStorage false) only the
// save data is reset and the first run marked: nothing is made, written or asked for, a warning
// is logged and the request is empty. now is the current time in seconds since the epoch. Main
// thread only.
std::string RunStartupTasks(std::time_t now);
