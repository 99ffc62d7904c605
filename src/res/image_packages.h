// A growing list of runtime texture atlases of one size and kind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "res/image_package_interface.h"

class CImagePackage;

// CImagePackages adds pictures to its newest atlas and opens another one when
// that atlas is full, so any number of small pictures share a few textures.
// Older atlases are never filled again. A picture refused for any other
// reason (unreadable, wrong channel count, larger than an atlas) never opens
// an atlas. It owns its atlases. Main thread only.
class CImagePackages : public ImagePackageInterface {
public:
    CImagePackages(int width, int height, bool alpha);
    ~CImagePackages() override;
    CImagePackages(const CImagePackages&) = delete;
    CImagePackages& operator=(const CImagePackages&) = delete;

    // True when the picture is (or already was) held. The error number is
    // the failing atlas's.
    bool Add(CFilePackage* package, const std::string& name) override;
    // Add for each name in order, with the same places, errors and log lines;
    // the pictures decode side by side first (on up to four threads, the
    // caller's among them), which is what a row of icons mostly costs.
    void AddAll(CFilePackage* package, const std::vector<std::string>& names);
    // The first atlas's sprite of name, in creation order, or null.
    engine::Sprite* CreateSprite(const std::string& name) override;
    virtual bool IsExist(const std::string& name) const;

    int GetAtlasCount() const { return static_cast<int>(atlases_.size()); }
    // The atlas at index in creation order, or null.
    CImagePackage* GetAtlas(int index) const;

private:
    CImagePackage* NewAtlas();
    // Add's placing of a picture: try tries the newest atlas, and once more a
    // fresh one when that one is full.
    template <class Try>
    bool Place(const std::string& name, Try try_);

    int width_;
    int height_;
    bool alpha_;
    std::vector<std::unique_ptr<CImagePackage>> atlases_;
};
