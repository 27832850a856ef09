// The records are read in chunks of a few thousand; each chunk is encoded,
// drawn and written by all threads at once through the thread-safe
// in-memory symbol functions, then its failures are reported in input order
// and the next chunk is read into the same records. So memory holds one
// chunk, however many records there are.
#include "batch_command.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "batch_input.h"
#include "command_arguments.h"
#include "file_access.h"
#include "module_grid.h"
#include "name_template.h"
#include "print_size.h"
#include "symbol_drawing.h"
#include "symbol_report.h"

#ifdef _WIN32
#include <io.h>
// The Windows runtime spells these two with a leading underscore; the macros let RunBatch use one
// spelling on both platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

// Sets the chunk size and with it the memory held: 8 jobs give chunks of 2048 records.
constexpr std::size_t kRecordsPerThreadAndChunk = 256;

using Clock = std::chrono::steady_clock;

// What every record shares.
struct BatchPlan {
    // Not owned: the options must outlive the plan. MakeOne reads options.margin without testing
    // it, so it must be set before a batch starts.
    const Options* options = nullptr;
    int dataIndex = 0;
    int levelIndex = -1;  // -1: every record at the level of -l
    char level = 'M';
    int scale = 1;
    NameTemplate names;
};

// MakeOne returns a new one for each record, so a slot reused by a later chunk keeps no error from
// an earlier one.
struct Outcome {
    bool made = false;
    std::string error;
};

// An index of -1 (no such column) and a row with too few fields both give an empty string, so
// short rows need no check by the caller.
std::string FieldOf(const Record& record, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < record.fields.size() ? record.fields[index] : "";
}

// Encodes, draws and writes one record.
Outcome MakeOne(const Record& record, const BatchPlan& plan) {
    const Options& options = *plan.options;
    Outcome outcome;
    char level = plan.level;
    std::string levelText = FieldOf(record, plan.levelIndex);
    // An empty level field is no error: the record then takes the level that applies to the whole
    // batch.
    if (plan.levelIndex >= 0 && !levelText.empty()) {
        auto named = LevelNamed(levelText);
        if (!named) {
            outcome.error = "the level '" + levelText + "' is not " + kLevelChoices;
            return outcome;
        }
        level = *named;
    }
    std::string data = FieldOf(record, plan.dataIndex);
    // Points into data without copying. Both the encoding and the SymbolData handed to DrawSymbol
    // use it, so data must stay alive and unchanged until drawing is done.
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    int32_t length = static_cast<int32_t>(data.size());
    // A cut record is refused before encoding, since its symbol would otherwise carry only part of
    // the data.
    if (record.cut) {
        outcome.error = "the data is longer than " + std::to_string(kMaxFieldBytes) + " bytes, more than any symbol holds";
        return outcome;
    }
    ModuleGrid grid;
    palvix::Status status = EncodeGrid(bytes, length, level, &grid);
    if (status != palvix::Status::kOk) {
        outcome.error = ExplainFailure(status, bytes, length, level, data.size(), "the data");
        return outcome;
    }
    DrawStyle style;
    style.scale = plan.scale;
    style.margin = *options.margin;
    style.invert = options.invert;
    style.dpi = options.dpi.value_or(0);
    style.foreground = options.foreground;
    style.background = options.background;
    style.level = level;
    std::string name, drawn;
    // The steps stop at the first failure, which has filled in the error while made is still
    // false. The scale for a wanted length depends on the grid's size, so it is worked out for
    // each record and before drawing. Writing comes last, so that a failed name or drawing writes
    // no file.
    if ((options.lengthMm && !DotsPerModuleForLength(options, grid.LongerSide(), style.margin, &style.scale, &outcome.error)) ||
        !plan.names.Expand(record, &name, &outcome.error) ||
        !DrawSymbol(grid, SymbolData{bytes, length}, options.type, style, &drawn, &outcome.error) ||
        !WriteOutputFile(name, drawn, &outcome.error))
        return outcome;
    outcome.made = true;
    return outcome;
}

