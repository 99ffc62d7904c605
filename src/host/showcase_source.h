// The desktop host's showcase server: downloads answered from a local folder.
#pragma once

#include <functional>
#include <string>

// ShowcaseSource does the host's side of a showcase download for the
// desktop: where a phone host would fetch the server's archive and unpack it,
// it takes an unpacked showcase from a folder the person chose (--showcase
// DIR: "startitems.pkg" and the document "zzz.txt", stored enciphered as
// "zzz.txt.cpt", exactly as they are to lie in "More/") and places it in the
// private storage's "More/" folder, where the next launch reads it.
//
// Only the two files of the folder are read and only the two files of
// "More/" are written: both paths come from the host's own settings, never
// from the request's payload. A source that is missing or malformed (a
// package that does not load, or without an "Info" version in its "zzz.xml";
// a document without an "Info" version, or with another one) is refused
// before anything is written. Each file is replaced atomically, the package
// first; when the document cannot be written, the old package is put back,
// so a failed download leaves "More/" as it was. Main thread only.
class ShowcaseSource {
public:
    // Progress in percent, as the download entry point takes it.
    using Progress = std::function<void(int percent)>;

    // sourceDir and moreDir are folders; a missing final "/" is added.
    ShowcaseSource(std::string sourceDir, std::string moreDir);

    // True for the address of a showcase request (the cross-promotion start
    // page); only these are answered from the folder.
    static bool IsShowcaseRequest(const std::string& url);

    // Copies the showcase into "More/", reporting progress on the way. True
    // when both files are in place. error, when given, receives a one-line
    // reason on failure.
    bool Serve(const Progress& progress, std::string* error = nullptr) const;

    // Answers one "@download@" payload ("address,path"; the path is ignored)
    // through the download entry points: progress reports, then completion
    // with result 1 (done) or 0 (failed, and for any other address). Returns
    // the result.
    int Answer(const std::string& payload, std::string* error = nullptr) const;

    const std::string& SourceDir() const { return sourceDir_; }
    const std::string& MoreDir() const { return moreDir_; }

private:
    std::string sourceDir_;
    std::string moreDir_;
};
