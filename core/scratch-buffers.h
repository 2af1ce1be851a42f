#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Memory for the pixel work of one render at a time, kept from one render to the next so that
// large layers are neither mapped nor faulted in again; blocks grow as needed and are never
// zeroed. A block stays while renders need it: once none of the last kKeptRenders renders asked
// for at least half of it, endRender gives it back to the system. Used by one thread at a time:
// ScratchPool lends each render its own.
class ScratchBuffers {
public:
    static constexpr std::uint64_t kKeptRenders = 32;

    ScratchBuffers() = default;
    ScratchBuffers(const ScratchBuffers&) = delete;
    ScratchBuffers& operator=(const ScratchBuffers&) = delete;

    // A block of at least that many bytes, its contents undefined, until release.
    void* acquire(std::size_t bytes);
    void release(void* block);

    // Ends a render: frees the blocks not in use that recent renders did not need.
    void endRender();

    // Bytes held, in use or not.
    std::size_t heldBytes() const;

private:
    // Pages mapped for one block, unmapped with it.
    class Memory {
    public:
        Memory() = default;
        explicit Memory(std::size_t bytes);
        ~Memory();
        Memory(Memory&& other) noexcept;
        Memory& operator=(Memory&& other) noexcept;

        void* data() const { return data_; }

    private:
        void* data_ = nullptr;
        std::size_t bytes_ = 0;
    };
    struct Block {
        Memory memory;
        std::size_t size = 0;
        bool inUse = false;
        std::uint64_t neededAt = 0; // the render that last asked for at least half of it
    };
    std::vector<Block> blocks_;
    std::uint64_t renders_ = 0;
};

// Scratch memory lent to renders: each lease binds one set of buffers to the calling thread until
// it ends. One pool serves the whole process (shared()), so that it holds a set for each render
// that ran at the same time, whichever instances they drew, and an instance holds none. A lease
// takes the set given back last; a set that no lease took in the last kKeptLeases leases is freed.
class ScratchPool {
public:
    static constexpr std::uint64_t kKeptLeases = 64;

    class Lease {
    public:
        explicit Lease(ScratchPool& pool = shared());
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        ScratchPool& pool_;
        std::unique_ptr<ScratchBuffers> buffers_;
        ScratchBuffers* previous_;
    };

    ScratchPool() = default;
    ScratchPool(const ScratchPool&) = delete;
    ScratchPool& operator=(const ScratchPool&) = delete;

    // The process's pool, the renders' default.
    static ScratchPool& shared();

    // Bytes held by the sets not lent out.
    std::size_t heldBytes() const;

    // Frees the sets not lent out (when the module unloads).
    void releaseIdle();

private:
    struct IdleSet {
        std::unique_ptr<ScratchBuffers> buffers;
        std::uint64_t returnedAt;
    };
    mutable std::mutex mutex_;
    std::vector<IdleSet> idle_; // in the order given back
    std::uint64_t leases_ = 0;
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
