// The reader API of palvix.h over real serial lines: framing by suffix and
// by silence, payloads behind a suffix, symbology identifiers, part files,
// a line cut and brought back, a callback that closes its own reader, and
// many readers at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "palvix.h"
#include "reader/reader_harness.h"
#include "reader/scanner_line.h"
#include "reader/slim_sync.h"
#include "test_bytes.h"
#include "test_files.h"

#ifndef _WIN32
#include <cerrno>
#endif

namespace {

using namespace std::chrono_literals;
using readertest::ScannerLine;

// One event as the callback saw it, copied out.
struct Seen {
    int kind = 0;
    std::string data;
    std::string symbology;
    bool payload = false;
    std::string parts[3];
    int files[3] = {};
    int fileErrors[3] = {};
};

// Collects a reader's events; onEvent, when set, runs inside the callback.
class EventLog {
public:
    static void PALVIX_CALL Callback(const PalvixReaderEvent* event, void* user) {
        auto* log = static_cast<EventLog*>(user);
        Seen seen;
        seen.kind = event->kind;
        if (event->kind == PALVIX_EVENT_SCAN) {
            seen.data.assign(reinterpret_cast<const char*>(event->data), event->data_length);
            seen.symbology = event->symbology;
            seen.payload = event->payload != 0;
            for (int part = 0; part < 3; ++part) {
                seen.parts[part].assign(reinterpret_cast<const char*>(event->parts[part].bytes),
                                        event->parts[part].length);
                seen.files[part] = event->parts[part].file;
                seen.fileErrors[part] = event->parts[part].file_error;
            }
        }
        if (log->onEvent) log->onEvent(event);
        std::lock_guard<readertest::SlimMutex> guard(log->mutex_);
        log->events_.push_back(seen);
        log->changed_.notify_all();
    }

    // Waits until count events of kind have come; false after the bound.
    bool WaitFor(int kind, std::size_t count) {
        std::unique_lock<readertest::SlimMutex> lock(mutex_);
        return changed_.wait_for(lock, readertest::kHangBound, [&] { return Count(kind) >= count; });
    }
    std::vector<Seen> Events() {
        std::lock_guard<readertest::SlimMutex> guard(mutex_);
        return events_;
    }
    std::vector<int> Kinds() {
        std::vector<int> kinds;
        for (const Seen& seen : Events()) kinds.push_back(seen.kind);
        return kinds;
    }
    std::vector<Seen> Scans() {
        std::vector<Seen> scans;
        for (const Seen& seen : Events())
            if (seen.kind == PALVIX_EVENT_SCAN) scans.push_back(seen);
        return scans;
    }

    std::function<void(const PalvixReaderEvent*)> onEvent;

private:
    std::size_t Count(int kind) const {
        std::size_t count = 0;
        for (const Seen& seen : events_) count += seen.kind == kind;
        return count;
    }

