#include "layer-surface.h"
#include "scratch-buffers.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

TEST(ScratchBuffers, ReleasedBlocksAreReusedAndGrow) {
    ScratchBuffers buffers;
    void* first = buffers.acquire(1000);
    void* second = buffers.acquire(500);
    EXPECT_NE(first, second);
    buffers.release(first);
    EXPECT_EQ(buffers.acquire(800), first);
    buffers.release(first);
    buffers.release(second);
    // Too large for either: the larger idle block is replaced, the other kept.
    void* grown = buffers.acquire(4000);
    EXPECT_EQ(buffers.heldBytes(), 4000u + 500u);
    buffers.release(grown);
    EXPECT_EQ(buffers.acquire(3000), grown);
    buffers.release(grown);
    // A small request does not take a block of many megabytes.
    void* large = buffers.acquire(std::size_t(8) << 20);
    buffers.release(large);
    EXPECT_NE(buffers.acquire(100), large); // the 500-byte block
    EXPECT_NE(buffers.acquire(200), large); // a new one, though only the large block is idle
    EXPECT_EQ(buffers.acquire(std::size_t(6) << 20), large);
}

TEST(ScratchPool, LeaseBindsBuffersToTheThreadAndKeepsThemForTheNextRender) {
    ScratchPool pool;
    EXPECT_EQ(boundScratchBuffers(), nullptr);
    void* block = nullptr;
    {
        ScratchPool::Lease lease(pool);
        ASSERT_NE(boundScratchBuffers(), nullptr);
        ScratchBlock scratch(1 << 20);
        block = scratch.data();
    }
    EXPECT_EQ(boundScratchBuffers(), nullptr);
    EXPECT_EQ(pool.heldBytes(), std::size_t(1) << 20);
    {
        ScratchPool::Lease lease(pool);
        ScratchBlock scratch(1 << 19);
        EXPECT_EQ(scratch.data(), block);
        // A layer surface on the lent memory is transparent and gives its block back.
        cairo_surface_t* surface = createLayerSurface(LayerWindow{0, 0, 64, 64, 64, 64}, 1, 1);
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int nonZero = 0;
        for (int i = 0; i < cairo_image_surface_get_stride(surface) * 64; ++i) {
            nonZero += data[i] != 0;
        }
        EXPECT_EQ(nonZero, 0);
        cairo_surface_destroy(surface);
    }
    EXPECT_GE(pool.heldBytes(), std::size_t(1) << 20);
}

TEST(ScratchBuffers, ABlockRecentRendersDidNotNeedIsGivenBackAndASteadyOneKept) {
    const std::size_t mb = std::size_t(1) << 20;
    const auto render = [](ScratchBuffers& buffers, std::size_t bytes) {
        void* block = buffers.acquire(bytes);
        buffers.release(block);
        buffers.endRender();
        return block;
    };
    ScratchBuffers buffers;
    void* huge = render(buffers, 16 * mb);
    // Later renders use the block while it stays, but none needs half of it.
    for (std::uint64_t i = 1; i < ScratchBuffers::kKeptRenders; ++i) {
        EXPECT_EQ(render(buffers, 6 * mb), huge);
        EXPECT_EQ(buffers.heldBytes(), 16 * mb);
    }
    EXPECT_EQ(render(buffers, 6 * mb), huge);
    EXPECT_EQ(buffers.heldBytes(), 0u);
    // A block the renders need is kept for good and reused without mapping anew.
    void* steady = render(buffers, 6 * mb);
    for (std::uint64_t i = 0; i < 3 * ScratchBuffers::kKeptRenders; ++i) {
        EXPECT_EQ(render(buffers, 5 * mb), steady);
    }
    EXPECT_EQ(buffers.heldBytes(), 6 * mb);
    // A block in use at the end of a render stays.
    void* held = buffers.acquire(2 * mb);
    EXPECT_EQ(held, steady);
    for (std::uint64_t i = 0; i <= ScratchBuffers::kKeptRenders; ++i) {
        buffers.endRender();
    }
    EXPECT_EQ(buffers.heldBytes(), 6 * mb);
    buffers.release(held);
}

