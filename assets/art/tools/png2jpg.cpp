// png2jpg IN.png OUT.jpg [QUALITY]: the one JPEG the art ships (the start
// screen's background) is drawn as PNG and converted here, at build time.
// libjpeg's baseline encoder has no clock or randomness, so the same PNG always
// gives the same bytes.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: png2jpg IN.png OUT.jpg [QUALITY]\n");
        return 2;
    }
    const int quality = argc == 4 ? std::atoi(argv[3]) : 90;
    if ((IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG) & IMG_INIT_JPG) == 0) {
        std::fprintf(stderr, "png2jpg: no JPEG support: %s\n", IMG_GetError());
        return 1;
    }
    SDL_Surface* in = IMG_Load(argv[1]);
    if (!in) {
        std::fprintf(stderr, "png2jpg: cannot read %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    // JPEG has no alpha: flatten onto white first so transparent edges stay light.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, in->w, in->h, 24, SDL_PIXELFORMAT_RGB24);
    int rc = 1;
    if (rgb) {
        SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 255, 255, 255));
        SDL_SetSurfaceBlendMode(in, SDL_BLENDMODE_BLEND);
        if (SDL_BlitSurface(in, nullptr, rgb, nullptr) == 0 &&
            IMG_SaveJPG(rgb, argv[2], quality) == 0)
            rc = 0;
        else
            std::fprintf(stderr, "png2jpg: cannot write %s: %s\n", argv[2], IMG_GetError());
        SDL_FreeSurface(rgb);
    }
    SDL_FreeSurface(in);
    IMG_Quit();
    if (rc != 0) std::remove(argv[2]);
    return rc;
}