    readertest::SlimMutex mutex_;
    readertest::SlimCondition changed_;
    std::vector<Seen> events_;
};

PalvixReaderOptions Defaults() {
    PalvixReaderOptions options;
    palvix_reader_options_init(&options);
    return options;
}

PalvixReaderOptions BySuffix(std::initializer_list<uint8_t> suffix) {
    PalvixReaderOptions options = Defaults();
    options.framing = PALVIX_FRAME_BY_SUFFIX;
    options.suffix_length = 0;
    for (uint8_t byte : suffix) options.suffix[options.suffix_length++] = byte;
    return options;
}

PalvixReaderOptions BySilenceWithSuffix(std::initializer_list<uint8_t> suffix) {
    PalvixReaderOptions options = BySuffix(suffix);
    options.framing = PALVIX_FRAME_BY_SILENCE;
    return options;
}

// A reader opened on a line, closed at the end of the test.
struct OpenReader {
    OpenReader(const std::string& port, const PalvixReaderOptions& options, EventLog* log) {
        status = palvix_reader_open(port.c_str(), &options, EventLog::Callback, log, &reader);
    }
    ~OpenReader() { palvix_reader_close(reader); }
    PalvixReaderStatus status = PALVIX_READER_PORT_FAILED;
    PalvixReader* reader = nullptr;
};

const std::string kPayload = testbytes::Payload("hello", "PIC", "xyz");

// What a scanner sends, in one or more writes, and the scans that must come of it.
struct FramingCase {
    const char* name;
    PalvixReaderOptions options;
    std::vector<std::string> writes;
    std::vector<std::string> data;  // each scan's data
    std::string symbology;          // of the last scan
    bool payload;                   // the last scan is a payload: hello, PIC, xyz
};

std::vector<FramingCase> FramingCases() {
    PalvixReaderOptions withIds = BySuffix({0x0D});
    withIds.symbology_ids = 1;
    PalvixReaderOptions silenceWithIds = BySilenceWithSuffix({0x0D, 0x0A});
    silenceWithIds.symbology_ids = 1;
    return {
        {"crlf suffix taken off", BySuffix({0x0D, 0x0A}), {"hello\r\n"}, {"hello"}, "", false},
        {"crlf: two scans in one write", BySuffix({0x0D, 0x0A}), {"one\r\ntwo\r\n"}, {"one", "two"}, "", false},
        {"crlf split over two writes", BySuffix({0x0D, 0x0A}), {"abc\r", "\ndef\r\n"}, {"abc", "def"}, "", false},
        {"lf alone ends a scan, cr stays", BySuffix({0x0A}), {"a\rb\n"}, {"a\rb"}, "", false},
        {"etx suffix", BySuffix({0x03}), {"\x02" "data\x03"}, {"\x02" "data"}, "", false},
        {"a pause inside a suffix-framed scan", BySuffix({0x0D}), {"slow ", "scan\r"}, {"slow scan"}, "", false},
        {"payload with crlf, framed by silence", BySilenceWithSuffix({0x0D, 0x0A}), {kPayload + "\r\n"},
         {kPayload}, "", true},
        {"payload with cr, the default", Defaults(), {kPayload + "\r"}, {kPayload}, "", true},
        {"symbology identifier reported apart", withIds, {"]Q1hello\r"}, {"hello"}, "]Q1", false},
        {"no identifier asked: it stays in the data", BySuffix({0x0D}), {"]C0hello\r"}, {"]C0hello"}, "", false},
        {"not an identifier: no digit", withIds, {"]QXhello\r"}, {"]QXhello"}, "", false},
        {"identifier before a payload with crlf", silenceWithIds, {"]Q1" + kPayload + "\r\n"}, {kPayload},
         "]Q1", true},
        {"a suffix alone is no scan", BySuffix({0x0D}), {"\r", "real\r"}, {"real"}, "", false},
    };
}

TEST(ReaderApi, FramesSplitsAndIdentifiesScans) {
    for (const FramingCase& test : FramingCases()) {
        SCOPED_TRACE(test.name);
        ScannerLine line;
        ASSERT_TRUE(line.Ready());
        EventLog log;
        OpenReader reader(line.PortName(), test.options, &log);
        ASSERT_EQ(reader.status, PALVIX_READER_OK);
        ASSERT_TRUE(log.WaitFor(PALVIX_EVENT_OPENED, 1));
        for (const std::string& write : test.writes) {
            line.Send(write);
            // Longer than the silence, which must not end a suffix-framed scan.
            std::this_thread::sleep_for(300ms);
        }
        ASSERT_TRUE(log.WaitFor(PALVIX_EVENT_SCAN, test.data.size()));
        std::vector<Seen> scans = log.Scans();
        ASSERT_EQ(scans.size(), test.data.size());
        for (std::size_t i = 0; i < scans.size(); ++i) EXPECT_EQ(scans[i].data, test.data[i]);
        EXPECT_EQ(scans.back().symbology, test.symbology);
        EXPECT_EQ(scans.back().payload, test.payload);
        if (test.payload) {
            EXPECT_EQ(scans.back().parts[0], "hello");
            EXPECT_EQ(scans.back().parts[1], "PIC");
            EXPECT_EQ(scans.back().parts[2], "xyz");
        } else {
            EXPECT_EQ(scans.back().parts[0], test.data.back());
            EXPECT_EQ(scans.back().parts[1], "");
        }
    }
}

TEST(ReaderApi, WritesPartFilesAndSaysWhichFailed) {
    ScannerLine line;
    ASSERT_TRUE(line.Ready());
    testfiles::TempDir folder;
    PalvixReaderOptions options = BySilenceWithSuffix({0x0D, 0x0A});
    std::string partFolder = folder.Folder();
    options.part_folder = partFolder.c_str();
    EventLog log;
    {
        OpenReader reader(line.PortName(), options, &log);
        ASSERT_EQ(reader.status, PALVIX_READER_OK);
        line.SendFrame(kPayload + "\r\n");
        ASSERT_TRUE(log.WaitFor(PALVIX_EVENT_SCAN, 1));
    }
    Seen scan = log.Scans().at(0);
    for (int part = 0; part < 3; ++part) EXPECT_EQ(scan.files[part], PALVIX_PART_FILE_WRITTEN);
    EXPECT_EQ(testfiles::ReadFile(folder.Path("temp.txt")), "hello");
    EXPECT_EQ(testfiles::ReadFile(folder.Path("temp.img")), "PIC");
    EXPECT_EQ(testfiles::ReadFile(folder.Path("temp.oth")), "xyz");

    // A folder that is not there: every part says so, and the scan still comes.
    std::string missing = folder.Path("no-such-folder");
    options.part_folder = missing.c_str();
    EventLog failing;
    OpenReader reader(line.PortName(), options, &failing);
    ASSERT_EQ(reader.status, PALVIX_READER_OK);
    line.SendFrame("text\r\n");
    ASSERT_TRUE(failing.WaitFor(PALVIX_EVENT_SCAN, 1));
    Seen failed = failing.Scans().at(0);
    EXPECT_EQ(failed.data, "text");
    for (int part = 0; part < 3; ++part) {
        EXPECT_EQ(failed.files[part], PALVIX_PART_FILE_FAILED);
#ifdef _WIN32
        EXPECT_EQ(failed.fileErrors[part], ERROR_PATH_NOT_FOUND);
#else
        EXPECT_EQ(failed.fileErrors[part], ENOENT);
#endif
    }
}

// The line goes away under the reader and comes back under the same name (a
// link re-pointed at the new terminal, as /dev/serial/by-id is).
TEST(ReaderApi, ReportsLostAndBackThenReadsOn) {
    ScannerLine line;
    ASSERT_TRUE(line.Ready());
    PalvixReaderOptions options = BySuffix({0x0D, 0x0A});
    options.reconnect = 1;
    options.reconnect_ms = 50;
    EventLog log;
    {
        OpenReader reader(line.PortName(), options, &log);
        ASSERT_EQ(reader.status, PALVIX_READER_OK);
        line.SendFrame("before\r\n");
        ASSERT_TRUE(log.WaitFor(PALVIX_EVENT_SCAN, 1));
        line.Cut();
        ASSERT_TRUE(log.WaitFor(PALVIX_EVENT_LOST, 1));
        ASSERT_TRUE(line.Restore());
        ASSERT_TRUE(log.WaitFor(PALVIX_EVENT_BACK, 1));
        line.SendFrame("after\r\n");
        ASSERT_TRUE(log.WaitFor(PALVIX_EVENT_SCAN, 2));
    }
    EXPECT_EQ(log.Kinds(), (std::vector<int>{PALVIX_EVENT_OPENED, PALVIX_EVENT_SCAN, PALVIX_EVENT_LOST,
                                             PALVIX_EVENT_BACK, PALVIX_EVENT_SCAN, PALVIX_EVENT_CLOSED}));
    EXPECT_EQ(log.Scans().at(1).data, "after");
}

TEST(ReaderApi, WithoutReconnectALostLineStaysLost) {
    ScannerLine line;
    ASSERT_TRUE(line.Ready());
    EventLog log;
    OpenReader reader(line.PortName(), BySuffix({0x0D}), &log);
    ASSERT_EQ(reader.status, PALVIX_READER_OK);
    line.Cut();
    ASSERT_TRUE(log.WaitFor(PALVIX_EVENT_LOST, 1));
    ASSERT_TRUE(line.Restore());
    line.SendFrame("unheard\r");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(log.Kinds(), (std::vector<int>{PALVIX_EVENT_OPENED, PALVIX_EVENT_LOST}));
}

TEST(ReaderApi, CallbackClosesItsOwnReader) {
    ScannerLine line;
    ASSERT_TRUE(line.Ready());
    EventLog log;
    log.onEvent = [](const PalvixReaderEvent* event) {
        if (event->kind == PALVIX_EVENT_SCAN) palvix_reader_close(event->reader);
    };
    PalvixReader* reader = nullptr;
    PalvixReaderOptions options = BySuffix({0x0D});
    ASSERT_EQ(palvix_reader_open(line.PortName().c_str(), &options, EventLog::Callback, &log, &reader),
              PALVIX_READER_OK);
    line.Send("first\rsecond\r");
    ASSERT_TRUE(log.WaitFor(PALVIX_EVENT_CLOSED, 1));
    // The second scan, already in hand, is the last one delivered.
    std::vector<int> kinds = log.Kinds();
    EXPECT_EQ(kinds.front(), PALVIX_EVENT_OPENED);
    EXPECT_EQ(kinds.back(), PALVIX_EVENT_CLOSED);
    EXPECT_EQ(log.Scans().at(0).data, "first");
    // The port is free again: another reader opens it.
    EventLog next;
    bool opened = readertest::WaitUntil([&] {
        OpenReader again(line.PortName(), options, &next);
        return again.status == PALVIX_READER_OK;
    });
    EXPECT_TRUE(opened);
}

TEST(ReaderApi, CloseDeliversTheFrameInHandThenClosed) {
    ScannerLine line;
    ASSERT_TRUE(line.Ready());
    EventLog log;
    PalvixReaderOptions options = BySuffix({0x0D});
    auto reader = std::make_unique<OpenReader>(line.PortName(), options, &log);
    ASSERT_EQ(reader->status, PALVIX_READER_OK);
    line.Send("no suffix yet");
    std::this_thread::sleep_for(300ms);
    auto start = std::chrono::steady_clock::now();
    reader.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    std::vector<Seen> events = log.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].data, "no suffix yet");
    EXPECT_EQ(events[2].kind, PALVIX_EVENT_CLOSED);
}

