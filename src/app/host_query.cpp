#include "app/host_query.h"

#include <cctype>

#include "app/enviroment.h"

namespace {

// A package name is letters, digits, dots and underscores; anything else the
// host might pass is percent-encoded so that it cannot add query keys.
std::string EncodeQueryValue(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string BuildHostQuery() {
    const CEnviroment* env = CEnviroment::Instance();
    return "app=" + EncodeQueryValue(env->GetPackageName()) +
           "&scale=" + std::to_string(env->GetScale()) + "&os=android&type=puzzle";
}
