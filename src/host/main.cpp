// The desktop program. The window, the scenes and the host bridge arrive with
// the engine and application layers; until then it reports what it was built with.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") != 0) {
            std::fprintf(stderr, "hophome: unknown option '%s'\nusage: hophome [--help]\n", argv[i]);
            return 2;
        }
    }
    std::printf("hophome: core library built; the playable game is not assembled yet.\n");
    return 0;
}
