#include "engine/nodes/label.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <pthread.h>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "engine/core/cores.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/texture2d.h"

namespace engine {

namespace {

// Face creation and destruction on SDL_ttf's one FreeType library, which
// FreeType requires to be serialised once fonts open on helper threads too
// (preloadFont); a font itself is used by one thread at a time.
std::mutex& faceMutex() {
    static std::mutex* mutex = new std::mutex();  // never destroyed: fonts close at exit
    return *mutex;
}

}  // namespace

// One open font. The font reads its file's bytes lazily, so they live with it.
struct FontHandle {
    std::shared_ptr<const std::vector<unsigned char>> bytes;
    TTF_Font* font = nullptr;
    ~FontHandle() {
        if (!font) return;
        std::lock_guard<std::mutex> lock(faceMutex());
        if (TTF_WasInit()) TTF_CloseFont(font);
    }
};

namespace {

using FontBytes = std::shared_ptr<const std::vector<unsigned char>>;
using OpenFont = std::shared_ptr<FontHandle>;

// Far beyond any caption; a size from bad data must not make a picture of
// gigabytes.
constexpr int kMaxPoints = 1024;

FontBytes readFont(const std::string& file) {
    std::vector<unsigned char> read = FileUtils::getInstance()->getDataFromFile(file);
    if (read.empty()) return nullptr;
    return std::make_shared<const std::vector<unsigned char>>(std::move(read));
}

// The font in bytes at points; null when it does not open. Any thread.
OpenFont openFace(const FontBytes& bytes, int points) {
    std::lock_guard<std::mutex> lock(faceMutex());
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, points) : nullptr;
    if (!font) return nullptr;
    auto handle = std::make_shared<FontHandle>();
    handle->bytes = bytes;
    handle->font = font;
    // Unhinted outlines: at the sizes and scales the game draws (22 to 48
    // points, on phone screens of 1.5x to 3x) the font's bytecode hinting moves
    // stems by a fraction of a pixel that no player sees, yet it was half of
    // what a caption cost: every glyph ran it once for its advance while
    // shaping and again for its picture. The start screen's captions lie on
    // the way to the first playable screen.
    TTF_SetFontHinting(font, TTF_HINTING_NONE);
    return handle;
}

// Every printable ASCII character, drawn once by a preloaded font so that
// SDL_ttf keeps their outlines and pictures: most captions then only blend.
const char kWarmText[] =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~";

// How many of preloadFont's helpers are at work. A fork waits until none is:
// a child forked while one of them held the allocator's lock would hang at
// its first allocation (seen with AddressSanitizer's allocator, which, unlike
// the C library's, is not made safe across fork: SDL forks a session bus
// launcher when a window's video starts without one, 8 of 60 such starts
// hung). The helpers run for about 2 ms.
struct Helpers {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};

Helpers& helpers() {
    static Helpers* helpers = new Helpers();  // never destroyed: a fork may come at exit
    return *helpers;
}

void waitForHelpers() {
    Helpers& h = helpers();
    std::unique_lock<std::mutex> lock(h.mutex);
    h.done.wait(lock, [&h] { return h.running == 0; });
}

std::thread startFontHelper(std::function<void()> work) {
    static const bool hooked = [] {
#ifdef __unix__
        pthread_atfork(waitForHelpers, nullptr, nullptr);
#endif
        return true;
    }();
    (void)hooked;
    {
        std::lock_guard<std::mutex> lock(helpers().mutex);
        ++helpers().running;
    }
    return startHelperThread([work = std::move(work)] {
        work();
        Helpers& h = helpers();
        {
            std::lock_guard<std::mutex> lock(h.mutex);
            --h.running;
        }
        h.done.notify_all();
    });
}

// A font file's bytes, read (and deciphered) once per process however many
// sizes and labels use them, and held to the end; or still being read by
// preloadFont's helpers, with the fonts they open at the sizes it was given
// (each taken by the first label of its size). The entry joins its helpers
// when it goes.
struct FontFile {
    std::shared_future<FontBytes> bytes;
    std::map<int, std::shared_future<OpenFont>> preloaded;
    std::vector<std::thread> helpers;
    ~FontFile() {
        for (std::thread& helper : helpers) helper.join();
    }
};

// Known by the full path a name resolves to, so another search path finds
// another file. The main thread's. Made after FileUtils, so a read still under
// way at exit ends before FileUtils goes.
std::map<std::string, FontFile>& fontFiles() {
    FileUtils::getInstance();
    static std::map<std::string, FontFile> files;
    return files;
}

// A font file's bytes, waiting for a preload under way; a file that could not
// be read is tried again next time. Null when it cannot be read.
FontBytes fontBytes(const std::string& file) {
    auto& files = fontFiles();
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    auto it = files.find(path);
    if (it != files.end()) {
        if (FontBytes bytes = it->second.bytes.get()) return bytes;
        files.erase(it);
    }
    FontBytes bytes = readFont(file);
    if (!bytes) return nullptr;
    std::promise<FontBytes> read;
    read.set_value(bytes);
    files[path].bytes = read.get_future().share();
    return bytes;
}

// The font preloadFont opened of file at points, waiting for it if it is
// still being opened; null when none was asked for or it did not open. It is
// handed out once.
OpenFont preloadedFont(const std::string& file, int points) {
    auto& files = fontFiles();
    auto it = files.find(FileUtils::getInstance()->fullPathForFilename(file));
    if (it == files.end()) return nullptr;
    auto font = it->second.preloaded.find(points);
    if (font == it->second.preloaded.end()) return nullptr;
    OpenFont taken = font->second.get();
    it->second.preloaded.erase(font);
    return taken;
}

}  // namespace

