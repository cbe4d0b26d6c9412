#include <SDL.h>

#include <cstdio>

#include "app/failure_report.h"

namespace app {

void report_failure(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // A Windows program without a console has its standard error go nowhere a user looks.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "engine-cycle", line.c_str(), nullptr);
}

}  // namespace app
