#include "res/image_packages.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "data/file_package.h"
#include "engine/core/cores.h"
#include "engine/render/image.h"
#include "res/image.h"
#include "res/image_package.h"

namespace {

constexpr unsigned kMaxDecodeThreads = 4;

}  // namespace

CImagePackages::CImagePackages(int width, int height, bool alpha)
    : width_(width), height_(height), alpha_(alpha) {}

CImagePackages::~CImagePackages() = default;

CImagePackage* CImagePackages::NewAtlas() {
    // Growing the vector moves the owning pointers, not the atlases, so pointers returned earlier
    // stay valid.
    atlases_.push_back(std::make_unique<CImagePackage>(width_, height_, alpha_));
    return atlases_.back().get();
}

template <class Try>
bool CImagePackages::Place(const std::string& name, Try try_) {
    if (IsExist(name)) return true;
    CImagePackage* atlas = atlases_.empty() ? NewAtlas() : atlases_.back().get();
    if (try_(atlas)) return true;
    const RESULT error = atlas->GetErrorNo();
    SetErrorNo(error);
    if (error != RESULT_FULL) return false;
    // Only a full atlas retries, once, in a fresh one; the full one is never
    // offered a picture again, so its sticky error cannot mislead a later Add.
    CImagePackage* fresh = NewAtlas();
    if (try_(fresh)) return true;
    SetErrorNo(fresh->GetErrorNo());
    return false;
}

bool CImagePackages::Add(CFilePackage* package, const std::string& name) {
    return Place(name, [&](CImagePackage* atlas) { return atlas->Add(package, name); });
}

void CImagePackages::AddAll(CFilePackage* package, const std::vector<std::string>& names) {
    // The first mention of each name not held yet decodes; the rest add as
    // Add would (a name held already gives true without a read).
    std::vector<size_t> decode;
    std::set<std::string> seen;
    for (size_t i = 0; i < names.size(); ++i)
        if (package && !IsExist(names[i]) && seen.insert(names[i]).second) decode.push_back(i);
    std::vector<engine::Image> pictures(names.size());
    engine::Image::initDecoders();  // before any helper decodes
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k; (k = next.fetch_add(1)) < decode.size();) {
            const size_t i = decode[k];
            const std::vector<unsigned char>* bytes = package->Get(names[i]);
            if (bytes) CImage::Decode(&pictures[i], bytes->data(), bytes->size());
        }
    };
    const size_t threads =
        std::min<size_t>({decode.size(), engine::usableCores(), kMaxDecodeThreads});
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.push_back(engine::startHelperThread(work));
    work();
    for (std::thread& helper : helpers) helper.join();
    for (size_t i = 0; i < names.size(); ++i) {
        // A picture that did not decode takes Add's way, which reads it again
        // and fails with its error number and its log line.
        if (pictures[i].isEmpty()) {
            Add(package, names[i]);
            continue;
        }
        Place(names[i],
              [&](CImagePackage* atlas) { return atlas->AddImage(names[i], &pictures[i]); });
        pictures[i] = engine::Image();
    }
}

engine::Sprite* CImagePackages::CreateSprite(const std::string& name) {
    for (auto& atlas : atlases_)
        if (engine::Sprite* sprite = atlas->CreateSprite(name)) return sprite;
    return nullptr;
}

bool CImagePackages::IsExist(const std::string& name) const {
    for (const auto& atlas : atlases_)
        if (atlas->IsExist(name)) return true;
    return false;
}

CImagePackage* CImagePackages::GetAtlas(int index) const {
    if (index < 0 || index >= static_cast<int>(atlases_.size())) return nullptr;
    return atlases_[index].get();
}