void Label::preloadFont(const std::string& file, const std::vector<int>& sizes) {
    auto& files = fontFiles();
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty() || files.count(path)) return;
    // SDL shares a pixel-format record per format between all surfaces; made
    // and kept here first, the helpers' pictures only look theirs up, so no
    // record is made on one thread and freed on another.
    Image::initDecoders();
    FontFile& entry = files[path];
    auto read = std::make_shared<std::promise<FontBytes>>();
    entry.bytes = read->get_future().share();
    // Read by its full path: the search paths may change on the main thread
    // meanwhile.
    entry.helpers.push_back(startFontHelper([read, path] { read->set_value(readFont(path)); }));
    // A helper for each size: drawing the characters costs up to a
    // millisecond a size, and they open side by side.
    for (int points : sizes) {
        if (points <= 0 || points > kMaxPoints || entry.preloaded.count(points)) continue;
        auto open = std::make_shared<std::promise<OpenFont>>();
        entry.preloaded[points] = open->get_future().share();
        entry.helpers.push_back(startFontHelper([open, bytes = entry.bytes, points] {
            OpenFont font = bytes.get() ? openFace(bytes.get(), points) : nullptr;
            if (font) {
                if (SDL_Surface* s = TTF_RenderUTF8_Blended(font->font, kWarmText,
                                                            SDL_Color{255, 255, 255, 255}))
                    SDL_FreeSurface(s);
            }
            open->set_value(font);
        }));
    }
}

namespace {

// Fonts are shared by every label of the same file and size; a cache entry
// goes when its last label does.
OpenFont openFont(const TTFConfig& config) {
    static std::map<std::pair<std::string, int>, std::weak_ptr<FontHandle>> cache;
    const int points = static_cast<int>(config.fontSize);
    if (config.fontFilePath.empty() || points <= 0 || points > kMaxPoints) return nullptr;
    const auto key = std::make_pair(config.fontFilePath, points);
    if (auto live = cache[key].lock()) return live;
    OpenFont handle = preloadedFont(config.fontFilePath, points);
    if (!handle) {
        FontBytes bytes = fontBytes(config.fontFilePath);
        handle = bytes ? openFace(bytes, points) : nullptr;
    }
    if (!handle) return nullptr;
    cache[key] = handle;
    return handle;
}

// SDL_ttf's picture as an RGBA texture, converted in one pass into a store
// that is not zero-filled first. Null when the conversion fails.
RefPtr<Texture2D> textureOf(SDL_Surface* s) {
    const size_t bytes = static_cast<size_t>(s->w) * s->h * 4;
    std::unique_ptr<unsigned char[]> px(new (std::nothrow) unsigned char[bytes]);
    if (!px || SDL_LockSurface(s) != 0) return nullptr;
    const int failed = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch,
                                         SDL_PIXELFORMAT_RGBA32, px.get(), s->w * 4);
    SDL_UnlockSurface(s);
    if (failed) return nullptr;
    RefPtr<Texture2D> texture(new Texture2D());
    texture->release();
    if (!texture->initWithData(px.get(), Texture2D::PixelFormat::RGBA8888, s->w, s->h,
                               Size(static_cast<float>(s->w), static_cast<float>(s->h))))
        return nullptr;
    return texture;
}

}  // namespace

Label::Label(TextHAlignment alignment) : alignment_(alignment) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}
Label::~Label() = default;

Label* Label::create() {
    return autoreleased(new Label());
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text,
                            TextHAlignment alignment, int maxLineWidth, const Color4B& textColor) {
    return autoreleased(new Label(alignment), [&](Label* label) {
        return label->initWithTTF(config, text, maxLineWidth, textColor);
    });
}

bool Label::initWithTTF(const TTFConfig& config, const std::string& text, int maxLineWidth,
                        const Color4B& textColor) {
    if (!openTTF(config)) return false;
    text_ = text;
    maxLineWidth_ = static_cast<float>(maxLineWidth);
    textColor_ = textColor;
    render();
    return true;
}

bool Label::openTTF(const TTFConfig& config) {
    std::shared_ptr<FontHandle> font = openFont(config);
    if (!font) return false;
    config_ = config;
    font_ = std::move(font);
    return true;
}

bool Label::setTTFConfig(const TTFConfig& config) {
    if (!openTTF(config)) return false;
    render();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_ && texture_) return;
    text_ = text;
    render();
}

void Label::setMaxLineWidth(float width) {
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    render();
}

void Label::setAlignment(TextHAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    render();
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    render();
}

void Label::render() {
    texture_.reset();
    if (!font_ || text_.empty()) {
        setContentSize(Size());
        return;
    }
    TTF_SetFontWrappedAlign(font_->font,
                            alignment_ == TextHAlignment::CENTER  ? TTF_WRAPPED_ALIGN_CENTER
                            : alignment_ == TextHAlignment::RIGHT ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_LEFT);
    const SDL_Color c{textColor_.r, textColor_.g, textColor_.b, textColor_.a};
    const Uint32 wrap = maxLineWidth_ > 0 ? static_cast<Uint32>(std::lround(maxLineWidth_)) : 0;
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font_->font, text_.c_str(), c, wrap);
    texture_ = s ? textureOf(s) : nullptr;
    if (s) SDL_FreeSurface(s);
    setContentSize(texture_ ? texture_->getContentSize() : Size());
}

void Label::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!texture_) return;
    const Size sz = getContentSize();
    command_.init(getGlobalZOrder(), texture_.get(), transform,
                  Color4B(getDisplayedColor(), getDisplayedOpacity()));
    command_.clearQuads();
    command_.addQuad(Rect(0, 0, sz.width, sz.height), Rect(0, 0, sz.width, sz.height), false);
    renderer->addCommand(&command_);
}

}  // namespace engine
