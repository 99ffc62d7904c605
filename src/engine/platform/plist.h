// Reading XML property lists into values.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/value.h"

namespace engine {

// Parses an XML property list whose top element is a dictionary. Keys map to
// string, real, integer, true/false, date and data (kept as text), array and
// dict values. Anything that is not such a document (damaged XML, another top
// element, random bytes) gives an empty map; a malformed entry inside an
// otherwise good dictionary is skipped.
ValueMap parsePlistDictionary(const unsigned char* bytes, size_t size);

// Reads the file through FileUtils (search paths; enciphered names decipher)
// and parses it as above. Empty for a missing or unreadable file.
ValueMap getValueMapFromFile(const std::string& name);

}  // namespace engine
