#include "render.h"

bool RenderLevel(const std::string&, const std::string&, int, int, const std::string&,
                 std::string* error) {
    if (error) *error = "render is not built yet";
    return false;
}
