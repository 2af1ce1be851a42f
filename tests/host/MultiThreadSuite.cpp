#include "HostContext.h"
#include "Suites.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace ofxtest {

namespace {

thread_local unsigned int threadIndex = 0;
thread_local bool spawned = false;

// Runs `func` on nThreads new threads and waits for all of them. A call from a spawned thread
// runs the pieces one after another on that thread.
OfxStatus multiThread(OfxThreadFunctionV1 func, unsigned int nThreads, void* customArg) {
    if (func == nullptr) {
        return kOfxStatErrBadHandle;
    }
    if (nThreads == 0) {
        nThreads = 1;
    }
    if (spawned) {
        const unsigned int outer = threadIndex;
        for (unsigned int i = 0; i < nThreads; ++i) {
            threadIndex = i;
            func(i, nThreads, customArg);
        }
        threadIndex = outer;
        return kOfxStatOK;
    }
    std::vector<std::thread> threads;
    threads.reserve(nThreads);
    for (unsigned int i = 0; i < nThreads; ++i) {
        threads.emplace_back([=] {
            threadIndex = i;
            spawned = true;
            func(i, nThreads, customArg);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    return kOfxStatOK;
}

OfxStatus multiThreadNumCPUs(unsigned int* nCPUs) {
    if (nCPUs == nullptr) {
        return kOfxStatErrBadHandle;
    }
    HostContext* host = HostContext::current;
    *nCPUs = host != nullptr && host->options.threadCount > 0
                 ? host->options.threadCount
                 : std::max(1u, std::thread::hardware_concurrency());
    return kOfxStatOK;
}

OfxStatus multiThreadIndex(unsigned int* index) {
    if (index == nullptr) {
        return kOfxStatErrBadHandle;
    }
    *index = spawned ? threadIndex : 0;
    return kOfxStatOK;
}

int multiThreadIsSpawnedThread() {
    return spawned ? 1 : 0;
}

struct Mutex {
    static constexpr std::uint32_t magicValue = 0x4D555458; // "MUTX"
    std::uint32_t magic = magicValue;
    std::recursive_mutex mutex;
};

Mutex* mutexFromHandle(OfxMutexHandle handle) {
    auto* m = reinterpret_cast<Mutex*>(handle);
    return m != nullptr && m->magic == Mutex::magicValue ? m : nullptr;
}

OfxStatus mutexCreate(OfxMutexHandle* handle, int lockCount) {
    if (handle == nullptr) {
        return kOfxStatErrBadHandle;
    }
    auto* m = new Mutex;
    for (int i = 0; i < lockCount; ++i) {
        m->mutex.lock();
    }
    *handle = reinterpret_cast<OfxMutexHandle>(m);
    return kOfxStatOK;
}

OfxStatus mutexDestroy(const OfxMutexHandle handle) {
    Mutex* m = mutexFromHandle(handle);
    if (m == nullptr) {
        return kOfxStatErrBadHandle;
    }
    m->magic = 0;
    delete m;
    return kOfxStatOK;
}

OfxStatus mutexLock(const OfxMutexHandle handle) {
    Mutex* m = mutexFromHandle(handle);
    if (m == nullptr) {
        return kOfxStatErrBadHandle;
    }
    m->mutex.lock();
    return kOfxStatOK;
}

OfxStatus mutexUnLock(const OfxMutexHandle handle) {
    Mutex* m = mutexFromHandle(handle);
    if (m == nullptr) {
        return kOfxStatErrBadHandle;
    }
    m->mutex.unlock();
    return kOfxStatOK;
}

OfxStatus mutexTryLock(const OfxMutexHandle handle) {
    Mutex* m = mutexFromHandle(handle);
    if (m == nullptr) {
        return kOfxStatErrBadHandle;
    }
    return m->mutex.try_lock() ? kOfxStatOK : kOfxStatFailed;
}

const OfxMultiThreadSuiteV1 suite = {
    multiThread,  multiThreadNumCPUs, multiThreadIndex, multiThreadIsSpawnedThread,
    mutexCreate,  mutexDestroy,       mutexLock,        mutexUnLock,
    mutexTryLock,
};

} // namespace

const OfxMultiThreadSuiteV1* multiThreadSuite() {
    return &suite;
}

} // namespace ofxtest
