// Arbitrary bytes as the showcase document ("zzz.xml" of a downloaded
// "startitems.pkg"), built into the start screen's strip and featured tile.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../tests/res/picture_package.h"
#include "app/enviroment.h"
#include "app/native_bridge.h"
#include "app/scene_callback.h"
#include "data/crypt.h"
#include "data/file_package.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/director.h"
#include "engine/core/view.h"
#include "engine/platform/file_utils.h"
#include "ui/icon_with_label.h"
#include "ui/start_scene.h"

namespace {

const char kMe[] = "org.hophome.fuzz";

void check(bool ok) {
    if (!ok) __builtin_trap();
}

struct NoEnd final : CSceneCallBack {
    void OnSceneEnd(engine::Scene*, SceneCode, int) override {}
};

void write(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The world a start screen needs, made once: the resource rule, a folder on
// the search path with the background and the font, the environment with a
// private storage whose "More/" receives each input, and a view.
struct World {
    std::string storage, more;
    std::vector<CFilePackage::Entry> icons;

    World() {
        char pattern[] = "/tmp/hophome-showcase-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        const std::string dir = std::string(made ? made : "/tmp") + "/";
        Crypt::InstallResourceCipher();
        engine::FileUtils::getInstance()->setSearchPaths({dir});
        const restest::Bytes background = restest::Png(800, 1280, 90, 160, 90, true);
        write(dir + "start_background.jpg.cpt",
              Crypt::EncipherResource(background.data(), static_cast<int>(background.size())));
        std::ifstream font(HOPHOME_FONT_FILE, std::ios::binary);
        const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(font)), {});
        write(dir + "font.ttf.cpt",
              Crypt::EncipherResource(ttf.data(), static_cast<int>(ttf.size())));
        storage = dir + "storage/";
        ::mkdir(storage.c_str(), 0777);
        NativeSetEnviroment(storage.c_str(), kMe, "u", "en");
        more = CEnviroment::Instance()->GetSelfStorageDir() + "More/";
        ::mkdir(CEnviroment::Instance()->GetSelfStorageDir().c_str(), 0777);
        ::mkdir(more.c_str(), 0777);
        // The pictures an input may name.
        icons.emplace_back("a.png", restest::Png(100, 100, 200, 40, 40));
        icons.emplace_back("b.png", restest::Png(64, 64, 40, 200, 40, true));
        icons.emplace_back("c.png", restest::Png(16, 300, 40, 40, 200));
        engine::Director* director = engine::Director::getInstance();
        engine::View* view = engine::View::create("fuzz", engine::Size(800, 1280));
        view->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::ExactFit);
        director->setView(view);
        director->setRenderer(nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    static World world;
    std::vector<CFilePackage::Entry> entries = world.icons;
    entries.emplace_back("zzz.xml", std::vector<unsigned char>(data, data + size));
    std::vector<unsigned char> framed;
    check(CFilePackage::Build(entries, framed, nullptr));
    write(world.more + "startitems.pkg", framed);

    NoEnd ends;
    auto* scene = new CStartScene(&ends);
    // What the strip and the tile show: never this game, never an icon the
    // package lacks, a dot per five icons, a featured game from the list.
    for (CIconWithLabel* icon : scene->GetIcons()) {
        check(icon->IsOk());
        check(!CStartScene::IsMe(icon->GetData()));
    }
    const std::vector<FeatredItemInfo>& featured = scene->GetFeaturedList();
    for (const FeatredItemInfo& f : featured) check(!CStartScene::IsMe(f.appid) && f.Check());
    if (!featured.empty())
        check(scene->GetFeaturedIndex() >= 0 &&
              scene->GetFeaturedIndex() < static_cast<int>(featured.size()));
    scene->NextPage();
    scene->release();
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
