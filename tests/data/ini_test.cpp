/*
 * Describes how documents in a line-based text form and in XML turn into named sections of
 * property records, and what becomes of malformed input. Parsed documents are reduced by dump to
 * plain maps, so that a whole case is compared at once. The first tests parse from memory; the
 * later ones write enciphered resource files or a package and let the constructor find and read
 * them. Walking a section moves a cursor kept inside it, so two walks over the same section
 * disturb each other.
 */
#include "data/ini.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/crypt.h"
#include "data/file_package.h"
#include "engine/platform/file_utils.h"
#include "search_dir_test.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A document reduced to comparable values: section name -> records, each a
// map of its properties (read through ToString).
using Record = std::map<std::string, std::string>;
using Doc = std::map<std::string, std::vector<Record>>;

// Reads back the named sections; a name listed but absent maps to a single
// record {"<absent>": ""} so that "absent" and "empty" differ.
Doc dump(CIni& ini, const std::vector<std::string>& names, const std::vector<std::string>& keys) {
    // Walks each section with First and Next, which leaves its cursor at the end.
    Doc doc;
    for (const auto& name : names) {
        CSection* s = ini.GetSection(name);
        if (!s) {
            doc[name] = {{{"<absent>", ""}}};
            continue;
        }
        // Taking the reference already creates the key, so a section without records appears as an
        // empty list and not as a missing name.
        auto& records = doc[name];
        for (CRecord* r = s->First(); r; r = s->Next()) {
            Record rec;
            // An empty value reads the same as a missing property and is left out of the map; the
            // "#" count below still includes it.
            for (const auto& k : keys)
                if (!r->ToString(k).empty()) rec[k] = r->ToString(k);
            // Counts all properties of the record, so one that is not among the requested keys
            // still shows up as a difference.
            rec["#"] = std::to_string(r->Size());
            records.push_back(rec);
        }
    }
    return doc;
}

// Has to stay equal to the marker that dump writes for a missing section.
const Record kAbsent = {{"<absent>", ""}};

// A section takes records once it has a name that is not empty. In "Name", "{", "version=1" the
// first line is no header, the lone brace opens a section with an empty name, and the property is
// then dropped; the closing brace still stores that section.
TEST(IniTextTest, SectionsAndRecordsOfTheTextForm) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        Doc expect;
        // Checked separately because dump sees just the names it is asked for. In the nesting case
        // the first brace closes "A" and the second one is left over, which makes 2.
        int sections;
    } cases[] = {
        {"one section",
         "Info {\nversion=3\n}\n",
         {"Info"},
         {{"Info", {{{"version", "3"}, {"#", "1"}}}}},
         1},
        {"CR LF and blanks",
         "  Info{\r\n\t version = 3 \r\n\r\n }\r\n",
         {"Info"},
         {{"Info", {{{"version", "3"}, {"#", "1"}}}}},
         1},
        {"empty section is stored", "Name {\n}\n", {"Name"}, {{"Name", {}}}, 1},
        {"lines before a header are ignored",
         "version=1\nInfo {\nversion=2\n}",
         {"Info"},
         {{"Info", {{{"version", "2"}, {"#", "1"}}}}},
         1},
        {"two-line header loses its records to the empty name",
         "Name\n{\nversion=1\n}\n",
         {"Name", ""},
         {{"Name", {kAbsent}}, {"", {}}},
         1},
        {"comment line is an empty record",
         "S {\n// note\nversion=1\n}",
         {"S"},
         {{"S", {{{"#", "0"}}, {{"version", "1"}, {"#", "1"}}}}},
         1},
        {"unclosed last section is dropped",
         "A {\nversion=1\n}\nB {\nversion=2\n",
         {"A", "B"},
         {{"A", {{{"version", "1"}, {"#", "1"}}}}, {"B", {kAbsent}}},
         1},
        {"the later of two same-named sections wins",
         "A {\nversion=1\n}\nA {\nversion=2\n}",
         {"A"},
         {{"A", {{{"version", "2"}, {"#", "1"}}}}},
         1},
        {"text ends at a zero byte",
         std::string("A {\nversion=1\n}\nB {\nx=1\0\n}\n", 27),
         {"A", "B"},
         {{"A", {{{"version", "1"}, {"#", "1"}}}}, {"B", {kAbsent}}},
         1},
        {"no nesting: an inner header is a record",
         "A {\nB {\nversion=1\n}\n}",
         {"A", "B"},
         {{"A", {{{"#", "0"}}, {{"version", "1"}, {"#", "1"}}}}, {"B", {kAbsent}}},
         2},
        {"no newline at all", "A {", {"A"}, {{"A", {kAbsent}}}, 0},
        {"lone brace line", "{\nx=1\n}", {""}, {{"", {}}}, 1},
    };
    for (const Case& c : cases) {
        CIni ini;
        // The length is passed along, so the case with a zero byte hands over all 27 bytes and the
        // parser itself has to stop at the zero. Section "B" is then never closed and is dropped.
        ini.Load(c.text.data(), static_cast<int>(c.text.size()));
        EXPECT_EQ(dump(ini, c.names, {"version", "x"}), c.expect) << c.what;
        EXPECT_EQ(ini.SectionCount(), c.sections) << c.what;
    }
}

