// respack: turns plain resource files into the shipped enciphered forms.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/atomic_file.h"
#include "data/crypt.h"
#include "data/file_package.h"
#include "engine/core/log.h"
#include "png_encoding.h"
#include "respack.h"
#include "thumbnail.h"
#if __has_include("sheet.h")
#include "sheet.h"
#define RESPACK_HAVE_SHEET 1
#endif

namespace {

int usage();

// Each command gets argv[0] = its own name and returns the exit code.
using Args = std::vector<std::string>;

int encipherCommand(int argc, char** argv) {
    const Args args(argv + 1, argv + argc);
    if (args.size() != 2) return usage();
    std::vector<unsigned char> in;
    if (!respack::ReadWholeFile(args[0], in)) return respack::kFailed;
    if (in.size() > static_cast<size_t>(INT_MAX - 16))
        return respack::Fail(args[0] + ": too large");
    return respack::WriteWholeFile(args[1],
                                   Crypt::EncipherResource(in.data(), static_cast<int>(in.size())));
}

int decipherCommand(int argc, char** argv) {
    const Args args(argv + 1, argv + argc);
    if (args.size() != 2) return usage();
    std::vector<unsigned char> bytes;
    if (!respack::ReadWholeFile(args[0], bytes)) return respack::kFailed;
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return respack::Fail(args[0] + ": too large");
    // Decrypt accepts zero bytes as an empty payload, but no framed file is empty.
    if (bytes.empty()) return respack::Fail(args[0] + ": empty, not a frame");
    Crypt::bf cipher;
    cipher.SetKey(Crypt::ResourceKey(), Crypt::kResourceKeyLength);
    int n = cipher.Decrypt(bytes.data(), static_cast<int>(bytes.size()));
    if (n < 0) return respack::Fail(args[0] + ": not a valid frame under the resource key");
    bytes.resize(static_cast<size_t>(n));
    return respack::WriteWholeFile(args[1], bytes);
}

// pkg OUT FILE...: each FILE is PATH (entry named after its base name) or
// NAME=PATH.
int pkgCommand(int argc, char** argv) {
    const Args args(argv + 1, argv + argc);
    if (args.size() < 2) return usage();
    std::vector<CFilePackage::Entry> entries;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name;
        std::string path;
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            path = arg.substr(eq + 1);
        } else {
            path = arg;
            size_t slash = path.rfind('/');
            name = slash == std::string::npos ? path : path.substr(slash + 1);
        }
        if (name.size() > CFilePackage::kMaxNameLength)
            return respack::Fail("entry name longer than 31 bytes: " + name);
        std::vector<unsigned char> bytes;
        if (!respack::ReadWholeFile(path, bytes)) return respack::kFailed;
        entries.emplace_back(name, std::move(bytes));
    }
    std::vector<unsigned char> package;
    std::string error;
    if (!CFilePackage::Build(entries, package, &error))
        return respack::Fail(args[0] + ": " + error);
    return respack::WriteWholeFile(args[0], package);
}

struct Command {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);
};

// New subcommands join this table.
const Command kCommands[] = {
    {"encipher", "encipher IN OUT      frame and encipher IN with the resource key",
     encipherCommand},
    {"decipher", "decipher IN OUT      decipher IN (refuses a bad frame)", decipherCommand},
    {"pkg", "pkg OUT FILE...      package files; FILE is PATH or NAME=PATH", pkgCommand},
    {"png", "png IN.png OUT.png   write IN again in the encoding that decodes fastest",
     respack::RunPngCommand},
    {"thumb", "thumb IN.png OUT.png WIDTH   a small indexed copy of IN for the README",
     respack::RunThumbCommand},
#ifdef RESPACK_HAVE_SHEET
    {"sheet", "sheet FRAME_DIR OUT_IMAGE.png OUT_LIST.plist [TEXTURE_NAME]", runSheetCommand},
#endif
};

int usage() {
    std::fprintf(stderr, "usage: respack COMMAND ARGS...\n");
    for (const Command& c : kCommands) std::fprintf(stderr, "  respack %s\n", c.usage);
    return respack::kUsage;
}

}  // namespace

namespace respack {

int Fail(const std::string& message) {
    std::fprintf(stderr, "respack: %s\n", message.c_str());
    return kFailed;
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        Fail(path + ": " + std::strerror(errno));
        return false;
    }
    unsigned char chunk[64 * 1024];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    bool failed = std::ferror(f) != 0;
    int readErrno = errno;
    std::fclose(f);
    if (failed) {
        Fail(path + ": read failed: " + std::strerror(readErrno));
        out.clear();
        return false;
    }
    return true;
}

int WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    // The writer's own log line names the file and the reason.
    return WriteFileAtomically(path, bytes.data(), bytes.size()) ? kOk : kFailed;
}

}  // namespace respack

int main(int argc, char** argv) {
    // Whatever this tool reads through the engine sees the game's own rule for
    // ".cpt" names.
    Crypt::InstallResourceCipher();
    // The game's log lines (a refused file, a failed write) are this tool's
    // messages: one line each, under its own name.
    engine::Log::setSink([](engine::Log::Level, const std::string&, const std::string& message) {
        std::fprintf(stderr, "respack: %s\n", message.c_str());
    });
    if (argc < 2) return usage();
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
    }
    return usage();
}
