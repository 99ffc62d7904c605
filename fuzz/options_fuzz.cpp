// Arbitrary bytes as "options.dat", read and written through CGOptions.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/options.h"
#include "engine/platform/file_utils.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A directory of this process's own as the writable path, made once.
const std::string& writable() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/hophome-options-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return dir;
}

void put(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    engine::FileUtils::getInstance()->setWritablePath(writable());
    CGOptions* options = CGOptions::Instance();
    options->SetFileName("options.dat");
    const std::string path = options->GetFileName();
    check(path == writable() + "options.dat");
    put(path, data, size);

    // Two bytes or more: their lowest bits; anything shorter: both on.
    const bool loaded = options->Load();
    check(loaded == (size >= 2));
    check(options->GetMusic() == (loaded ? (data[0] & 1) != 0 : true));
    check(options->GetSoundFx() == (loaded ? (data[1] & 1) != 0 : true));

    // A toggle saved and read back gives the switches as they stand, in the
    // two-byte form; toggling back restores what was read. Saving syncs the
    // disk, so only the short inputs (every pair of switches) take this way.
    if (size > 3) return 0;
    const bool music = options->GetMusic(), effects = options->GetSoundFx();
    options->ToggleSoundFx();
    check(options->Save());
    check(options->Load());
    check(options->GetMusic() == music && options->GetSoundFx() == !effects);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    check(f != nullptr);
    unsigned char bytes[3] = {9, 9, 9};
    const size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    check(got == 2 && bytes[0] == (music ? 1 : 0) && bytes[1] == (effects ? 0 : 1));
    options->ToggleSoundFx();
    check(options->GetSoundFx() == effects);
    std::remove(path.c_str());
    return 0;
}
