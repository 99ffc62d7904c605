/*
 * Packs named byte blocks into one run of head, index entries and payloads, and unpacks such a run
 * into a map in memory. Load hands the stream a key while LoadFromMemory passes none, and both
 * then go through parse, which follows index entries to their payloads. Get answers from the map
 * without going back to the source. Build writes the layout that parse reads, so a change to one
 * needs the same change in the other.
 */
#include "data/file_package.h"

#include <climits>
#include <cstring>
#include <set>

#include "data/crypt.h"
#include "data/file_stream.h"
#include "engine/core/log.h"

std::string CFilePackage::FileIndex::Name() const {
    // A name that fills the whole field has no zero byte, so the search is bounded by the field
    // and the full width is then taken.
    const void* zero = std::memchr(name, 0, sizeof name);
    size_t len = zero ? static_cast<size_t>(static_cast<const char*>(zero) - name) : sizeof name;
    return std::string(name, len);
}

bool CFilePackage::Load(const std::string& path) {
    IFileStream stream(path.c_str(), Crypt::ResourceKey(), Crypt::kResourceKeyLength);
    if (parse(stream)) return true;
    // An empty stream was already reported by the read or the cipher.
    if (stream.Size() > 0)
        engine::Log::error(
            "data", "refused the package " + path + ": its head or index does not fit its content");
    return false;
}

namespace {

class CopiedContent : public MemoryStream {
public:
    CopiedContent(const unsigned char* data, size_t size) {
        // The size must fit an int, as stream positions and sizes are ints; otherwise nothing is
        // adopted.
        if (size > 0 && size <= static_cast<size_t>(INT_MAX))
            Adopt(std::vector<unsigned char>(data, data + size));
    }
};

}  // namespace

bool CFilePackage::LoadFromMemory(const unsigned char* data, size_t size) {
    CopiedContent stream(data, size);
    return parse(stream);
}

bool CFilePackage::parse(MemoryStream& content) {
    // Clearing here lets a package be loaded again, but it also invalidates pointers handed out
    // earlier by Get.
    entries_.clear();
    head_ = Head();
    IStreamProxy in(content);
    Head head;
    in >> head;
    if (!in.GetState() || !head.Check()) return false;
    head_ = head;
    // A negative count lists nothing: the loop below never runs.

    // Entries and their ranges are checked against the content before any
    // loop or allocation, so a forged count or size costs nothing: the loop
    // never runs past the index entries the content can actually hold.
    const int64_t total = content.Size();
    const int64_t indexRoom = (total - content.Pos()) / static_cast<int64_t>(sizeof(FileIndex));
    // If count says 1000 and there is room for 3 entries, at most 3 are read and the final
    // comparison returns false. A count of -1 stays -1, so the loop is skipped and the comparison
    // holds.
    const int64_t readable = head.count < indexRoom ? head.count : indexRoom;
    for (int64_t i = 0; i < readable; ++i) {
        FileIndex index;
        in >> index;
        if (!in.GetState()) return false;
        const int64_t offset = index.offset;
        const int64_t size = index.size;
        // With a total of 100, offset 90 and size 10 pass, while size 11 is refused. An empty
        // payload may sit exactly at the end.
        if (offset < 0 || size < 0 || offset > total || size > total - offset) return false;
        std::string name = index.Name();
        // Index and payloads share one stream position, so the place of the next index entry is
        // saved before jumping to the payload. A duplicate name is skipped before the jump and
        // needs no restoring.
        const int back = content.Pos();
        if (entries_.count(name)) continue;  // the first entry of a name wins
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        content.SetPos(static_cast<int>(offset));
        in >> bytes;
        if (!in.GetState()) return false;
        entries_.emplace(std::move(name), std::move(bytes));
        content.SetPos(back);
    }
    return readable == head.count;
}

// The package keeps ownership of the returned bytes; null means the name is not listed, whereas an
// empty payload gives a pointer to an empty vector.
const std::vector<unsigned char>* CFilePackage::Get(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

bool CFilePackage::Build(const std::vector<Entry>& entries,
                         std::vector<unsigned char>& outEnciphered, std::string* error) {
    outEnciphered.clear();
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::set<std::string> seen;
    int64_t dataStart =
        static_cast<int64_t>(sizeof(Head)) +
        static_cast<int64_t>(entries.size()) * static_cast<int64_t>(sizeof(FileIndex));
    // Summed in 64 bits and checked before anything is written, so the 32-bit casts of offsets and
    // sizes below cannot overflow.
    int64_t end = dataStart;
    for (const auto& e : entries) {
        const std::string& name = e.first;
        if (name.empty()) return fail("empty entry name");
        if (name.size() > kMaxNameLength) return fail("entry name longer than 31 bytes: " + name);
        if (name.find('\0') != std::string::npos) return fail("entry name holds a zero byte");
        if (!seen.insert(name).second) return fail("duplicate entry name: " + name);
        end += static_cast<int64_t>(e.second.size());
        // The frame adds up to 10 bytes and lengths are ints.
        if (end > INT_MAX - 16) return fail("package too large");
    }

    MemoryStream content;
    OStreamProxy out(content);
    Head head;
    head.count = static_cast<int32_t>(entries.size());
    out << head;
    // Offsets count from the start of the head: if the data starts at D, payloads of 5 and 7 bytes
    // get D and D + 5.
    int32_t offset = static_cast<int32_t>(dataStart);
    for (const auto& e : entries) {
        FileIndex index;
        index.offset = offset;
        index.size = static_cast<int32_t>(e.second.size());
        std::memcpy(index.name, e.first.data(), e.first.size());
        out << index;
        offset += index.size;
    }
    // Payloads must follow in the same order as the index, since the offsets were added up in that
    // order.
    for (const auto& e : entries) out << e.second;
    if (!out.GetState() || content.Size() != end) return fail("package could not be assembled");

    outEnciphered = Crypt::EncipherResource(content.GetBuf(), content.Size());
    return true;
}
