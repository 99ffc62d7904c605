// Where files are found and how whole files are read.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// FileUtils resolves file names through an ordered list of search paths and
// reads whole files. Every whole-file read passes through one content filter,
// which the application installs at start (the game deciphers names ending in
// ".cpt" this way); the engine itself knows no file format.
//
// Thread safety: search paths, the writable path and the filter are set on the
// main thread before any background load starts; reads (fullPathForFilename,
// getDataFromFile, getStringFromFile) may then run on any thread at once.
class FileUtils {
public:
    // Called with the name as asked for and the bytes as stored. May rewrite the
    // bytes in place; returning false turns the read into "no data", as for a
    // missing file.
    using ContentFilter =
        std::function<bool(const std::string& name, std::vector<unsigned char>& bytes)>;

    static FileUtils* getInstance();

    // Replaces the search paths. Each path is used as a directory prefix; a
    // trailing '/' is added when missing. An empty list means the current directory.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // True when the name starts with '/' or its second character is ':'.
    static bool isAbsolutePath(const std::string& name);
    // An absolute path unchanged; a relative one prefixed with the current
    // working directory, so that reading it later (through the search paths,
    // or after the directory changed) names the same file. Empty for an empty
    // path, and unchanged when the working directory cannot be read.
    static std::string absolutePath(const std::string& path);

    // An absolute name is returned unchanged. A relative one is tried under each
    // search path in order; the first existing regular file wins. Returns the
    // empty string when nothing is found.
    std::string fullPathForFilename(const std::string& name) const;

    bool isFileExist(const std::string& name) const;
    // The size in bytes of the regular file name resolves to; 0 when there is
    // none.
    size_t getFileSize(const std::string& name) const;
    bool isDirectoryExist(const std::string& path) const;
    // Makes the directory and its missing parents; true when it exists afterwards.
    bool createDirectory(const std::string& path) const;

    // Reads the whole file (resolved as fullPathForFilename does) and applies the
    // content filter. Empty when the file is missing, unreadable, empty or refused.
    // Only a regular file of at most kMaxFileBytes is read: the check is made on
    // the opened descriptor (opened without blocking, so a FIFO in the file's
    // place cannot stall the read), and a device, directory, FIFO or larger file
    // is refused. A refusal writes one log line naming the file and the reason;
    // a missing file is an info line (many are optional).
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // The one whole-file reader under the others: reads the file at path
    // (used as given, never searched for) when it is a regular file, checked
    // on the descriptor opened without blocking. A file longer than limit is
    // refused with refuseLonger, else its first limit bytes are read (for
    // formats whose layout fixes their size). False with the reason in why
    // otherwise (kNoSuchFile for a missing one); logs nothing.
    static constexpr const char* kNoSuchFile = "no such file";
    static bool readFile(const std::string& path, size_t limit, bool refuseLonger,
                         std::vector<unsigned char>* out, std::string* why);

    // The largest file getDataFromFile reads (packages, documents, pictures,
    // sounds, fonts); set by the build (HOPHOME_MAX_FILE_BYTES).
    static const size_t kMaxFileBytes;

    void setContentFilter(ContentFilter filter);

    // The directory the application may write to; always ends in '/'.
    // Defaults to the current directory ("./").
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

private:
    FileUtils();
    static std::string withSlash(const std::string& path);
    // Reads at most limit bytes of the file; with refuseLonger a longer file is
    // refused rather than cut. Logs the refusal.
    std::vector<unsigned char> readRegularFile(const std::string& name, size_t limit,
                                               bool refuseLonger) const;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    ContentFilter filter_;
};

}  // namespace engine
