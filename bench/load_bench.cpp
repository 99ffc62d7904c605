// Loading the shipped art, as the splash does and sheet by sheet:
//
// - the splash's load of the real sheets (res.txt's "resource" and "en"
//   sections) through the loader, against the same load on one thread and
//   against its floor: the longest single sheet, or the one-thread total
//   shared among the threads that can work at once, whichever is longer;
// - decoding each shipped sheet (its deciphered bytes already in memory)
//   against libpng decoding the same bytes into a buffer made beforehand.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "data/crypt.h"
#include "data/ini.h"
#include "engine/core/autorelease_pool.h"
#include "engine/core/cores.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "res/async_load_mgr.h"

namespace {

using namespace engine;

struct Sheet {
    std::string plist, image;
};

void setUpFiles() {
    static bool done = false;
    if (done) return;
    done = true;
    Crypt::InstallResourceCipher();
    FileUtils::getInstance()->setSearchPaths({std::string(HOPHOME_BINARY_DIR) + "/Resources"});
    Image::initDecoders();
}

// What the splash asks for on an English device, in its order.
const std::vector<Sheet>& splashSheets() {
    static std::vector<Sheet> sheets;
    if (!sheets.empty()) return sheets;
    setUpFiles();
    CIni list("res.txt");
    for (const char* name : {"resource", "en"}) {
        CSection* section = list.GetSection(name);
        if (!section) continue;
        for (CRecord* rec = section->First(); rec; rec = section->Next()) {
            const std::string sheet = rec->ToString("name");
            if (sheet.empty()) break;
            std::string format = rec->ToString("format");
            if (format.empty()) format = "png";
            sheets.push_back({sheet + ".plist.cpt", sheet + "." + format + ".cpt"});
        }
    }
    return sheets;
}

void dropSheets(const std::vector<Sheet>& sheets) {
    for (const Sheet& s : sheets)
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(s.plist);
    TextureCache::getInstance()->removeAllTextures();
    AutoreleasePool::getInstance()->clear();
}

// One sheet as the splash's answer makes it: the image read, deciphered and
// decoded, then its frame list read and its frames added.
bool loadOne(const Sheet& s) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(s.plist, s.image);
    return TextureCache::getInstance()->getTextureForKey(s.image) != nullptr;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The splash's way: every sheet asked of the loader at once, then waited for.
// Returns how many answers came with their texture; answered counts them all.
int loadThroughLoader(const std::vector<Sheet>& sheets, int& answered) {
    TextureCache* cache = TextureCache::getInstance();
    int loaded = 0;
    for (const Sheet& s : sheets)
        CAsyncLoadMgr::Instance()->AddPlist(
            s.plist, s.image, [&](const std::string&, const std::string& image) {
                ++answered;
                loaded += cache->getTextureForKey(image) != nullptr;
            });
    while (cache->getPendingAsyncCount() > 0) {
        cache->waitForAsyncLoads();
        cache->deliverAsyncLoads();
    }
    return loaded;
}

// Each splash benchmark first loads the sheets once, untimed, its own way. The
// first load in a process pays for memory the process never touched before
// (and the loader for starting its threads), which whichever benchmark runs
// later would find ready: without this the order of the benchmarks, not the
// loader, decided the ratios. A fresh process's cold start is what
// startup_bench counts.
void warmUp(const std::vector<Sheet>& sheets, bool throughLoader) {
    int answered = 0;
    if (throughLoader)
        loadThroughLoader(sheets, answered);
    else
        for (const Sheet& s : sheets) loadOne(s);
    dropSheets(sheets);
}

void BM_SplashLoad_Threads(benchmark::State& state) {
    const auto& sheets = splashSheets();
    warmUp(sheets, true);
    int answered = 0, loaded = 0;
    for (auto _ : state) {
        loaded += loadThroughLoader(sheets, answered);
        state.PauseTiming();
        dropSheets(sheets);
        state.ResumeTiming();
    }
    if (sheets.empty() || loaded != answered) state.SkipWithError("a sheet failed to load");
    state.counters["cores"] = usableCores();
    state.counters["sheets"] = static_cast<double>(sheets.size());
}
BENCHMARK(BM_SplashLoad_Threads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

void BM_SplashLoad_OneThread(benchmark::State& state) {
    const auto& sheets = splashSheets();
    warmUp(sheets, false);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const Sheet& s : sheets)
            if (!loadOne(s)) state.SkipWithError("a sheet failed to load");
        state.SetIterationTime(secondsSince(start));
        dropSheets(sheets);
    }
}
BENCHMARK(BM_SplashLoad_OneThread)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