// Readers opened and closed at random moments while the scanner sends
// without a pause, closed now from outside and now from inside the callback:
// each reader's events start with OPENED and end with CLOSED, nothing comes
// after CLOSED, and the port is free again at once.
TEST(ReaderApi, RandomOpensAndClosesUnderScans) {
    ScannerLine line;
    ASSERT_TRUE(line.Ready());
    std::atomic<bool> sending{true};
    std::thread scanner([&] {
        while (sending) {
            line.Send("scan\r\n");
            std::this_thread::sleep_for(2ms);
        }
    });
    std::mt19937 random(24);
    PalvixReaderOptions options = BySuffix({0x0D, 0x0A});
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        EventLog log;
        bool closeInside = random() % 2 == 0;
        std::atomic<bool> closeAsked{false};
        if (closeInside)
            log.onEvent = [&](const PalvixReaderEvent* event) {
                if (event->kind == PALVIX_EVENT_SCAN && closeAsked.exchange(false))
                    palvix_reader_close(event->reader);
            };
        PalvixReader* reader = nullptr;
        ASSERT_EQ(palvix_reader_open(line.PortName().c_str(), &options, EventLog::Callback, &log, &reader),
                  PALVIX_READER_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        if (closeInside)
            closeAsked = true;
        else
            palvix_reader_close(reader);
        ASSERT_TRUE(log.WaitFor(PALVIX_EVENT_CLOSED, 1));
        std::this_thread::sleep_for(5ms);
        std::vector<int> kinds = log.Kinds();
        EXPECT_EQ(kinds.front(), PALVIX_EVENT_OPENED);
        EXPECT_EQ(kinds.back(), PALVIX_EVENT_CLOSED);
        for (std::size_t i = 1; i + 1 < kinds.size(); ++i) EXPECT_EQ(kinds[i], PALVIX_EVENT_SCAN);
    }
    sending = false;
    scanner.join();
}

