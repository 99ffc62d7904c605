// The common face of collections of pictures drawn from file packages.
#pragma once

#include <string>

class CFilePackage;

namespace engine {
class Sprite;
}

// ImagePackageInterface is a collection that takes pictures from file package
// entries and hands out sprites of them by entry name. It remembers the last
// error (RESULT); a later success does not clear it. Main thread only.
class ImagePackageInterface {
public:
    enum RESULT {
        RESULT_OK = 0,
        // The picture does not fit in the space left.
        RESULT_FULL = 1,
        // The entry is missing or does not decode.
        RESULT_READ = 2,
        // The picture has alpha and the collection has none.
        RESULT_ALPHA = 3,
    };

    virtual ~ImagePackageInterface() = default;
    // Takes the package's entry name; true when it is (or already was) held.
    virtual bool Add(CFilePackage* package, const std::string& name) = 0;
    // A sprite of the picture held under name (autoreleased), or null.
    virtual engine::Sprite* CreateSprite(const std::string& name) = 0;

    void SetErrorNo(RESULT result) { errorNo_ = result; }
    RESULT GetErrorNo() const { return errorNo_; }

private:
    RESULT errorNo_ = RESULT_OK;
};
