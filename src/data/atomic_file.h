// Whole-file replacement that never leaves a half-written file behind.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Replaces the file at path with size bytes of data so that, whatever happens
// (a full disk, a crash, a power cut), path holds either its old content or the
// new content in full. The bytes go to a temporary file in the same directory
// (path + ".tmp" + the process id), which is flushed and synced, then renamed
// over path; the directory is synced afterwards so the rename itself lasts.
// Returns false on any failure, and then the temporary file is removed, the
// old file is left as it was, and one log line names the file and the reason
// (also given in why when it is not null). A missing directory is not created.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string* why = nullptr);

// Removes the temporary files a killed writer left in dir: regular files
// named <anything>.tmp<digits> whose process id is not a running process.
// Each removal writes a log line. Returns how many were removed.
int SweepStaleTemporaries(const std::string& dir);

namespace atomic_file_testing {

// For tests only: called before each write to the temporary file with the
// number of bytes about to be written; returns how many of them to write
// (fewer simulates a write cut short by a full disk or an interruption).
// Pass an empty function to remove it.
using FaultInjector = std::function<size_t(size_t bytesAboutToBeWritten)>;
void SetFaultInjector(FaultInjector injector);

}  // namespace atomic_file_testing
