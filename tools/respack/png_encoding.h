// How the pipeline writes the PNG pictures the game decodes at run time.
#pragma once

#include <functional>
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

// Encodes width x height pixels as a PNG into out, 8 bits a channel, at
// zlib's strongest level with libpng's filters (PNG_FILTER_... bits). The
// colour type is libpng's (PNG_COLOR_TYPE_...); a palette picture passes its
// colours as RGB triples. row(y) gives row y's bytes. False when libpng fails.
bool EncodePngRows(int width, int height, int colourType, int filters,
                   const std::vector<unsigned char>& palette,
                   const std::function<const unsigned char*(int)>& row,
                   std::vector<unsigned char>& out);

// "png IN.png OUT.png": writes IN's pixels again with EncodePngForDecoding.
int RunPngCommand(int argc, char** argv);

}  // namespace respack