// Threads that stay for the whole batch: each chunk is handed to all of them
// and the calling thread at once, so that threads (and the memory the
// allocator keeps for each) are made once, not once a chunk.
class ChunkWorkers {
public:
    ChunkWorkers(unsigned helpers, std::function<void(std::size_t)> work) : work_(std::move(work)) {
        // Threads start in the constructor's body because Serve uses members declared after
        // threads_, which are all initialised by then. They hold this, so the object must stay
        // where it is. With no helpers, Run does all the work on the calling thread.
        for (unsigned t = 0; t < helpers; ++t) threads_.emplace_back([this] { Serve(); });
    }
    ~ChunkWorkers() {
        {
            // The flag is set under the mutex so that a helper between testing its condition and
            // falling asleep cannot miss the wake-up. The joins must follow, as destroying a
            // joinable std::thread ends the program.
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        started_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    // Calls work(i) for every i below count, on every thread; returns when
    // all are done.
    void Run(std::size_t count) {
        {
            // The previous Run waited for every helper, so none is still in Take while the count
            // and the index are reset. A helper sees the new round under this same mutex and
            // therefore also sees the new count.
            std::lock_guard<std::mutex> lock(mutex_);
            count_ = count;
            next_ = 0;
            busy_ = threads_.size();
            ++round_;
        }
        started_.notify_all();
        Take();
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits for every helper to check out, not just for the indices to run out: the last items
        // may still be in work. Taking the mutex also makes the helpers' results visible to the
        // caller.
        finished_.wait(lock, [this] { return busy_ == 0; });
    }

private:
    void Take() {
        // fetch_add gives each index to one thread only. Each thread runs past the end once: with
        // 3 items and 2 threads, indices 3 and 4 just end the loops, and the next Run starts again
        // at 0.
        for (std::size_t i; (i = next_.fetch_add(1)) < count_;) work_(i);
    }
    void Serve() {
        unsigned long seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // Comparing round numbers keeps a quick helper from serving the same round twice,
                // and lets a thread that starts late still join a round already announced.
                started_.wait(lock, [&] { return stopping_ || round_ != seen; });
                if (stopping_) return;
                seen = round_;
            }
            Take();
            std::lock_guard<std::mutex> lock(mutex_);
            if (--busy_ == 0) finished_.notify_one();
        }
    }

    std::function<void(std::size_t)> work_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable started_, finished_;
    std::size_t count_ = 0, busy_ = 0;
    std::atomic<std::size_t> next_{0};
    unsigned long round_ = 0;
    bool stopping_ = false;
};

// Counts the lines of a regular file for the progress bar's total; 0 when
// the input is a pipe or cannot be counted.
long CountLines(const std::string& path) {
    // Standard input cannot be read twice: counting its lines would use up the records.
    if (path == "-") return 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    long lines = 0;
    // Starting with a newline makes an empty file count as 0 lines. A last line without a newline
    // is still counted: "a\nb" has one newline and gives 2.
    int last = '\n';
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        lines += static_cast<long>(std::count(buffer, buffer + got, '\n'));
        last = buffer[got - 1];
    }
    std::fclose(file);
    return lines + (last != '\n' ? 1 : 0);
}

std::string Duration(double seconds) {
    // Rounds to the nearest second before splitting, so 59.6 gives "1:00". Minutes are not carried
    // into hours: 3725 gives "62:05".
    long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// "  4096/100000   4% [#...................]  20480/s  0:04 left", over
// itself on a terminal.
void ShowProgress(long done, long total, double seconds) {
    double rate = seconds > 0 ? done / seconds : 0;
    char line[160];
    // The bar needs a usable total. An unknown one (zero or less), or one that the records have
    // overtaken, falls back to a plain count with the time elapsed.
    if (total > 0 && done <= total) {
        constexpr int kWidth = 24;
        // Whole-number division rounds down: 25000 of 100000 fills 6 of the 24 places.
        int filled = static_cast<int>(kWidth * done / total);
        std::string bar = std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(kWidth - filled), '.');
        std::string left = rate > 0 ? Duration((total - done) / rate) : "?";
        std::snprintf(line, sizeof line, "\r%8ld/%ld %3ld%% [%s] %7.0f/s %s left ", done, total,
                      100 * done / total, bar.c_str(), rate, left.c_str());
    } else {
        std::snprintf(line, sizeof line, "\r%8ld made %7.0f/s %s ", done, rate, Duration(seconds).c_str());
    }
    std::fputs(line, stderr);
    std::fflush(stderr);
}

