// The desktop program: everything it runs is in libhophome.so, linked dynamically.
#include "host/desktop_main.h"

int main(int argc, char** argv) {
    return hophome_desktop_main(argc, argv);
}
