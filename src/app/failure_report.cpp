/*
 * Writes the failure line, ending in a newline, to standard error and nothing else.
 */
#include "app/failure_report.h"

#include <cstdio>

namespace app {

void report_failure(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace app
