// What the host's four native entry points do, once their texts are converted.
#pragma once

// The phone's entry points (src/host/jni) and the desktop program call these
// same functions, so both hosts reach the library the same way. A null text
// stands for a host string that failed to convert: the call then has no effect.
// All four run on the game-loop thread, NativeSetEnviroment before the engine
// launches the application.

// CEnviroment::Init(storageDir, packageName, userId, packageName, language)
// when all four texts are present; otherwise the environment keeps its values.
void NativeSetEnviroment(const char* storageDir, const char* packageName, const char* userId,
                         const char* language);
void NativeOnDownloadProgress(const char* url, int progress);
// A result other than 0 reaches the download manager as flag true.
void NativeOnDownloadComplete(const char* url, int result);
void NativeOnMessage(int id, int param, const char* text);
