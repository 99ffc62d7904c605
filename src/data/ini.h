// Configuration documents: named sections of records of named string values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CFilePackage;

// CRecord is one record: properties by name (byte-wise order, unique names),
// values kept exactly as they stood after trimming. A text record line is
// "name = value, name = value"; a value may hold "=" but never ",".
class CRecord {
public:
    CRecord() = default;
    // Parses one record line; pieces without "=" are ignored and a later
    // piece of the same name replaces an earlier one.
    explicit CRecord(const std::string& line);
    CRecord(const CRecord&) = default;
    CRecord(CRecord&&) = default;
    CRecord& operator=(const CRecord&) = default;
    CRecord& operator=(CRecord&&) = default;

    void AddProperty(const std::string& name, std::string value);
    int Size() const { return static_cast<int>(properties_.size()); }
    void Clear() { properties_.clear(); }

    // The value, or the empty string when there is no such property.
    std::string ToString(const std::string& name) const;
    // The leading decimal number of the value as atoi reads it (clamped to
    // the int range); 0 when missing or not a number.
    int ToInt(const std::string& name) const;
    // The leading number of the value as strtod reads it; 0.0 when missing or
    // not a number.
    double ToDouble(const std::string& name) const;

private:
    std::map<std::string, std::string> properties_;
};

// CSection is one named, ordered list of records with its own iteration
// cursor: First() starts a walk and Next() continues it, so two interleaved
// walks over the same section share (and restart) one cursor.
class CSection {
public:
    // The first record (cursor set to 0), or null for a section without records.
    CRecord* First();
    // The record after the cursor, or null once the records are exhausted.
    CRecord* Next();

    std::string GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    // Feeds one trimmed text line: a header "Name {" names an unnamed section,
    // lines of a named section become records (even ones without a property).
    // Returns false only for the closing line "}".
    bool AddLine(const std::string& line);
    void AddRecord(const CRecord& record) { records_.push_back(record); }
    // Empties the name, the records and the cursor.
    void Clear();

    int RecordCount() const { return static_cast<int>(records_.size()); }

private:
    std::string name_;
    std::vector<CRecord> records_;
    int32_t cursor_ = 0;
};

// CIni is one read-only configuration document, in text or XML form (a name
// ending in ".xml", in any case, is XML). A document that cannot be read or
// parsed is simply empty; nothing here fails loudly. Pointers handed out by
// GetSection, First and Next stay valid while the document lives and is not
// loaded again.
class CIni {
public:
    CIni() = default;
    // Reads the resource file name + ".cpt" through engine::FileUtils (search
    // paths for a relative name, an absolute one as it is) and deciphers it
    // with the installed resource rule.
    explicit CIni(const std::string& name);
    // Reads the entry name of a loaded package, as stored; a null package or a
    // missing entry gives an empty document.
    CIni(CFilePackage* package, const std::string& name);
    virtual ~CIni() = default;

    // The section of exactly that name, or null.
    CSection* GetSection(const std::string& name);

    // Adds the sections of size bytes of text form; the text ends at the first
    // zero byte. A later section of a name replaces an earlier one.
    void Load(const void* data, int size);
    // Adds the sections of size bytes of XML form: each child of the root
    // element is a section named by its tag, each child element of that an
    // attribute record. A parse error adds nothing.
    void LoadXml(const void* data, int size);

    int SectionCount() const { return static_cast<int>(sections_.size()); }

private:
    void loadBytes(const std::string& name, const unsigned char* data, size_t size);

    std::map<std::string, CSection> sections_;
};