// The floor, timed sheet by sheet in the same run: the longest sheet, or the
// total over the threads that can run at once.
void BM_SplashLoad_Floor(benchmark::State& state) {
    const auto& sheets = splashSheets();
    const unsigned threads = std::max<unsigned>(
        1, std::min<unsigned>(usableCores(), static_cast<unsigned>(sheets.size())));
    warmUp(sheets, false);
    for (auto _ : state) {
        double longest = 0, total = 0;
        for (const Sheet& s : sheets) {
            const auto start = std::chrono::steady_clock::now();
            if (!loadOne(s)) state.SkipWithError("a sheet failed to load");
            const double took = secondsSince(start);
            longest = std::max(longest, took);
            total += took;
        }
        state.SetIterationTime(std::max(longest, total / threads));
        dropSheets(sheets);
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_SplashLoad_Floor)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

// --- decoding -------------------------------------------------------------------

struct MemorySource {
    const unsigned char* data;
    size_t size, at;
};

void readMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (length > src->size - src->at) png_error(png, "read past the end");
    std::copy(src->data + src->at, src->data + src->at + length, out);
    src->at += length;
}

// libpng as a program that knows its picture would call it: the same
// transforms to 8-bit RGB(A) and no Adler-32 check, rows straight into
// a buffer that exists already.
bool libpngInto(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    MemorySource src{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &src, readMemory);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t row = png_get_rowbytes(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (row * h > out.size()) png_error(png, "buffer too small");
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, out.data() + y * row, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void decodeOurs(benchmark::State& state, std::vector<unsigned char> bytes) {
    for (auto _ : state) {
        Image image;
        if (!image.initWithImageData(bytes.data(), bytes.size())) state.SkipWithError("no decode");
        benchmark::DoNotOptimize(image.getData());
    }
}

void decodeLibpng(benchmark::State& state, std::vector<unsigned char> bytes) {
    Image probe;
    probe.initWithImageData(bytes.data(), bytes.size());
    std::vector<unsigned char> out(probe.getDataLen());
    for (auto _ : state) {
        if (!libpngInto(bytes, out)) state.SkipWithError("libpng refused the sheet");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MiB"] = static_cast<double>(out.size()) / (1 << 20);
}

// BM_DecodeSheet/<sheet> and BM_DecodeSheet_Libpng/<sheet> for every shipped
// sheet (every *.plist.cpt with its PNG).
void registerSheetDecoding() {
    setUpFiles();
    const char* sheets[] = {"game",     "menu",     "result",     "rabbits",  "company",
                            "start_game", "text_en", "text_de",  "text_fr",  "text_es",
                            "text_ru",  "modes_en", "modes_de", "modes_fr", "modes_es",
                            "modes_ru"};
    for (const char* name : sheets) {
        std::vector<unsigned char> bytes =
            FileUtils::getInstance()->getDataFromFile(std::string(name) + ".png.cpt");
        benchmark::RegisterBenchmark((std::string("BM_DecodeSheet/") + name).c_str(), decodeOurs,
                                     bytes)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_DecodeSheet_Libpng/") + name).c_str(),
                                     decodeLibpng, bytes)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerSheetDecoding();
    benchmark::AddCustomContext("cores", std::to_string(usableCores()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TextureCache::getInstance()->shutdown();
    return 0;
}
