// The desktop host's showcase source: what it places in More/ and what it refuses.
#include "host/showcase_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../ui/cpt_file.h"
#include "app/download_mgr.h"
#include "app/startup_tasks.h"
#include "data/atomic_file.h"
#include "data/crypt.h"
#include "data/file_package.h"

namespace {

namespace fs = std::filesystem;
// Ends in a slash, so file names are appended directly. The tests pass ShowcaseSource directories
// both with and without the trailing slash.
const std::string kBuilt = std::string(HOPHOME_BINARY_DIR) + "/showcase-download/";

// A missing file reads as an empty string, because the failed stream gives an empty range, so a
// comparison then fails instead of throwing.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
// An in-memory package whose single entry is the given document, without any icons.
std::string Package(const std::string& xml) {
    std::vector<unsigned char> framed;
    CFilePackage::Build({{"zzz.xml", std::vector<unsigned char>(xml.begin(), xml.end())}}, framed,
                        nullptr);
    return std::string(framed.begin(), framed.end());
}

// Each test gets a fresh root with an empty src and a More that already holds an earlier showcase.
// The seeded texts are not valid files; they only have to be recognisable when read back.
class ShowcaseSourceTest : public testing::Test {
protected:
    void SetUp() override {
        Crypt::InstallResourceCipher();
        root = testing::TempDir() + "hophome_source_" + std::to_string(::getpid()) + "/";
        fs::remove_all(root);
        fs::create_directories(root + "src");
        fs::create_directories(root + "More");
        // What a failed download must leave untouched.
        Write(root + "More/startitems.pkg", "old package");
        Write(root + "More/zzz.txt.cpt", "old document");
    }
    void TearDown() override {
        // The injector is set through a free function and would outlast the test that installed
        // it, so it is removed here whatever the test did.
        atomic_file_testing::SetFaultInjector(nullptr);
        fs::remove_all(root);
    }
    void ExpectMoreUnchanged(const char* what) {
        EXPECT_EQ(Read(root + "More/startitems.pkg"), "old package") << what;
        EXPECT_EQ(Read(root + "More/zzz.txt.cpt"), "old document") << what;
        // Two entries are the two seeded files; a leftover temporary file would make it three.
        EXPECT_EQ(std::distance(fs::directory_iterator(root + "More"), fs::directory_iterator()), 2)
            << what << ": a temporary file stayed";
    }
    std::string root;
};

TEST_F(ShowcaseSourceTest, AMissingOrMalformedSourceChangesNothing) {
    // Version 4 with an empty English section: good enough that the cases using it must fail
    // because of their document alone.
    const std::string goodPackage = Package("<s><Info><i version=\"4\"/></Info><en/></s>");
    const struct {
        const char* what;
        std::string package;  // empty: no file
        std::string document;
        bool framed;  // the document enciphered as stored
    } cases[] = {
        {"no files", "", "", false},
        {"no document", goodPackage, "", false},
        {"a package that is not one", "garbage", "Info {\nversion = 4\n}\n", true},
        {"a package without a version", Package("<s><Info><i/></Info></s>"),
         "Info {\nversion = 4\n}\n", true},
        {"a document of another version", goodPackage, "Info {\nversion = 3\n}\n", true},
        {"a document stored plain", goodPackage, "Info {\nversion = 4\n}\n", false},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that an empty field means there is really no file, whatever
        // the case before it wrote.
        fs::remove_all(root + "src");
        fs::create_directories(root + "src");
        if (!c.package.empty()) Write(root + "src/startitems.pkg", c.package);
        if (!c.document.empty()) {
            if (c.framed)
                WriteCptFile(root + "src/zzz.txt.cpt", c.document);
            else
                Write(root + "src/zzz.txt.cpt", c.document);
        }
        std::string error;
        std::vector<int> progress;
        EXPECT_FALSE(ShowcaseSource(root + "src", root + "More")
                         .Serve([&progress](int p) { progress.push_back(p); }, &error))
            << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // A full run reports 0, 50 and 100. A refused source gets no further than the 0.
        EXPECT_EQ(progress, std::vector<int>{0}) << c.what;
        ExpectMoreUnchanged(c.what);
    }
}

TEST_F(ShowcaseSourceTest, PlacesTheShowcaseOrPutsTheOldPackageBack) {
    // The document cannot be written: the package written before it goes back.
    atomic_file_testing::SetFaultInjector(
        [](size_t n) { return n == Read(kBuilt + "zzz.txt.cpt").size() ? n / 2 : n; });
    ShowcaseSource source(kBuilt, root + "More/");
    EXPECT_FALSE(source.Serve(nullptr));
    ExpectMoreUnchanged("the document failed");

    // The same source object serves again, so the failed attempt must not have left anything
    // behind in it.
    atomic_file_testing::SetFaultInjector(nullptr);
    std::vector<int> progress;
    ASSERT_TRUE(source.Serve([&progress](int p) { progress.push_back(p); }));
    EXPECT_EQ(progress, (std::vector<int>{0, 50, 100}));
    for (const char* f : {"startitems.pkg", "zzz.txt.cpt"})
        EXPECT_EQ(Read(root + "More/" + f), Read(kBuilt + f)) << f;
}

// Completion goes to the download manager's listeners: state 0 done, 1 failed.
TEST_F(ShowcaseSourceTest, AnswersOnlyShowcaseRequestsThroughTheEntryPoints) {
    // Progress and completion go into one list, so the comparison at the end also checks their
    // order.
    struct Listener : DownloadCallback {
        std::vector<std::string> seen;
        void OnDownloadProgress(const std::string& url, int p) override {
            seen.push_back(url + " " + std::to_string(p) + "%");
        }
        void OnDownloadComplete(const std::string& url, int state) override {
            seen.push_back(url + " state " + std::to_string(state));
        }
    } listener;
    const std::string showcase = std::string(kShowcaseStartPage) + "app=x&version=0";
    const std::string other = "file:///etc/passwd";
    CDownloadMgr::Instance()->AddCallBack(&listener, showcase);
    CDownloadMgr::Instance()->AddCallBack(&listener, other);
    ShowcaseSource source(kBuilt, root + "More/");
    // A request is the address, a comma and a target path. This target lies inside More, so only
    // the refusal of the address keeps the old package.
    EXPECT_EQ(source.Answer(other + "," + root + "More/startitems.pkg"), 0);
    ExpectMoreUnchanged("another address");
    // The path after the comma is not used: the files land in the directory the source was built
    // with.
    EXPECT_EQ(source.Answer(showcase + ",/elsewhere/more.zip"), 1);
    EXPECT_FALSE(fs::exists("/elsewhere")) << "the payload's path was used";
    // The listener lives on the stack and was added once for each address, so it is removed twice
    // before it goes out of scope.
    CDownloadMgr::Instance()->DelCallBack(&listener);
    CDownloadMgr::Instance()->DelCallBack(&listener);
    // The refused address gets a completion without progress, and listeners see addresses without
    // the target path.
    EXPECT_EQ(listener.seen,
              (std::vector<std::string>{other + " state 1", showcase + " 0%", showcase + " 50%",
                                        showcase + " 100%", showcase + " state 0"}));
    EXPECT_EQ(Read(root + "More/zzz.txt.cpt"), Read(kBuilt + "zzz.txt.cpt"));
}

}  // namespace