TEST(IniTextTest, RecordLinePropertiesAndConversions) {
    // Pieces are split at commas and then at their first "=", with blanks trimmed. Of the ten
    // pieces, the bare "c" is not stored and the second "a" replaces the first, which leaves 8;
    // "=5" is kept under the empty name.
    CRecord r("a = 1, b=x=y , c, =5, a=2, n1=12abc, n2= -7, n3=abc, d=0.25, big=99999999999");
    EXPECT_EQ(r.Size(), 8);
    EXPECT_EQ(r.ToString("a"), "2");
    EXPECT_EQ(r.ToString("b"), "x=y");
    EXPECT_EQ(r.ToString("c"), "");
    EXPECT_EQ(r.ToString(""), "5");
    EXPECT_EQ(r.ToString("missing"), "");
    // Conversion takes the leading number and ignores the rest, so "12abc" is 12 and "abc" is 0. A
    // value too large for an int stops at 2147483647, while the double keeps it whole.
    struct {
        const char* name;
        int asInt;
        double asDouble;
    } numbers[] = {
        {"n1", 12, 12.0}, {"n2", -7, -7.0},    {"n3", 0, 0.0},
        {"d", 0, 0.25},   {"missing", 0, 0.0}, {"big", 2147483647, 99999999999.0},
    };
    for (const auto& n : numbers) {
        EXPECT_EQ(r.ToInt(n.name), n.asInt) << n.name;
        EXPECT_DOUBLE_EQ(r.ToDouble(n.name), n.asDouble) << n.name;
    }
    // The copy owns its properties: clearing the source leaves it intact.
    CRecord copy = r;
    r.Clear();
    EXPECT_EQ(r.Size(), 0);
    EXPECT_EQ(copy.ToString("b"), "x=y");
}

