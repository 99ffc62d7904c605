#include "data/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace {

std::mutex& injectorMutex() {
    static std::mutex m;
    return m;
}

atomic_file_testing::FaultInjector& injector() {
    static atomic_file_testing::FaultInjector f;
    return f;
}

size_t allowedBytes(size_t wanted) {
    std::lock_guard<std::mutex> lock(injectorMutex());
    const auto& f = injector();
    if (!f) return wanted;
    size_t allowed = f(wanted);
    return allowed < wanted ? allowed : wanted;
}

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

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    if (path.empty() || (size > 0 && !data)) return false;
    std::string temp = path + ".tmp" + std::to_string(static_cast<long>(::getpid()));
    // O_EXCL: never write through a stale temporary left by a crashed run that
    // might be a link somewhere else; remove it and start clean.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        ::unlink(temp.c_str());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (fd < 0) return false;
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = true;
    size_t wanted = allowedBytes(size);
    if (wanted > 0 && std::fwrite(data, 1, wanted, f) != wanted) ok = false;
    if (wanted != size) ok = false;
    if (std::fflush(f) != 0) ok = false;
    if (ok && ::fsync(::fileno(f)) != 0) ok = false;
    if (std::fclose(f) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncDirectory(directoryOf(path));
    return true;
}