// Leases stand for renders of different instances: one after another on new threads they all
// take the same set; at once each has its own, and the sets no longer needed go.
TEST(ScratchPool, RendersOnManyThreadsHoldASetForEachRenderAtOnceNotForEachInstance) {
    const std::size_t mb = std::size_t(1) << 20;
    ScratchPool pool;
    void* first = nullptr;
    for (int instance = 0; instance < 10; ++instance) {
        std::thread([&] {
            ScratchPool::Lease lease(pool);
            ScratchBlock block(mb);
            if (!first) {
                first = block.data();
            }
            EXPECT_EQ(block.data(), first);
        }).join();
        EXPECT_EQ(pool.heldBytes(), mb);
    }

    constexpr int kAtOnce = 4;
    std::mutex mutex;
    std::condition_variable allIn;
    int inside = 0;
    std::vector<void*> blocks(kAtOnce);
    std::vector<std::thread> threads;
    for (int k = 0; k < kAtOnce; ++k) {
        threads.emplace_back([&, k] {
            ScratchPool::Lease lease(pool);
            ScratchBlock block(mb);
            blocks[k] = block.data();
            std::unique_lock<std::mutex> lock(mutex);
            ++inside;
            allIn.notify_all();
            allIn.wait(lock, [&] { return inside == kAtOnce; });
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int k = 1; k < kAtOnce; ++k) {
        for (int j = 0; j < k; ++j) {
            EXPECT_NE(blocks[k], blocks[j]);
        }
    }
    EXPECT_EQ(pool.heldBytes(), kAtOnce * mb);

    // One render at a time again: the other sets go after kKeptLeases leases.
    for (std::uint64_t i = 0; i < ScratchPool::kKeptLeases; ++i) {
        ScratchPool::Lease lease(pool);
        ScratchBlock block(mb);
    }
    EXPECT_EQ(pool.heldBytes(), mb);
    pool.releaseIdle();
    EXPECT_EQ(pool.heldBytes(), 0u);

    // Leases take the process's pool unless told otherwise.
    ScratchPool::shared().releaseIdle();
    {
        ScratchPool::Lease lease;
        ScratchBlock block(mb);
    }
    EXPECT_EQ(ScratchPool::shared().heldBytes(), mb);
    ScratchPool::shared().releaseIdle();
    EXPECT_EQ(ScratchPool::shared().heldBytes(), 0u);
}

TEST(LayerWindow, CoversTheLayerPixelsThatLandInTheArea) {
    const struct {
        double x1;
        int ax1, ax2, margin;
        int first, end;
    } cases[] = {
        {0.0, 0, 100, 0, 0, 101},         // one column to spare past the area
        {-500.0, 0, 100, 0, 499, 601},    // layer runs off the left edge
        {-500.0, 0, 100, 10, 489, 611},   // with a margin
        {10.7, 0, 50, 0, 0, 41},          // int(c + 10.7) < 50 up to c = 39
        {0.0, 2000, 3000, 0, 1000, 1000}, // area beyond the layer: empty
    };
    for (const auto& c : cases) {
        const LayerWindow w = layerWindowOver(1000, 10, c.x1, 0.0, c.ax1, 0, c.ax2, 10, c.margin);
        const int end = w.empty() ? w.x : w.x + w.width;
        if (c.first == c.end) {
            EXPECT_TRUE(w.empty()) << c.x1;
            continue;
        }
        EXPECT_EQ(w.x, c.first) << c.x1;
        EXPECT_EQ(end, c.end) << c.x1;
        EXPECT_EQ(w.fullWidth, 1000);
        // Every layer column that lands in the area is inside the window.
        for (int col = 0; col < 1000; ++col) {
            const int x = static_cast<int>(col + c.x1);
            if (x >= c.ax1 && x < c.ax2) {
                EXPECT_TRUE(col >= w.x && col < end) << col;
            }
        }
    }
}
