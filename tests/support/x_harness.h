#pragma once

// The X11 test harness, whole: what the window tests, the memcheck test and the bench probes
// need to meet a program as a user does. Their own X server, bare or with a window manager
// (desktop.h), the program as a separate process (app_process.h), real input through XTest and
// the pixels read back (x_session.h, window_grabber.h), the frames told apart
// (frame_catalog.h), and the screen watched for every change of frame (screen_watcher.h).

#include "app_process.h"
#include "desktop.h"
#include "frame_catalog.h"
#include "harness_common.h"
#include "screen_watcher.h"
#include "window_grabber.h"
#include "x_session.h"
#include "xvfb_server.h"
