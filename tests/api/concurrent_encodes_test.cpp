// Eight threads encoding different inputs at once each get exactly what one
// thread alone gets, while the exports, on another thread, keep writing
// their own bitmap. Run in the ThreadSanitizer tree as well, where any race
// on shared state fails the test.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "api/api_support.h"

namespace {

struct Job {
    std::string input;
    char level;
    std::string expected;  // the bitmap one thread alone makes
};

TEST(ConcurrentEncodes, EightThreadsGetTheSingleThreadResult) {
    std::vector<Job> jobs = {
        {"HELLO WORLD", 'Q', ""},
        {std::string(2953, 'b'), 'L', ""},
        {"0123456789012345678901234567890123456789", 'M', ""},
        {std::string(1273, 'h'), 'H', ""},
        {"https://example.com/label/000123", 'M', ""},
        {std::string(300, 'Z') + std::string(300, '9'), 'Q', ""},
        {std::string("\x00\x01\x02\xFF", 4), 'L', ""},
        {std::string(700, 'm'), 'H', ""},
    };
    for (Job& job : jobs) {
        job.expected = apitest::Bitmap(apitest::Encode(job.input, job.level).get(), 2, 1);
        ASSERT_FALSE(job.expected.empty());
    }

    // What EnQrText writes before the threads start; it must write the same
    // bytes while they run.
    testfiles::TempDir dir;
    const std::string exportsText = "THE EXPORTS MEANWHILE";
    std::string exportsExpected = apitest::ExportsBitmap(dir, exportsText, 'H');
    ASSERT_FALSE(exportsExpected.empty());

    constexpr int kRounds = 20;
    std::atomic<int> ready{0};
    std::vector<int> mismatches(jobs.size(), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < jobs.size(); ++t)
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < static_cast<int>(jobs.size())) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                auto symbol = apitest::Encode(jobs[t].input, jobs[t].level);
                if (apitest::Bitmap(symbol.get(), 2, 1) != jobs[t].expected) ++mismatches[t];
            }
        });
    int exportsMismatches = 0;
    std::string out = dir.Path("meanwhile.bmp");
    for (int round = 0; round < kRounds; ++round) {
        PalvixString result = EnQrText(exportsText.c_str(), out.c_str());
#ifdef _WIN32
        SysFreeString(result);
#else
        PalvixFreeString(result);
#endif
        if (testfiles::ReadFile(out) != exportsExpected) ++exportsMismatches;
    }
    for (std::thread& thread : threads) thread.join();

    for (size_t t = 0; t < jobs.size(); ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    EXPECT_EQ(exportsMismatches, 0);
}

}  // namespace
