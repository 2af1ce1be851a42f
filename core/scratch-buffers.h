#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// Memory for the pixel work of one render at a time, kept from one render to the next so that
// large layers are neither mapped nor faulted in again; blocks grow as needed and are never
// zeroed. Used by one thread at a time: ScratchPool lends each render its own.
class ScratchBuffers {
public:
    ScratchBuffers() = default;
    ScratchBuffers(const ScratchBuffers&) = delete;
    ScratchBuffers& operator=(const ScratchBuffers&) = delete;

    // A block of at least that many bytes, its contents undefined, until release.
    void* acquire(std::size_t bytes);
    void release(void* block);

    // Bytes held, in use or not.
    std::size_t heldBytes() const;

private:
    struct Block {
        std::unique_ptr<unsigned char[]> data;
        std::size_t size = 0;
        bool inUse = false;
    };
    std::vector<Block> blocks_;
};

// Scratch memory owned by an effect instance, lent to its renders: each lease binds one set of
// buffers to the calling thread until it ends. Everything is released with the pool.
class ScratchPool {
public:
    class Lease {
    public:
        explicit Lease(ScratchPool& pool);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        ScratchPool& pool_;
        std::unique_ptr<ScratchBuffers> buffers_;
        ScratchBuffers* previous_;
    };

    // Bytes held by the buffers not lent out.
    std::size_t heldBytes() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<ScratchBuffers>> idle_;
};

// The buffers bound to the calling thread by a lease, or null.
ScratchBuffers* boundScratchBuffers();

// A block for one piece of pixel work: from the calling thread's bound buffers when there are
// some, otherwise allocated for the block's lifetime. Contents undefined.
class ScratchBlock {
public:
    explicit ScratchBlock(std::size_t bytes);
    ~ScratchBlock();
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;

    void* data() const { return data_; }
    template <typename T> T* as() const { return static_cast<T*>(data_); }

private:
    ScratchBuffers* owner_;
    void* data_;
    std::unique_ptr<unsigned char[]> own_;
};
