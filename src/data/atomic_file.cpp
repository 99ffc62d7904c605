/*
 * Replaces a file by writing a temporary beside it and renaming that over the target, and clears
 * away temporaries whose writer has died. A save runs in a fixed order: create, write, flush,
 * sync, close, rename, then sync the directory. The temporary's name carries the process id, which
 * the sweep reads back to tell dead writers from running ones. The fault injector, shared behind a
 * mutex, acts only on the number of bytes handed to the write.
 */
#include "data/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/log.h"

namespace {

std::mutex& injectorMutex() {
    static std::mutex m;
    return m;
}

atomic_file_testing::FaultInjector& injector() {
    static atomic_file_testing::FaultInjector f;
    return f;
}

// The injector runs with the mutex held, so it must not call SetFaultInjector itself. Its answer
// is capped: for 100 wanted bytes, 40 gives 40 and 500 gives 100.
size_t allowedBytes(size_t wanted) {
    std::lock_guard<std::mutex> lock(injectorMutex());
    const auto& f = injector();
    if (!f) return wanted;
    size_t allowed = f(wanted);
    return allowed < wanted ? allowed : wanted;
}

// "save/a.dat" gives "save", "a.dat" gives "." and "/a.dat" gives "/". The root needs its own case
// because substr(0, 0) would be an empty name, which cannot be opened.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes the rename itself durable. Best effort: once the rename is done the
// new content is in place, and reporting failure then would mislead the caller
// into thinking the old file is still there.
void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

namespace atomic_file_testing {

void SetFaultInjector(FaultInjector f) {
    std::lock_guard<std::mutex> lock(injectorMutex());
    injector() = std::move(f);
}

}  // namespace atomic_file_testing

namespace {

bool failWrite(const std::string& path, const std::string& reason, std::string* why) {
    engine::Log::error("data", "cannot save " + path + ": " + reason);
    if (why) *why = reason;
    return false;
}

std::string errnoText(int error) {
    return std::strerror(error);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string* why) {
    if (path.empty()) return failWrite(path, "no file name", why);
    if (size > 0 && !data) return failWrite(path, "no data", why);
    std::string temp = path + ".tmp" + std::to_string(static_cast<long>(::getpid()));
    // O_EXCL: never write through a stale temporary left by a crashed run that
    // might be a link somewhere else; remove it and start clean.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        ::unlink(temp.c_str());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (fd < 0) return failWrite(path, errnoText(errno), why);
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        // close and unlink may overwrite errno, so the error of fdopen is kept first.
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return failWrite(path, errnoText(error), why);
    }
    std::string reason;
    // Keeps the first failure only, as later ones are often its consequences. A non-empty reason
    // also blocks the sync and the rename below.
    auto note = [&reason](const std::string& r) {
        if (reason.empty()) reason = r;
    };
    size_t wanted = allowedBytes(size);
    // With size 0 nothing is written, data may be null, and an empty file replaces the target.
    if (wanted > 0 && std::fwrite(data, 1, wanted, f) != wanted) note(errnoText(errno));
    if (wanted != size) note("the write was cut short");
    if (std::fflush(f) != 0) note(errnoText(errno));
    // fflush must come first: it hands the buffered bytes to the kernel, and fsync can only push
    // to disk what the kernel already has.
    if (reason.empty() && ::fsync(::fileno(f)) != 0) note(errnoText(errno));
    // Closes even after a failure, to release the descriptor, and before the rename, because
    // closing can still report a write error.
    if (std::fclose(f) != 0) note(errnoText(errno));
    if (reason.empty() && ::rename(temp.c_str(), path.c_str()) != 0) note(errnoText(errno));
    if (!reason.empty()) {
        ::unlink(temp.c_str());
        return failWrite(path, reason, why);
    }
    syncDirectory(directoryOf(path));
    return true;
}

int SweepStaleTemporaries(const std::string& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    int removed = 0;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const size_t at = name.rfind(".tmp");
        // "a.dat.tmp412" goes on with "412"; ".tmp412" has nothing before the suffix and
        // "a.dat.tmp" no digits after it, so both are skipped.
        if (at == std::string::npos || at == 0 || at + 4 == name.size()) continue;
        const std::string digits = name.substr(at + 4);
        // Nine digits at most keep the value within even a 32-bit long.
        bool allDigits = digits.size() <= 9;
        for (char c : digits) allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c));
        if (!allDigits) continue;
        const long pid = std::strtol(digits.c_str(), nullptr, 10);
        // A writer that is still running (this process, or another instance
        // of the game) owns its temporary.
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        // Signal 0 delivers nothing and only asks whether the process exists; EPERM means that it
        // does but may not be signalled by us.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
        const std::string path = prefix + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link with a matching name is left in place.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) {
            engine::Log::warning("data", "removed " + path + ", left by an interrupted save");
            ++removed;
        }
    }
    ::closedir(d);
    return removed;
}
