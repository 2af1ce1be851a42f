#include "scratch-buffers.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

namespace {

// The calling thread's bound buffers, in a thread-specific key rather than a thread_local:
// the module may be unloaded while the host's threads live on, and the key goes with it.
class BoundBuffers {
public:
    BoundBuffers() : valid_(pthread_key_create(&key_, nullptr) == 0) {}
    ~BoundBuffers() {
        if (valid_) {
            pthread_key_delete(key_);
        }
    }
    BoundBuffers(const BoundBuffers&) = delete;
    BoundBuffers& operator=(const BoundBuffers&) = delete;

    ScratchBuffers* get() const {
        return valid_ ? static_cast<ScratchBuffers*>(pthread_getspecific(key_)) : nullptr;
    }
    void set(ScratchBuffers* buffers) {
        if (valid_) {
            pthread_setspecific(key_, buffers);
        }
    }

private:
    pthread_key_t key_{};
    bool valid_;
};

BoundBuffers& boundBuffers() {
    static BoundBuffers bound;
    return bound;
}

// Whether a block of that size is far larger than a request: more than factor times and by
// more than a megabyte.
bool farLarger(std::size_t size, std::size_t bytes, std::size_t factor) {
    return size / factor > bytes && size - bytes > (std::size_t(1) << 20);
}

} // namespace

// From the system, so that a freed block leaves the process; under AddressSanitizer from the
// heap, which it guards.
ScratchBuffers::Memory::Memory(std::size_t bytes) : bytes_(bytes) {
#if defined(__SANITIZE_ADDRESS__)
    data_ = ::operator new(bytes);
#else
    data_ = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data_ == MAP_FAILED) {
        data_ = nullptr;
        throw std::bad_alloc();
    }
#endif
}

ScratchBuffers::Memory::~Memory() {
    if (!data_) {
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    ::operator delete(data_);
#else
    munmap(data_, bytes_);
#endif
}

ScratchBuffers::Memory::Memory(Memory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

ScratchBuffers::Memory& ScratchBuffers::Memory::operator=(Memory&& other) noexcept {
    if (this != &other) {
        Memory gone(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void* ScratchBuffers::acquire(std::size_t bytes) {
    bytes = std::max<std::size_t>(bytes, 1);
    // The smallest idle block that is large enough, else the largest idle one grown.
    Block* fit = nullptr;
    Block* largest = nullptr;
    for (Block& block : blocks_) {
        if (block.inUse) {
            continue;
        }
        if (block.size >= bytes && (!fit || block.size < fit->size)) {
            fit = &block;
        }
        if (!largest || block.size > largest->size) {
            largest = &block;
        }
    }
    // A small request leaves a far larger block to the large ones.
    if (fit && farLarger(fit->size, bytes, 4)) {
        fit = nullptr;
        largest = nullptr;
    }
    if (!fit) {
        if (!largest) {
            blocks_.emplace_back();
            largest = &blocks_.back();
        }
        largest->memory = Memory();
        largest->size = 0;
        largest->memory = Memory(bytes);
        largest->size = bytes;
        fit = largest;
    }
    fit->inUse = true;
    if (!farLarger(fit->size, bytes, 2)) {
        fit->neededAt = renders_;
    }
    return fit->memory.data();
}

void ScratchBuffers::release(void* block) {
    for (Block& b : blocks_) {
        if (b.memory.data() == block) {
            b.inUse = false;
            return;
        }
    }
}

void ScratchBuffers::endRender() {
    ++renders_;
    blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(),
                                 [this](const Block& block) {
                                     return !block.inUse &&
                                            renders_ - block.neededAt > kKeptRenders;
                                 }),
                  blocks_.end());
}

std::size_t ScratchBuffers::heldBytes() const {
    std::size_t total = 0;
    for (const Block& block : blocks_) {
        total += block.size;
    }
    return total;
}

ScratchPool::Lease::Lease(ScratchPool& pool) : pool_(pool), previous_(boundBuffers().get()) {
    {
        std::lock_guard<std::mutex> lock(pool_.mutex_);
        ++pool_.leases_;
        if (!pool_.idle_.empty()) {
            buffers_ = std::move(pool_.idle_.back().buffers);
            pool_.idle_.pop_back();
        }
    }
    if (!buffers_) {
        buffers_ = std::make_unique<ScratchBuffers>();
    }
    boundBuffers().set(buffers_.get());
}

ScratchPool::Lease::~Lease() {
    boundBuffers().set(previous_);
    buffers_->endRender();
    std::vector<IdleSet> stale; // freed outside the lock
    {
        std::lock_guard<std::mutex> lock(pool_.mutex_);
        std::vector<IdleSet>& idle = pool_.idle_;
        idle.push_back({std::move(buffers_), pool_.leases_});
        // The oldest come first.
        const auto kept = std::find_if(idle.begin(), idle.end(), [&](const IdleSet& set) {
            return pool_.leases_ - set.returnedAt < kKeptLeases;
        });
        stale.assign(std::make_move_iterator(idle.begin()), std::make_move_iterator(kept));
        idle.erase(idle.begin(), kept);
    }
}

ScratchPool& ScratchPool::shared() {
    static ScratchPool pool;
    return pool;
}

std::size_t ScratchPool::heldBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t total = 0;
    for (const IdleSet& set : idle_) {
        total += set.buffers->heldBytes();
    }
    return total;
}

void ScratchPool::releaseIdle() {
    std::vector<IdleSet> idle;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle.swap(idle_);
    }
}

ScratchBuffers* boundScratchBuffers() {
    return boundBuffers().get();
}

ScratchBlock::ScratchBlock(std::size_t bytes) : owner_(boundScratchBuffers()), data_(nullptr) {
    if (owner_) {
        data_ = owner_->acquire(bytes);
    } else {
        own_.reset(new unsigned char[std::max<std::size_t>(bytes, 1)]);
        data_ = own_.get();
    }
}

ScratchBlock::~ScratchBlock() {
    if (owner_) {
        owner_->release(data_);
    }
}