// Finds the columns by header or number; false with error set.
bool PlanColumns(const Options& options, const std::vector<std::string>& header, BatchPlan* plan, std::string* error) {
    if (!options.dataColumn.empty()) {
        plan->dataIndex = ColumnIndex(options.dataColumn, header);
    } else {
        // Without the option, a column headed "data" is used, else the first. Input without a
        // header has an empty list here and so takes column 0.
        auto data = std::find(header.begin(), header.end(), "data");
        plan->dataIndex = data == header.end() ? 0 : static_cast<int>(data - header.begin());
    }
    if (plan->dataIndex < 0) {
        *error = "option '--data-column': no column '" + options.dataColumn + "'";
        return false;
    }
    if (!options.levelColumn.empty()) {
        plan->levelIndex = ColumnIndex(options.levelColumn, header);
        if (plan->levelIndex < 0) {
            *error = "option '--level-column': no column '" + options.levelColumn + "'";
            return false;
        }
    }
    return plan->names.Parse(options.outputPath, header, error);
}

}  // namespace

int RunBatch(const Options& options, char level, int scale) {
    std::FILE* file = options.inputPath == "-" ? stdin : std::fopen(options.inputPath.c_str(), "rb");
    if (file == nullptr) return Fail("cannot read the file " + options.inputPath + ": " + DescribeError(errno), 1);
    RecordReader reader(file, options.csv);
    std::vector<std::string> header;
    Record record;
    // The header is taken off before the chunk loop and so is never encoded as a record.
    if (options.csv && reader.Next(&record)) header = record.fields;
    BatchPlan plan;
    plan.options = &options;
    plan.level = level;
    plan.scale = scale;
    std::string error;
    if (!PlanColumns(options, header, &plan, &error)) {
        if (file != stdin) std::fclose(file);
        return CommandUsageError(error);
    }

    // hardware_concurrency may return 0. At least one job is needed: the chunk would otherwise
    // have no slots and jobs - 1 would wrap around.
    unsigned jobs = options.jobs ? static_cast<unsigned>(*options.jobs) : std::max(1u, std::thread::hardware_concurrency());
    bool progress = isatty(fileno(stderr)) != 0;
    // Counting reads the whole file once more, so it is done only when a terminal shows the
    // progress. For CSV from standard input the total becomes -1, which ShowProgress treats as
    // unknown.
    long total = progress ? CountLines(options.inputPath) - (options.csv ? 1 : 0) : 0;
    auto start = Clock::now();
    long done = 0, failed = 0;
    std::vector<Record> chunk(jobs * kRecordsPerThreadAndChunk);
    std::vector<Outcome> outcomes(chunk.size());
    // Each index has its own slot in both vectors, which are never resized, so the threads need no
    // lock for them. The workers are declared after everything the lambda refers to, and are
    // therefore joined before any of it is destroyed.
    ChunkWorkers workers(jobs - 1, [&](std::size_t i) { outcomes[i] = MakeOne(chunk[i], plan); });
    for (bool more = true; more;) {
        std::size_t count = 0;
        while (count < chunk.size() && (more = reader.Next(&chunk[count]))) ++count;
        // Also called with 0 records, when the input ends exactly at a chunk's end: with one job,
        // 512 records give rounds of 256, 256 and 0. A full chunk ends the fill loop before
        // another Next, so no record is lost between chunks.
        workers.Run(count);
        for (std::size_t i = 0; i < count; ++i) {
            ++done;
            if (outcomes[i].made) continue;
            ++failed;
            // Clears the progress line first, so that the message does not run into its remains.
            if (progress) std::fputs("\r\x1b[K", stderr);
            std::fprintf(stderr, "palvix: line %ld: %s\n", chunk[i].line, outcomes[i].error.c_str());
        }
        if (progress) ShowProgress(done, total, std::chrono::duration<double>(Clock::now() - start).count());
    }
    // The error state has to be fetched before fclose, after which the stream may no longer be
    // used.
    bool readFailed = std::ferror(file) != 0;
    if (file != stdin) std::fclose(file);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (progress) std::fputs("\r\x1b[K", stderr);
    std::printf("batch: %ld of %ld made in %.2f s (%.0f a second), %ld failed\n", done - failed, done, seconds,
                seconds > 0 ? (done - failed) / seconds : 0.0, failed);
    if (readFailed) return Fail("reading " + options.inputPath + " failed: " + DescribeError(errno), 1);
    // A failed record does not stop the batch, but a single one is enough to make the exit status
    // 1.
    return failed == 0 ? 0 : 1;
}
