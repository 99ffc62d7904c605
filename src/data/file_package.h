// File packages: several small files in one enciphered file, read whole.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/stream_proxy.h"

// CFilePackage loads a whole package into memory and hands out its entries by
// exact (case-sensitive) name. The deciphered content is a head (version 1,
// magic 0x822A3F09, entry count), then one 40-byte index entry per file
// (offset and size into the content, name ended by a zero byte), and the
// entry bytes anywhere after; integers are little-endian. The whole file is one
// cipher frame under the resource key. Build() writes this layout and Load()
// reads it; nothing else knows it.
class CFilePackage {
public:
    struct Head {
        int32_t version = 1;
        uint32_t magic = kMagic;
        int32_t count = 0;
        bool Check() const { return version == 1 && magic == kMagic; }
    };

    struct FileIndex {
        int32_t offset = 0;
        int32_t size = 0;
        // The name is the bytes before the first zero byte, or all 32.
        char name[32] = {};
        std::string Name() const;
    };

    static constexpr uint32_t kMagic = 0x822A3F09u;
    // Names are stored in 32 bytes with room for their zero byte.
    static constexpr size_t kMaxNameLength = 31;

    CFilePackage() = default;
    virtual ~CFilePackage() = default;

    // Replaces the content with the package file at path (a relative path is
    // resolved through the engine's search paths). False for a missing,
    // undecipherable or foreign file (no entries then), and for a cut or
    // inconsistent index, in which case the entries listed before the fault
    // stay. Never allocates more than the content holds for one entry.
    bool Load(const std::string& path);

    // Load() on already deciphered content; the package keeps its own copy.
    bool LoadFromMemory(const unsigned char* data, size_t size);

    // The bytes of the entry of exactly that name, or null. The pointer stays
    // valid until the next Load or the package's destruction.
    const std::vector<unsigned char>* Get(const std::string& name) const;

    const Head& GetHead() const { return head_; }
    size_t EntryCount() const { return entries_.size(); }

    // Writes a package of the given entries, in order, enciphered with the
    // resource key, into out. Refuses (false, out left empty, a one-line reason
    // in error when given) an empty, duplicate or over-long name (more than
    // kMaxNameLength bytes, or holding a zero byte) and a package too large for
    // 32-bit offsets.
    using Entry = std::pair<std::string, std::vector<unsigned char>>;
    static bool Build(const std::vector<Entry>& entries, std::vector<unsigned char>& outEnciphered,
                      std::string* error);

private:
    bool parse(MemoryStream& content);

    Head head_;
    std::map<std::string, std::vector<unsigned char>> entries_;
};

static_assert(sizeof(CFilePackage::Head) == 12, "the stored head is 12 bytes");
static_assert(sizeof(CFilePackage::FileIndex) == 40, "a stored index entry is 40 bytes");
