/*
 * Parses section-and-record text or XML into named sections that callers search by name. Both
 * constructors pass their bytes to loadBytes, which picks the parser by the name's ending. In
 * text, Load feeds lines to one CSection until a closing brace, and each record line is split into
 * properties by CRecord. A missing or unusable source leaves the document without sections, so
 * callers find out through a null GetSection.
 */
#include "data/ini.h"

#include <tinyxml2.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "data/file_package.h"
#include "data/split_text.h"
#include "engine/platform/file_utils.h"

// ---- CRecord

CRecord::CRecord(const std::string& line) {
    // Only the first "=" splits a piece, so "a=b=c" stores "b=c" under "a"; a piece without one is
    // skipped.
    for (const std::string& piece : SplitText(line, ",", true)) {
        size_t eq = piece.find('=');
        if (eq == std::string::npos) continue;
        AddProperty(TrimSpace(piece.substr(0, eq)), TrimSpace(piece.substr(eq + 1)));
    }
}

void CRecord::AddProperty(const std::string& name, std::string value) {
    // A repeated name keeps its last value.
    properties_[name] = std::move(value);
}

std::string CRecord::ToString(const std::string& name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? std::string() : it->second;
}

int CRecord::ToInt(const std::string& name) const {
    auto it = properties_.find(name);
    if (it == properties_.end()) return 0;
    // strtol rather than atoi: atoi's result is undefined once the number
    // leaves the int range, and shipped data must never reach that.
    long v = std::strtol(it->second.c_str(), nullptr, 10);
    // Where long is wider than int, "3000000000" becomes 2147483647. Text that does not start with
    // a number gives 0, and "12abc" gives 12.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double CRecord::ToDouble(const std::string& name) const {
    auto it = properties_.find(name);
    if (it == properties_.end()) return 0.0;
    return std::strtod(it->second.c_str(), nullptr);
}

// ---- CSection

CRecord* CSection::First() {
    // The section has a single cursor, so two walks over the same section at once would disturb
    // each other.
    cursor_ = 0;
    return records_.empty() ? nullptr : &records_[0];
}

CRecord* CSection::Next() {
    // Once past the last record the cursor stays put, so further calls keep returning null until
    // First() starts again.
    if (cursor_ >= RecordCount()) return nullptr;
    ++cursor_;
    return cursor_ < RecordCount() ? &records_[static_cast<size_t>(cursor_)] : nullptr;
}

bool CSection::AddLine(const std::string& line) {
    // Returning false tells Load that the section is complete; this test comes first so that the
    // brace never becomes a record.
    if (line == "}") return false;
    if (line.empty()) return true;
    // Until a name is set, lines are only searched for a header: "level1 {" names the section
    // "level1", and other lines are ignored.
    if (name_.empty()) {
        if (line.back() == '{') name_ = TrimSpace(line.substr(0, line.size() - 1));
        return true;
    }
    records_.emplace_back(line);
    return true;
}

void CSection::Clear() {
    name_.clear();
    cursor_ = 0;
    records_.clear();
}

// ---- CIni

namespace {

bool endsWithXml(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".xml";
}

}  // namespace

CIni::CIni(const std::string& name) {
    std::vector<unsigned char> bytes =
        engine::FileUtils::getInstance()->getDataFromFile(name + ".cpt");
    // The name goes on without ".cpt", so that an ".xml" ending is still recognised.
    loadBytes(name, bytes.data(), bytes.size());
}

CIni::CIni(CFilePackage* package, const std::string& name) {
    if (!package) return;
    const std::vector<unsigned char>* bytes = package->Get(name);
    if (!bytes) return;
    loadBytes(name, bytes->data(), bytes->size());
}

void CIni::loadBytes(const std::string& name, const unsigned char* data, size_t size) {
    // The parsers take an int size, so anything larger is refused before the cast.
    if (size == 0 || size > static_cast<size_t>(INT_MAX)) return;
    if (endsWithXml(name))
        LoadXml(data, static_cast<int>(size));
    else
        Load(data, static_cast<int>(size));
}

CSection* CIni::GetSection(const std::string& name) {
    auto it = sections_.find(name);
    return it == sections_.end() ? nullptr : &it->second;
}

void CIni::Load(const void* data, int size) {
    if (!data || size <= 0) return;
    const char* text = static_cast<const char*>(data);
    // Text ends at the first zero byte, if there is one, so padding after it is not parsed.
    const void* zero = std::memchr(text, 0, static_cast<size_t>(size));
    size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text)
                         : static_cast<size_t>(size);
    CSection open;
    for (const std::string& line : SplitText(std::string(text, length), "\n", true)) {
        if (open.AddLine(line)) continue;
        // A later section of the same name replaces the earlier one whole.
        sections_[open.GetName()] = open;
        // Without this the old name would remain, and AddLine would take the next header for a
        // record.
        open.Clear();
    }
    // A section still open at the end was never closed by "}" and is dropped.
}

void CIni::LoadXml(const void* data, int size) {
    if (!data || size <= 0) return;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(static_cast<const char*>(data), static_cast<size_t>(size)) !=
        tinyxml2::XML_SUCCESS)
        return;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return;
    for (const tinyxml2::XMLNode* node = root->FirstChild(); node; node = node->NextSibling()) {
        // For an element this is the tag name, which becomes the section name. Text and comment
        // nodes have a value too, but no child elements, so they end up without records and are
        // dropped below.
        const char* value = node->Value();
        if (!value || !*value) continue;
        CSection section;
        section.SetName(value);
        for (const tinyxml2::XMLElement* item = node->FirstChildElement(); item;
             item = item->NextSiblingElement()) {
            CRecord record;
            for (const tinyxml2::XMLAttribute* a = item->FirstAttribute(); a; a = a->Next())
                record.AddProperty(a->Name(), a->Value());
            if (record.Size() > 0) section.AddRecord(record);
        }
        if (section.RecordCount() > 0) sections_[section.GetName()] = std::move(section);
    }
}
