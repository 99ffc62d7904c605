// Loads arbitrary bytes as a save file through the same code as "save.dat".
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/memory_stream.h"
#include "data/storage_data.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::vector<unsigned char> image(const CGStorageData& store) {
    MemoryStream s;
    store.Write(s);
    return std::vector<unsigned char>(s.GetBuf(), s.GetBuf() + s.Size());
}

bool load(CGStorageData& store, const void* data, size_t size) {
    MemoryStream s;
    s.Write(data, static_cast<int>(size));
    s.Beg();
    return store.Load(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    CGStorageData& store = *CGStorageData::Instance();
    store.Reset();
    store.Statistics_.Clear();

    const bool loaded = load(store, data, size);
    const bool ours =
        size >= 8 && data[4] == 0xA2 && data[5] == 0x70 && data[6] == 0xE1 && data[7] == 0x93;
    check(loaded == (ours && size >= static_cast<size_t>(CGStorageData::kFileSize)));
    (void)store.Statistics_.GetPromptTime();

    const std::vector<unsigned char> written = image(store);
    check(written.size() == static_cast<size_t>(CGStorageData::kFileSize));
    if (loaded) {
        // What was read writes back as it will be saved, and reads back the same.
        store.Reset();
        store.Statistics_.Clear();
        check(load(store, written.data(), written.size()));
        check(image(store) == written);
    } else {
        // A refused file leaves the progress exactly at its initial values.
        CGameData fresh;
        std::vector<unsigned char> a(CGameData::kBlockSize), b(CGameData::kBlockSize);
        fresh.WriteBlock(a.data());
        store.GameData_.WriteBlock(b.data());
        check(a == b);
    }
    return 0;
}
