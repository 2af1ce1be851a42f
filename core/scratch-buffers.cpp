#include "scratch-buffers.h"

#include <pthread.h>

#include <algorithm>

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

} // namespace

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
    if (fit && fit->size / 4 > bytes && fit->size - bytes > (std::size_t(1) << 20)) {
        blocks_.emplace_back();
        fit = &blocks_.back();
        fit->data.reset(new unsigned char[bytes]);
        fit->size = bytes;
    }
    if (!fit) {
        if (!largest) {
            blocks_.emplace_back();
            largest = &blocks_.back();
        }
        largest->data.reset();
        largest->size = 0;
        largest->data.reset(new unsigned char[bytes]);
        largest->size = bytes;
        fit = largest;
    }
    fit->inUse = true;
    return fit->data.get();
}

void ScratchBuffers::release(void* block) {
    for (Block& b : blocks_) {
        if (b.data.get() == block) {
            b.inUse = false;
            return;
        }
    }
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
        if (!pool_.idle_.empty()) {
            buffers_ = std::move(pool_.idle_.back());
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
    std::lock_guard<std::mutex> lock(pool_.mutex_);
    pool_.idle_.push_back(std::move(buffers_));
}

std::size_t ScratchPool::heldBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t total = 0;
    for (const auto& buffers : idle_) {
        total += buffers->heldBytes();
    }
    return total;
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
