// The native Wayland window is drawn from shared memory alone: while the program plays, no
// OpenGL or EGL library and no Mesa driver is mapped into it.
#include <gtest/gtest.h>

#include <fstream>

#include "wayland_viewer.h"

namespace window_test {
namespace {

// The GL libraries among the files the process `pid` maps, one a line.
std::string gl_libraries_of(pid_t pid) {
    static const char* const kGl[] = {"libEGL.so", "libEGL_",     "libGL.so", "libGLX",
                                      "libGLESv2", "libglapi.so", "_dri.so",  "/dri/"};
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string found;
    for (std::string line; std::getline(maps, line);) {
        const std::string path = line.substr(std::min(line.size(), line.find('/')));
        for (const char* gl : kGl) {
            if (path.find(gl) != std::string::npos && found.find(path) == std::string::npos) {
                found += path + "\n";
            }
        }
    }
    return found;
}

TEST(WaylandGlFree, NoGlLibraryIsMappedWhileThePictureMoves) {
    WaylandViewer viewer(shared_wayland_desktop());
    ASSERT_TRUE(viewer.next_frame(-1, 5s)) << "no built-in frame appeared";
    viewer.move_to(3, 3);  // as fast as frames go
    ASSERT_GT(viewer.change_rate(500ms), 0.0) << "the cycle stopped";
    EXPECT_EQ(gl_libraries_of(viewer.app().pid()), "");
    EXPECT_EQ(viewer.end_cleanly(), "");
}

}  // namespace
}  // namespace window_test
