/*
 * A scanner reader with the reader interface of palvix.h: a scanner that
 * ends its scans with CR LF and may send AIM symbology identifiers, followed
 * when it is unplugged and plugged in again, until COUNT scans have come.
 *
 *   scan_reader PORT COUNT      e.g. scan_reader /dev/serial/by-id/usb-...-if00 3
 *
 * Prints a line per event; exits 0 after COUNT scans, 1 when the port will
 * not open (with the reason).
 */
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>

#include "palvix.h"

#ifdef _WIN32
#define pause_a_moment() Sleep(10)
#else
#include <time.h>
static void pause_a_moment(void) {
    struct timespec moment = {0, 10 * 1000 * 1000};
    nanosleep(&moment, NULL);
}
#endif

static atomic_long scans_seen;

/* Runs on the reader's own thread, one event at a time. */
static void PALVIX_CALL on_event(const PalvixReaderEvent* event, void* user) {
    (void)user;
    switch (event->kind) {
    case PALVIX_EVENT_OPENED: printf("opened %s\n", event->port); break;
    case PALVIX_EVENT_SCAN:
        printf("scan %llu: %.*s%s%s\n", (unsigned long long)event->scan_number, (int)event->data_length,
               (const char*)event->data, event->symbology[0] ? " " : "", event->symbology);
        atomic_fetch_add(&scans_seen, 1);
        break;
    case PALVIX_EVENT_LOST: printf("lost %s\n", event->port); break;
    case PALVIX_EVENT_BACK: printf("back %s\n", event->port); break;
    case PALVIX_EVENT_CLOSED: printf("closed\n"); break;
    }
    fflush(stdout);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: scan_reader PORT COUNT\n");
        return 2;
    }
    long wanted = atol(argv[2]);
    PalvixReaderOptions options;
    palvix_reader_options_init(&options);
    options.framing = PALVIX_FRAME_BY_SUFFIX; /* a scan ends with CR LF */
    options.suffix[0] = 0x0D;
    options.suffix[1] = 0x0A;
    options.suffix_length = 2;
    options.symbology_ids = 1;
    options.reconnect = 1;
    options.reconnect_ms = 100;

    PalvixReader* reader = NULL;
    PalvixReaderStatus status = palvix_reader_open(argv[1], &options, on_event, NULL, &reader);
    if (status != PALVIX_READER_OK) {
        fprintf(stderr, "cannot open %s: %s\n", argv[1], palvix_reader_describe(status));
        return 1;
    }
    while (atomic_load(&scans_seen) < wanted) pause_a_moment();
    palvix_reader_close(reader); /* CLOSED has been printed when it returns */
    return 0;
}
