/*
 * Parses a property list with tinyxml2 and turns its elements into a tree of values. readDict and
 * readValue call each other to go down through nested dictionaries and arrays, passing the depth
 * along. An element that cannot be read is left out of its container and does not fail the whole
 * document.
 */
#include "engine/platform/plist.h"

#include <tinyxml2.h>

#include "engine/platform/file_utils.h"

namespace engine {

namespace {

// Nesting beyond this is refused so a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 64;

bool readValue(const tinyxml2::XMLElement* e, Value& out, int depth);

ValueMap readDict(const tinyxml2::XMLElement* dict, int depth) {
    ValueMap map;
    const tinyxml2::XMLElement* child = dict->FirstChildElement();
    while (child) {
        // Elements are taken in pairs, a key and the element after it; anything else where a key
        // is due is passed over.
        if (std::string(child->Name()) != "key") {
            child = child->NextSiblingElement();
            continue;
        }
        const char* key = child->GetText();
        const tinyxml2::XMLElement* valueElem = child->NextSiblingElement();
        if (!valueElem) break;
        Value v;
        // A repeated key keeps its last readable value, and an empty key element is stored under
        // "".
        if (readValue(valueElem, v, depth + 1)) map[key ? key : ""] = std::move(v);
        child = valueElem->NextSiblingElement();
    }
    return map;
}

bool readValue(const tinyxml2::XMLElement* e, Value& out, int depth) {
    // The top dictionary is depth 0 and its values depth 1, so a value at depth 64 is still read
    // and one at 65 is dropped.
    if (depth > kMaxDepth) return false;
    const std::string tag = e->Name();
    // Null for an element with no text, such as an empty string element, hence the fallback in
    // each branch below.
    const char* text = e->GetText();
    if (tag == "string" || tag == "date" || tag == "data") {
        out = Value(std::string(text ? text : ""));
    } else if (tag == "real") {
        out = Value(text ? std::strtod(text, nullptr) : 0.0);
    } else if (tag == "integer") {
        out = Value(text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0);
    } else if (tag == "true") {
        out = Value(true);
    } else if (tag == "false") {
        out = Value(false);
    } else if (tag == "dict") {
        out = Value(readDict(e, depth));
    } else if (tag == "array") {
        ValueVector list;
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c;
             c = c->NextSiblingElement()) {
            Value v;
            if (readValue(c, v, depth + 1)) list.push_back(std::move(v));
        }
        out = Value(std::move(list));
    } else {
        return false;
    }
    return true;
}

}  // namespace

ValueMap parsePlistDictionary(const unsigned char* bytes, size_t size) {
    if (!bytes || size == 0) return ValueMap();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(bytes), size) != tinyxml2::XML_SUCCESS)
        return ValueMap();
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return ValueMap();
    const tinyxml2::XMLElement* dict = root;
    // The plist wrapper is optional: a dict as the root element is read directly.
    if (std::string(root->Name()) == "plist") dict = root->FirstChildElement();
    if (!dict || std::string(dict->Name()) != "dict") return ValueMap();
    return readDict(dict, 0);
}

ValueMap getValueMapFromFile(const std::string& name) {
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(name);
    // A missing or refused file arrives as size 0, which the parser answers with an empty map.
    return parsePlistDictionary(bytes.data(), bytes.size());
}

}  // namespace engine
