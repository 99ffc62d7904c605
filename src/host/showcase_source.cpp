/*
 * Installs a showcase, a package and its document, from one local folder into another, and reports
 * the outcome through the native download entry points. Answer cuts the address out of the payload
 * and hands a showcase request to Serve, whose progress goes straight to those entry points. Serve
 * first checks that both files carry the same version and loads them into memory, and only then
 * writes. The object holds just the two folder paths, so each call starts from what is on disk.
 */
#include "host/showcase_source.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/native_bridge.h"
#include "app/startup_tasks.h"
#include "data/atomic_file.h"
#include "data/file_package.h"
#include "data/ini.h"

namespace {

const char kPackage[] = "startitems.pkg";
// The document zzz.txt as every document is stored: enciphered, ".cpt" added.
const char kDocument[] = "zzz.txt.cpt";

// An empty path stays empty: adding "/" would turn a relative folder into the file system's root.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Reaching the end of the file is normal here; only a file that does not open or a hard read error
// gives false.
bool ReadAll(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// The first "Info" record's version, or -1 when the document has none.
int InfoVersion(CIni& document) {
    CSection* info = document.GetSection("Info");
    CRecord* first = info ? info->First() : nullptr;
    if (!first || first->ToString("version").empty()) return -1;
    return first->ToInt("version");
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

ShowcaseSource::ShowcaseSource(std::string sourceDir, std::string moreDir)
    : sourceDir_(WithSlash(std::move(sourceDir))), moreDir_(WithSlash(std::move(moreDir))) {}

bool ShowcaseSource::IsShowcaseRequest(const std::string& url) {
    // With start position 0, rfind can match only at the beginning, so this is a prefix test:
    // anything may follow the start page's address.
    return url.rfind(kShowcaseStartPage, 0) == 0;
}

bool ShowcaseSource::Serve(const Progress& progress, std::string* error) const {
    // Calling an empty std::function throws, so a caller without a progress callback is let
    // through here.
    auto report = [&progress](int percent) {
        if (progress) progress(percent);
    };
    report(0);
    CFilePackage package;
    if (!package.Load(sourceDir_ + kPackage))
        return Fail(error, sourceDir_ + kPackage + ": missing or not a package");
    CIni packaged(&package, "zzz.xml");
    const int version = InfoVersion(packaged);
    if (version < 0) return Fail(error, sourceDir_ + kPackage + ": zzz.xml has no Info version");
    // CIni reads the stored form of a document name (".cpt" added).
    CIni document(sourceDir_ + "zzz.txt");
    const int documented = InfoVersion(document);
    // version is at least 0 by now, so the -1 of a document without a version fails this test too.
    if (documented != version)
        return Fail(error, sourceDir_ + kDocument + ": missing, or its Info version is not " +
                               std::to_string(version));
    std::vector<unsigned char> packageBytes, documentBytes;
    if (!ReadAll(sourceDir_ + kPackage, packageBytes) ||
        !ReadAll(sourceDir_ + kDocument, documentBytes))
        return Fail(error, sourceDir_ + ": cannot be read");
    report(50);

    ::mkdir(moreDir_.c_str(), 0777);
    // Kept in memory for the rollback below; if no old package could be read, the rollback deletes
    // the new one instead.
    std::vector<unsigned char> oldPackage;
    const bool hadPackage = ReadAll(moreDir_ + kPackage, oldPackage);
    // The package goes first: should the document then fail, the old package
    // is put back, so the two never disagree.
    if (!WriteFileAtomically(moreDir_ + kPackage, packageBytes.data(), packageBytes.size()))
        return Fail(error, moreDir_ + kPackage + ": cannot be written");
    if (!WriteFileAtomically(moreDir_ + kDocument, documentBytes.data(), documentBytes.size())) {
        if (hadPackage)
            WriteFileAtomically(moreDir_ + kPackage, oldPackage.data(), oldPackage.size());
        else
            std::remove((moreDir_ + kPackage).c_str());
        return Fail(error, moreDir_ + kDocument + ": cannot be written");
    }
    report(100);
    return true;
}

int ShowcaseSource::Answer(const std::string& payload, std::string* error) const {
    // Without a comma, find gives npos and substr keeps the whole payload; "a,b" gives "a".
    const std::string url = payload.substr(0, payload.find(','));
    bool done = false;
    if (IsShowcaseRequest(url)) {
        done =
            Serve([&url](int percent) { NativeOnDownloadProgress(url.c_str(), percent); }, error);
    } else if (error) {
        *error = "not a showcase request";
    }
    // Sent on failure too, after any progress: a good run reports 0, 50, 100, then result 1; a
    // version mismatch reports 0, then result 0.
    NativeOnDownloadComplete(url.c_str(), done ? 1 : 0);
    return done ? 1 : 0;
}
