/*
 * Turns file names into paths through an ordered list of prefixes and reads whole files with POSIX
 * calls. A read runs from getDataFromFile through readRegularFile, which resolves the name and
 * logs the outcome, to readFile, which does the descriptor work and reports failure as text. The
 * bytes then pass through the installed content filter on the way back. One mutex guards the
 * search paths, the writable path and the filter; methods copy what they need under it and do file
 * work after releasing it.
 */
#include "engine/platform/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"

#ifndef HOPHOME_MAX_FILE_BYTES
// A build that defines this beforehand replaces the default of 16777216 bytes.
#define HOPHOME_MAX_FILE_BYTES (16u * 1024u * 1024u)
#endif

namespace engine {

const size_t FileUtils::kMaxFileBytes = HOPHOME_MAX_FILE_BYTES;

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() : writablePath_("./") {}

// An empty path stays empty: adding a slash would turn "the current directory" into the root.
std::string FileUtils::withSlash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (const auto& p : paths) searchPaths_.push_back(withSlash(p));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), withSlash(path));
    else
        searchPaths_.push_back(withSlash(path));
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

bool FileUtils::isAbsolutePath(const std::string& name) {
    return (!name.empty() && name[0] == '/') || (name.size() > 1 && name[1] == ':');
}

std::string FileUtils::absolutePath(const std::string& path) {
    if (path.empty() || isAbsolutePath(path)) return path;
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE when the buffer is too small, so the buffer doubles from 4096
    // bytes. Another error, or a buffer already past 1 MiB, gives the path back unchanged.
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return path;
        buffer.resize(buffer.size() * 2);
    }
    std::string cwd(buffer.data());
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    // With the working directory "/home/u", both "./save" and "save" become "/home/u/save".
    return path.compare(0, 2, "./") == 0 ? cwd + path.substr(2) : cwd + path;
}

static bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return std::string();
    if (isAbsolutePath(name)) return name;
    // Works on a copy, so the mutex is not held during the stat calls.
    std::vector<std::string> paths = getSearchPaths();
    if (paths.empty()) paths.push_back("");
    for (const auto& dir : paths) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return std::string();
}

bool FileUtils::isFileExist(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    // The second check matters for absolute names, which fullPathForFilename returns without
    // looking at the disk.
    return !path.empty() && isRegularFile(path);
}

size_t FileUtils::getFileSize(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<size_t>(st.st_size);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    // Makes each prefix in turn: "a/b" makes "a", then "a/b". Starting at 1 skips a leading '/',
    // which would give an empty prefix.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string prefix = path.substr(0, i);
            if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST also comes back when a plain file has the name, so the result is checked here.
    return isDirectoryExist(path);
}

// Sizes the buffer once from fstat, then reads until it is full or the file ends; bytes appended
// meanwhile are not read. An empty file succeeds with no bytes, so only the return value tells it
// from a failure.
bool FileUtils::readFile(const std::string& path, size_t limit, bool refuseLonger,
                         std::vector<unsigned char>* out, std::string* why) {
    out->clear();
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(errno == ENOENT ? kNoSuchFile : std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    const size_t size = static_cast<size_t>(st.st_size);
    if (refuseLonger && size > limit) {
        ::close(fd);
        return fail("larger than " + std::to_string(limit) + " bytes (" + std::to_string(size) +
                    ")");
    }
    // With a limit of 16, a 20-byte file gives its first 16 bytes and a 10-byte file all 10.
    const size_t want = size < limit ? size : limit;
    out->resize(want);
    size_t got = 0;
    int readErrno = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, out->data() + got, want - got);
        // A signal arriving before any data was read is no failure; the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        // Kept in a variable because the close below may overwrite errno.
        if (n < 0) readErrno = errno;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (readErrno != 0) {
        out->clear();
        return fail(std::strerror(readErrno));
    }
    // A file that shrank while it was read keeps what was there.
    out->resize(got);
    return true;
}

std::vector<unsigned char> FileUtils::readRegularFile(const std::string& name, size_t limit,
                                                      bool refuseLonger) const {
    std::vector<unsigned char> bytes;
    if (name.empty()) return bytes;
    const std::string path = fullPathForFilename(name);
    if (path.empty()) {
        // A relative name is a resource the build should have shipped; an
        // absolute one is stored state, often not there yet.
        if (isAbsolutePath(name))
            Log::info("files", "no file " + name);
        else
            Log::warning("files", "no resource " + name + " in the search paths");
        return bytes;
    }
    std::string why;
    if (readFile(path, limit, refuseLonger, &bytes, &why)) {
        Log::info("files", "read " + path);
        return bytes;
    }
    // Compares the text, not the pointer, since why is a std::string. This is how a missing
    // absolute name gets an info line instead of an error.
    if (why == kNoSuchFile)
        Log::info("files", "no file " + path);
    else
        Log::error("files", "refused " + path + ": " + why);
    return bytes;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<unsigned char> bytes = readRegularFile(name, kMaxFileBytes, true);
    // Failed reads and empty files stop here, so the filter is not called without bytes.
    if (bytes.empty()) return bytes;
    ContentFilter filter;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied so that the filter runs unlocked: reads on other threads need not wait for it,
        // and it can call back into this class without deadlocking on the non-recursive mutex.
        filter = filter_;
    }
    // The filter gets the name as the caller gave it, not the resolved path.
    if (filter && !filter(name, bytes)) return {};
    return bytes;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<unsigned char> bytes = getDataFromFile(name);
    return std::string(bytes.begin(), bytes.end());
}

void FileUtils::setContentFilter(ContentFilter filter) {
    std::lock_guard<std::mutex> lock(mutex_);
    filter_ = std::move(filter);
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty path becomes "./" here, as withSlash would leave it empty and break the promise of
    // a trailing '/'.
    writablePath_ = path.empty() ? std::string("./") : withSlash(path);
}

}  // namespace engine