#ifndef _WIN32
// Natively each reader has a line of its own; under Wine the launcher gives one.
TEST(ReaderApi, SixteenReadersEachHearTheirOwnLine) {
    constexpr int kReaders = 16;
    constexpr int kScans = 5;
    std::vector<std::unique_ptr<ScannerLine>> lines;
    std::vector<std::unique_ptr<EventLog>> logs;
    std::vector<std::unique_ptr<OpenReader>> readers;
    PalvixReaderOptions options = BySuffix({0x0D, 0x0A});
    for (int i = 0; i < kReaders; ++i) {
        lines.push_back(std::make_unique<ScannerLine>());
        ASSERT_TRUE(lines.back()->Ready());
        logs.push_back(std::make_unique<EventLog>());
        readers.push_back(std::make_unique<OpenReader>(lines.back()->PortName(), options, logs.back().get()));
        ASSERT_EQ(readers.back()->status, PALVIX_READER_OK);
    }
    std::vector<std::thread> scanners;
    for (int i = 0; i < kReaders; ++i)
        scanners.emplace_back([&, i] {
            for (int scan = 0; scan < kScans; ++scan)
                lines[i]->Send("line " + std::to_string(i) + " scan " + std::to_string(scan) + "\r\n");
        });
    for (std::thread& scanner : scanners) scanner.join();
    for (int i = 0; i < kReaders; ++i) {
        ASSERT_TRUE(logs[i]->WaitFor(PALVIX_EVENT_SCAN, kScans)) << "reader " << i;
        std::vector<Seen> scans = logs[i]->Scans();
        ASSERT_EQ(scans.size(), static_cast<std::size_t>(kScans));
        for (int scan = 0; scan < kScans; ++scan)
            EXPECT_EQ(scans[scan].data, "line " + std::to_string(i) + " scan " + std::to_string(scan));
    }
}
#endif

