// Small pictures of the game's screens for the README.
#pragma once

#include <vector>

namespace engine {
class Image;
}

namespace respack {

// Encodes image as a picture width pixels wide (the height kept in
// proportion), each pixel the mean of the source pixels it covers, in a
// palette of at most 256 colours (median cut over 5 bits a channel), as an
// indexed PNG at zlib's strongest level. The same pixels give the same
// picture. Transparency is dropped: screenshots are opaque. False when width
// is not 1 to the image's width or encoding fails.
bool EncodeThumbnail(const engine::Image& image, int width, std::vector<unsigned char>& out);

// "thumb IN.png OUT.png WIDTH": writes EncodeThumbnail of IN.
int RunThumbCommand(int argc, char** argv);

}  // namespace respack
