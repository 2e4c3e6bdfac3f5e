/* Times how long a command takes to put a full-screen capture overlay on an
 * X screen, straight on xcb so that the measuring costs little:
 *
 *   overlay_time OPEN CLOSE [TIMEOUT_MS]
 *
 * reads the screen's row under the pointer, runs the shell command OPEN
 * (a hot key sent with xdotool, or a peer's "show the overlay" command) and
 * polls that row until most of it has changed (a picker draws over the
 * frozen screen: a cross-hair through the pointer, or a dimmed screen), then
 * runs CLOSE (e.g. Escape) and waits until the row is as before again (or
 * no longer the overlay's and steady), so that the next run starts from a
 * settled screen. Prints one line:
 *
 *   map_ms=M paint_ms=P
 *
 * M is the time to the first window mapped on the screen after OPEN started
 * (-1 when none was seen: a window prepared earlier and only raised), P the
 * time to the changed row. Exit status 1 when the overlay did not show or
 * did not go within TIMEOUT_MS (default 10000). */
#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static void PauseMs(double Ms) {
    struct timespec t = {0, (long)(Ms * 1e6)};
    nanosleep(&t, NULL);
}

static pid_t Run(const char* Command) {
    pid_t p = fork();
    if (p == 0) {
        /* What the command prints is not ours to show. */
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execl("/bin/sh", "sh", "-c", Command, (char*)NULL);
        _exit(127);
    }
    return p;
}

/* The row at Y, as 32-bit pixels into Row (Width of them); 0 on failure. */
static int ReadRow(xcb_connection_t* C, xcb_window_t Root, int Width, int Y, uint32_t* Row) {
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        C, xcb_get_image(C, XCB_IMAGE_FORMAT_Z_PIXMAP, Root, 0, (int16_t)Y, (uint16_t)Width, 1, ~0u), NULL);
    if (!r) return 0;
    const int n = xcb_get_image_data_length(r);
    const int ok = n >= Width * 4;
    if (ok) memcpy(Row, xcb_get_image_data(r), (size_t)Width * 4);
    free(r);
    return ok;
}

static int Changed(const uint32_t* A, const uint32_t* B, int Width) {
    int n = 0;
    for (int i = 0; i < Width; ++i) n += (A[i] & 0xFFFFFF) != (B[i] & 0xFFFFFF);
    return n;
}

int main(int Argc, char** Argv) {
    if (Argc < 3) {
        fprintf(stderr, "usage: overlay_time OPEN CLOSE [TIMEOUT_MS]\n");
        return 2;
    }
    const double timeout = Argc > 3 ? atof(Argv[3]) : 10000.0;
    signal(SIGCHLD, SIG_IGN); /* the commands are not waited for */
    int screenNo = 0;
    xcb_connection_t* c = xcb_connect(NULL, &screenNo);
    if (!c || xcb_connection_has_error(c)) {
        fprintf(stderr, "overlay_time: no display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNo; ++i) xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const int width = it.data->width_in_pixels;
    xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), NULL);
    const int y = p ? p->root_y : it.data->height_in_pixels / 2;
    free(p);
    uint32_t* before = malloc((size_t)width * 4);
    uint32_t* now = malloc((size_t)width * 4);
    if (!before || !now || !ReadRow(c, root, width, y, before)) {
        fprintf(stderr, "overlay_time: cannot read the screen\n");
        return 1;
    }
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const double t0 = NowMs();
    Run(Argv[1]);
    double mapped = -1, painted = -1;
    while (NowMs() - t0 < timeout) {
        xcb_generic_event_t* e;
        while ((e = xcb_poll_for_event(c))) {
            if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY && mapped < 0) mapped = NowMs() - t0;
            free(e);
        }
        if (!ReadRow(c, root, width, y, now)) break;
        if (Changed(before, now, width) * 2 >= width) {
            painted = NowMs() - t0;
            break;
        }
        PauseMs(0.5);
    }
    if (painted < 0) {
        fprintf(stderr, "overlay_time: no overlay within %.0f ms\n", timeout);
        Run(Argv[2]);
        return 1;
    }
    printf("map_ms=%.1f paint_ms=%.1f\n", mapped, painted);
    fflush(stdout);

    /* Close it and wait for the screen as it was (a few pixels may differ:
     * a blinking caret), or, where a window comes back in place of the
     * overlay (the editor showing itself again), for a row that is no
     * longer the overlay's and has stopped changing for 300 ms. */
    Run(Argv[2]);
    uint32_t* last = malloc((size_t)width * 4);
    const double t1 = NowMs();
    double steady = -1;
    int gone = 0;
    while (last && !gone && NowMs() - t1 < timeout) {
        if (!ReadRow(c, root, width, y, now)) break;
        const int changed = Changed(before, now, width);
        if (changed * 100 <= width) gone = 1;
        else if (changed * 2 < width && steady >= 0 && Changed(last, now, width) == 0) gone = NowMs() - steady >= 300;
        else steady = NowMs();
        memcpy(last, now, (size_t)width * 4);
        PauseMs(5);
    }
    if (!gone) fprintf(stderr, "overlay_time: the overlay did not go within %.0f ms\n", timeout);
    free(last);
    free(before);
    free(now);
    xcb_disconnect(c);
    return gone ? 0 : 1;
}