TEST(ReaderApi, OpenNamesWhyAPortWillNotOpen) {
    ScannerLine line;
    ASSERT_TRUE(line.Ready());
    testfiles::TempDir folder;
#ifndef _WIN32
    std::string plainFile = folder.Write("not-a-port", "x");
    PalvixReaderOptions oddSpeed = Defaults();
    oddSpeed.baud_rate = 12345;
#endif
    PalvixReaderOptions nineBits = Defaults();
    nineBits.data_bits = 9;
    PalvixReaderOptions noSize = Defaults();
    noSize.size = 0;
    PalvixReaderOptions suffixFramingWithoutSuffix = BySuffix({});
    const struct {
        const char* name;
        std::string port;
        PalvixReaderOptions options;
        PalvixReaderStatus status;
    } cases[] = {
        {"missing port", readertest::MissingPortName(), Defaults(), PALVIX_READER_NO_SUCH_PORT},
#ifndef _WIN32
        {"a plain file", plainFile, Defaults(), PALVIX_READER_NOT_SERIAL},
        {"a speed termios lacks", line.PortName(), oddSpeed, PALVIX_READER_BAD_SETTINGS},
#endif
        {"nine data bits", line.PortName(), nineBits, PALVIX_READER_BAD_ARGUMENT},
        {"options without their size", line.PortName(), noSize, PALVIX_READER_BAD_ARGUMENT},
        {"suffix framing without a suffix", line.PortName(), suffixFramingWithoutSuffix,
         PALVIX_READER_BAD_ARGUMENT},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        PalvixReader* reader = reinterpret_cast<PalvixReader*>(&folder);
        EXPECT_EQ(palvix_reader_open(test.port.c_str(), &test.options, EventLog::Callback, nullptr, &reader),
                  test.status);
        EXPECT_EQ(reader, nullptr);
    }
    EXPECT_STREQ(palvix_reader_describe(PALVIX_READER_NO_SUCH_PORT), "no such device");
}

// A program built against an older, shorter options structure gets the
// defaults for what it does not know.
TEST(ReaderApi, ShorterOptionsTakeTheDefaultsForTheRest) {
    ScannerLine line;
    ASSERT_TRUE(line.Ready());
    PalvixReaderOptions options = BySuffix({0x0D, 0x0A});
    options.reconnect_ms = 0;  // out of range, but beyond the size given
    options.size = offsetof(PalvixReaderOptions, symbology_ids);
    EventLog log;
    OpenReader reader(line.PortName(), options, &log);
    ASSERT_EQ(reader.status, PALVIX_READER_OK);
    line.SendFrame("]Q1old\r\n");
    ASSERT_TRUE(log.WaitFor(PALVIX_EVENT_SCAN, 1));
    EXPECT_EQ(log.Scans().at(0).data, "]Q1old");
}

TEST(ReaderApi, WriteReachesTheFarEnd) {
    // Two readers, one at each end of a line: what one writes, the other
    // hears as a scan.
    ScannerLine line;
    ASSERT_TRUE(line.Ready());
#ifdef _WIN32
    GTEST_SKIP() << "under Wine the launcher holds the scanner's end";
#else
    std::string scannerEnd = line.PortName().substr(0, line.PortName().rfind('/')) + "/scanner";
    EventLog host, scanner;
    PalvixReaderOptions options = BySuffix({0x0D});
    OpenReader hostReader(line.PortName(), options, &host);
    ASSERT_EQ(hostReader.status, PALVIX_READER_OK);
    OpenReader scannerReader(scannerEnd, options, &scanner);
    ASSERT_EQ(scannerReader.status, PALVIX_READER_OK);
    ASSERT_EQ(palvix_reader_write(scannerReader.reader, "written\r", 8), PALVIX_READER_OK);
    ASSERT_TRUE(host.WaitFor(PALVIX_EVENT_SCAN, 1));
    EXPECT_EQ(host.Scans().at(0).data, "written");
#endif
}

}  // namespace
