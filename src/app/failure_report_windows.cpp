#include <windows.h>

#include <cstdio>
#include <string>

#include "app/failure_report.h"

namespace app {

void report_failure(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // A Windows program without a console has its standard error go nowhere a user looks.
    const int size = static_cast<int>(line.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, line.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.data(), size, wide.data(), units);
    MessageBoxW(nullptr, wide.c_str(), L"engine-cycle", MB_OK | MB_ICONERROR);
}

}  // namespace app