TEST(IniTextTest, SectionCursorIsSharedByInterleavedWalks) {
    CIni ini;
    const std::string text = "S {\nv=0\nv=1\nv=2\n}\n";
    ini.Load(text.data(), static_cast<int>(text.size()));
    CSection* s = ini.GetSection("S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->First()->ToInt("v"), 0);
    EXPECT_EQ(s->Next()->ToInt("v"), 1);
    // Code that needs two positions in one section at once has to keep the record pointers itself.
    EXPECT_EQ(s->First()->ToInt("v"), 0) << "a second walk restarts the cursor";
    EXPECT_EQ(s->Next()->ToInt("v"), 1);
    EXPECT_EQ(s->Next()->ToInt("v"), 2);
    EXPECT_EQ(s->Next(), nullptr);
    // Asking again after the end stays at null and does not wrap around to the first record.
    EXPECT_EQ(s->Next(), nullptr);
    CSection empty;
    EXPECT_EQ(empty.First(), nullptr);
    EXPECT_EQ(empty.Next(), nullptr);
}

TEST(IniTextTest, AddLineReturnsFalseOnlyForTheClosingBrace) {
    CSection s;
    // None of these lines becomes a record: "x=1" comes before any header, "{" sets an empty name,
    // and the last line then replaces it with "Name", trimmed.
    for (const char* line : {"", "x=1", "{", " Name {"}) EXPECT_TRUE(s.AddLine(line)) << line;
    EXPECT_EQ(s.GetName(), "Name");
    EXPECT_EQ(s.RecordCount(), 0);
    EXPECT_TRUE(s.AddLine("x=1"));
    // Two braces are not the closing line, so they are stored as a record, which explains the
    // count of 2 below.
    EXPECT_TRUE(s.AddLine("}}"));
    EXPECT_FALSE(s.AddLine("}"));
    EXPECT_EQ(s.RecordCount(), 2);
    // Removes the name as well as the records, so the section needs a new header line before it
    // takes records again.
    s.Clear();
    EXPECT_EQ(s.GetName(), "");
    EXPECT_EQ(s.First(), nullptr);
}

// Differs from the text form in several ways: a section without records is not stored, values keep
// their outer blanks, and a broken document gives nothing, even from sections that were complete.
// Elements without attributes make no record, so the third "S" does not replace the second.
TEST(IniXmlTest, ChildrenOfTheRootAreSectionsOfAttributeRecords) {
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::string> names;
        Doc expect;
        int sections;
    } cases[] = {
        {"section of one record",
         "<root><Info><item version=\"3\"/></Info></root>",
         {"Info"},
         {{"Info", {{{"version", "3"}, {"#", "1"}}}}},
         1},
        {"attributes in order, text and tags ignored",
         "<r>\n  <Games>\n    <g x=\"1\" version=\"a b\">text<deep x=\"9\"/></g>\n    <h/>\n"
         "    <!-- c -->\n    <g x=\"&lt;2&gt;\"/>\n  </Games>\n</r>",
         {"Games"},
         {{"Games", {{{"x", "1"}, {"version", "a b"}, {"#", "2"}}, {{"x", "<2>"}, {"#", "1"}}}}},
         1},
        {"section without attribute records is not stored",
         "<r><Empty><a/><b>t</b></Empty></r>",
         {"Empty"},
         {{"Empty", {kAbsent}}},
         0},
        {"later same-named section wins",
         "<r><S><a x=\"1\"/></S><S><a x=\"2\"/></S><S><a/></S></r>",
         {"S"},
         {{"S", {{{"x", "2"}, {"#", "1"}}}}},
         1},
        {"parse error gives nothing", "<r><S><a x=\"1\"/></S>", {"S"}, {{"S", {kAbsent}}}, 0},
        {"no root element", "<!-- only a comment -->", {}, {}, 0},
        {"white space kept in values",
         "<r><S><a x=\"  padded  \"/></S></r>",
         {"S"},
         {{"S", {{{"x", "  padded  "}, {"#", "1"}}}}},
         1},
    };
    for (const Case& c : cases) {
        CIni ini;
        ini.LoadXml(c.xml.data(), static_cast<int>(c.xml.size()));
        EXPECT_EQ(dump(ini, c.names, {"version", "x"}), c.expect) << c.what;
        EXPECT_EQ(ini.SectionCount(), c.sections) << c.what;
    }
}

TEST(IniTest, OddBytesGiveAnEmptyOrPartialDocumentNeverACrash) {
    // One line of 1,048,576 characters, used both bare and as a record within a section.
    const std::string huge(1 << 20, 'x');
    const std::string inputs[] = {
        std::string(1, '\0'),
        std::string("\0\0\0{", 4),
        huge,
        "A {\n" + huge + "\n}\n",
        std::string(100000, '\n'),
        std::string(5000, '<'),
        "<r>" + std::string(20000, 'a') + "</r>",
        std::string(200, '}'),
    };
    for (const auto& in : inputs) {
        CIni text;
        text.Load(in.data(), static_cast<int>(in.size()));
        CIni xml;
        xml.LoadXml(in.data(), static_cast<int>(in.size()));
        // Checked for XML alone, because some inputs are valid text: the long line between "A {"
        // and "}" forms a section. The last "<r>" input is well formed, but its root has no child
        // elements.
        EXPECT_EQ(xml.SectionCount(), 0);
    }
    CIni none;
    // A null pointer or a negative length must leave the document empty, whatever the other
    // argument says.
    none.Load(nullptr, 5);
    none.LoadXml(nullptr, 5);
    none.Load("x", -1);
    EXPECT_EQ(none.SectionCount(), 0);
}

