#include "Suites.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

using namespace ofxtest;

namespace {

struct ThreadRun {
    std::mutex mutex;
    std::set<unsigned int> indices;
    std::set<std::thread::id> threads;
    std::atomic<int> spawned{0};
    std::atomic<int> wrongMax{0};
};

void work(unsigned int index, unsigned int max, void* arg) {
    auto* run = static_cast<ThreadRun*>(arg);
    unsigned int reported = 99;
    multiThreadSuite()->multiThreadIndex(&reported);
    std::lock_guard<std::mutex> lock(run->mutex);
    run->indices.insert(reported == index ? index : 1000 + index);
    run->threads.insert(std::this_thread::get_id());
    run->spawned += multiThreadSuite()->multiThreadIsSpawnedThread();
    run->wrongMax += max != 4 ? 1 : 0;
}

TEST(MultiThreadSuite, RunsEachIndexOnItsOwnSpawnedThread) {
    ThreadRun run;
    ASSERT_EQ(multiThreadSuite()->multiThread(work, 4, &run), kOfxStatOK);
    EXPECT_EQ(run.indices, (std::set<unsigned int>{0, 1, 2, 3}));
    EXPECT_EQ(run.threads.size(), 4u);
    EXPECT_EQ(run.threads.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(run.spawned.load(), 4);
    EXPECT_EQ(run.wrongMax.load(), 0);
    EXPECT_EQ(multiThreadSuite()->multiThreadIsSpawnedThread(), 0);
}

TEST(MultiThreadSuite, MutexStartsWithItsLockCountAndIsRecursive) {
    OfxMutexHandle m = nullptr;
    ASSERT_EQ(multiThreadSuite()->mutexCreate(&m, 1), kOfxStatOK);
    std::atomic<OfxStatus> fromOther{kOfxStatOK};
    std::thread([&] { fromOther = multiThreadSuite()->mutexTryLock(m); }).join();
    EXPECT_EQ(fromOther.load(), kOfxStatFailed);
    EXPECT_EQ(multiThreadSuite()->mutexLock(m), kOfxStatOK);
    EXPECT_EQ(multiThreadSuite()->mutexUnLock(m), kOfxStatOK);
    EXPECT_EQ(multiThreadSuite()->mutexUnLock(m), kOfxStatOK);
    std::thread([&] {
        fromOther = multiThreadSuite()->mutexTryLock(m);
        multiThreadSuite()->mutexUnLock(m);
    }).join();
    EXPECT_EQ(fromOther.load(), kOfxStatOK);
    EXPECT_EQ(multiThreadSuite()->mutexDestroy(m), kOfxStatOK);
}

} // namespace
