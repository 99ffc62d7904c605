// How the pipeline writes the PNG pictures the game decodes at run time.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Image;
}

namespace respack {

// Encodes image as a PNG chosen for decoding speed first and size second:
// rows unfiltered unless a filtered encoding is clearly smaller (filtered
// rows cost libpng 1.6 to 2.7 times as long to undo as the inflate itself on
// the game's sheets), always at zlib's strongest level (smaller input is also
// slightly quicker to inflate). The result is the same for the same pixels.
// chosen, when given, names the encoding taken. False when encoding fails.
bool EncodePngForDecoding(const engine::Image& image, std::vector<unsigned char>& out,
                          std::string* chosen = nullptr);

// "png IN.png OUT.png": writes IN's pixels again with EncodePngForDecoding.
int RunPngCommand(int argc, char** argv);

}  // namespace respack
