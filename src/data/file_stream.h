// Streams that fill a MemoryStream from a whole file or write one out whole.
#pragma once

#include <string>

#include "data/memory_stream.h"

// IFStream holds the whole content of one file, read through
// engine::FileUtils::getDataFromFile: a relative name is resolved through the
// search paths, and a name ending in ".cpt" is deciphered by the installed
// resource rule. A missing, unreadable or refused file gives an empty, good
// stream; the first block read through a proxy then turns it bad.
class IFStream : public MemoryStream {
public:
    explicit IFStream(const char* name);
};

// OFStream collects bytes and writes them to the file `name` (used as given,
// not resolved through the search paths) when it is destroyed, whatever the
// state, replacing the earlier content as a whole: the file holds either its
// old bytes or all the new ones, never a mixture or a cut-off copy. A file
// that cannot be written is left as it was, and nothing is reported.
class OFStream : public MemoryStream {
public:
    explicit OFStream(const char* name);
    ~OFStream() override;

    OFStream(const OFStream&) = delete;
    OFStream& operator=(const OFStream&) = delete;

private:
    std::string name_;
};

// IFileStream holds the deciphered payload of one enciphered file (the
// Blowfish framing of data/crypt.h) under the given key. The file is read as
// IFStream reads it. An empty file, a failed frame or an empty payload gives
// an empty stream.
class IFileStream : public MemoryStream {
public:
    IFileStream(const char* name, const void* key, unsigned keyLen);
};
