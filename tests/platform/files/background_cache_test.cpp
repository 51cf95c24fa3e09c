/*
 * Tests the queue that moves file work off the main thread, and the cache built on it. A job runs
 * on the worker and returns a Finish, which the main thread runs later in collect; BackgroundCache
 * shows the same two steps as waitRun and poll. Results therefore change only at a moment the main
 * thread chooses.
 */
#include "platform/files/background_cache.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "platform/files/cache_folder.hpp"
#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::TempDir;

TEST(JobQueue, RunsJobsInOrderOffTheMainThreadAndFinishesThemInCollect) {
    JobQueue jobs(true);
    const auto main = std::this_thread::get_id();
    std::vector<int> ran, finished;
    std::vector<std::thread::id> where;
    for (int i = 0; i < 5; ++i)
        jobs.post([&, i]() -> JobQueue::Finish {
            ran.push_back(i);
            where.push_back(std::this_thread::get_id());
            return [&, i] { finished.push_back(i); };
        });
    // A job that throws has no Finish to run. Its message comes back from collect instead, and the
    // queue goes on.
    jobs.post([]() -> JobQueue::Finish { throw std::runtime_error("disk on fire"); });
    // Once this returns the worker is through with all six jobs, so the vectors they filled can be
    // read without a lock.
    jobs.waitRun();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    for (auto id : where) EXPECT_NE(id, main);
    EXPECT_TRUE(finished.empty()) << "nothing of a result reaches the main thread before collect";
    EXPECT_EQ(jobs.collect(), std::vector<std::string>{"disk on fire"});
    EXPECT_EQ(finished, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(jobs.pending(), 0u);
}

TEST(JobQueue, InlineRunsAtOnceAndStillFinishesInCollect) {
    JobQueue jobs(false);
    bool ran = false, finished = false;
    jobs.post([&]() -> JobQueue::Finish {
        ran = true;
        return [&] { finished = true; };
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(finished);
    // Pending counts a job until it is collected, even when it has already run.
    EXPECT_EQ(jobs.pending(), 1u);
    jobs.collect();
    EXPECT_TRUE(finished);
}

TEST(JobQueue, GoingAwayWithJobsQueuedWaitsOnlyForTheOneUnderWay) {
    std::atomic<int> ran{0};
    int before = 0;
    {
        JobQueue jobs(true);
        for (int i = 0; i < 100; ++i)
            jobs.post([&]() -> JobQueue::Finish {
                // A hundred of these take two seconds, so after the 30 ms below most are still
                // queued when the queue goes away.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++ran;
                return {};
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        before = ran.load();
    }
    EXPECT_LE(ran.load(), before + 1) << "only the job under way may finish";
}

TEST(BackgroundCache, ReadsAreDoneInAPollAndDamageIsLogged) {
    TempDir dir;
    CacheFolder folder(dir.path, 1 << 20, false);
    EventLog events;
    HeadlessLog log(events);
    BackgroundCache cache(folder, log, true);
    // The write is queued ahead of the reads, and jobs run in order, so the read of the same key
    // below finds it.
    cache.write("weather/last", "sunny");
    CacheReadRef missing = cache.read("weather/none");
    CacheReadRef kept = cache.read("weather/last");
    // A key that is not valid still gives a handle, which ends without bytes.
    CacheReadRef refused = cache.read("../outside");
    cache.waitRun();
    EXPECT_FALSE(kept->done) << "done on the main thread only";
    cache.poll();
    ASSERT_TRUE(kept->done && missing->done && refused->done);
    EXPECT_EQ(kept->bytes, "sunny");
    EXPECT_FALSE(missing->bytes);
    EXPECT_FALSE(refused->bytes);

    // Replaces the entry's file behind the cache's back; the new folder and cache below then have
    // to find it on disk.
    testing::writeText(folder.pathOf("weather/last"), "garbage");
    CacheFolder fresh(dir.path, 1 << 20, false);
    BackgroundCache again(fresh, log, true);
    CacheReadRef damaged = again.read("weather/last");
    again.waitRun();
    again.poll();
    EXPECT_TRUE(damaged->done);
    EXPECT_FALSE(damaged->bytes);
    // Comparing the whole log also shows that the missing key and the refused one above logged
    // nothing.
    EXPECT_EQ(events.logLines(),
              std::vector<std::string>{"cache: removed the damaged entry " +
                                       folder.pathOf("weather/last") + " (no entry header)"});
}

}  // namespace
}  // namespace cruscotto
