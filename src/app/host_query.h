// The query text that tells web pages of the host's services who is asking.
#pragma once

#include <string>

// "app=" + package name + "&scale=" + scale + "&os=android&type=puzzle", from
// the environment as it stands. Characters a package name never holds are
// percent-encoded.
std::string BuildHostQuery();