Bytes frame(const std::string& text) {
    return Crypt::EncipherResource(text.data(), static_cast<int>(text.size()));
}

// Resource files in a fresh directory that is the only search path.
class IniFileTest : public SearchDirTest {
protected:
    // Gives -1 when the section is missing or has no records. A record without a version gives 0
    // instead, so the two cases stay distinct.
    static int version(CIni& ini, const std::string& section) {
        CSection* s = ini.GetSection(section);
        return s && s->First() ? s->First()->ToInt("version") : -1;
    }
};

TEST_F(IniFileTest, ResourceDocumentsAreReadWithCptAppended) {
    write("Easy.txt.cpt", frame("Info {\nversion=3\n}\n"));
    // A decoy with version 9 under the plain name; reading it would fail the first check.
    write("Easy.txt", Bytes{'I', 'n', 'f', 'o', '{', '\n', 'v', 'e', 'r', 's', 'i', 'o', 'n', '=',
                            '9', '\n', '}', '\n'});
    write("More/zzz.txt.cpt", frame("Z {\nversion=5\n}\n"));
    write("name.XML.cpt", frame("<r><X><i version=\"7\"/></X></r>"));
    write("bad.txt.cpt", Bytes(16, 0x42));

    CIni easy("Easy.txt");
    EXPECT_EQ(version(easy, "Info"), 3) << "must read the deciphered .cpt, not the plain file";
    // A full path has to get the suffix too, just like the names looked up through the search
    // path.
    CIni absolute(dir_ + "/More/zzz.txt");
    EXPECT_EQ(version(absolute, "Z"), 5);
    CIni relativeSub("More/zzz.txt");
    EXPECT_EQ(version(relativeSub, "Z"), 5);
    CIni xml("name.XML");
    EXPECT_EQ(version(xml, "X"), 7) << "the .xml test ignores case";
    // Three ways to end up empty without an error: a file that does not decipher, one that does
    // not exist, and "Easy", which becomes "Easy.cpt" because no ".txt" is added.
    for (const char* name : {"bad.txt", "missing.txt", "Easy"}) {
        CIni empty(name);
        EXPECT_EQ(empty.SectionCount(), 0) << name;
    }
}

TEST_F(IniFileTest, PackageEntriesAreReadAsStored) {
    Bytes framed;
    ASSERT_TRUE(CFilePackage::Build({{"zzz.xml", Bytes{}}, {"a.txt", Bytes{}}}, framed, nullptr));
    const std::string xml = "<r><Info><i version=\"4\"/></Info></r>";
    const std::string text = "Info {\nversion=6\n}";
    // Builds into the vector that still holds the first package. The versions 4 and 6 read below
    // show that the old bytes were replaced and not extended.
    ASSERT_TRUE(CFilePackage::Build(
        {{"zzz.xml", Bytes(xml.begin(), xml.end())}, {"a.txt", Bytes(text.begin(), text.end())}},
        framed, nullptr));
    write("startitems.pkg", framed);
    CFilePackage package;
    ASSERT_TRUE(package.Load("startitems.pkg"));
    // Entries are looked up by their exact name, with no suffix added, and their bytes are parsed
    // directly because the cipher covers the package as a whole. The ending of the name still
    // selects XML or text.
    CIni fromXml(&package, "zzz.xml");
    EXPECT_EQ(version(fromXml, "Info"), 4);
    CIni fromText(&package, "a.txt");
    EXPECT_EQ(version(fromText, "Info"), 6);
    CIni missing(&package, "name.xml");
    EXPECT_EQ(missing.SectionCount(), 0);
    // A null package counts as an entry that is not there and gives an empty document.
    CIni null(nullptr, "zzz.xml");
    EXPECT_EQ(null.SectionCount(), 0);
}

}  // namespace
