// A private heap: zero-filled blocks, a byte limit, one retry before a failure is reported, and
// everything still allocated freed when the pool is destroyed. Small blocks (strings, mostly)
// are cut from slabs and kept on free lists by size, so that most allocations cost neither a
// call to the C allocator nor a walk of the block list.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zintra {

// Called once for every allocation that fails twice. Each program installs one that shows
// "Failed to Allocate Memory"; until then a failure is only reported on the debug output.
using AllocationFailureReporter = void (*)();
void setAllocationFailureReporter(AllocationFailureReporter reporter);

// Called between the first failed attempt and the retry; does nothing unless a program (or a
// test) installs something that can give memory back.
using LowMemoryHook = void (*)();
void setLowMemoryHook(LowMemoryHook hook);

// The pool's lock. Its holders run a few dozen instructions and almost never meet (the applet
// thread makes nearly every call), so spinning, with a yield, costs less than a mutex's call.
class SpinLock {
  public:
    void lock() {
        while (m_held.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() { m_held.clear(std::memory_order_release); }

  private:
    std::atomic_flag m_held;
};

class MemoryPool {
  public:
    // byteLimit 0 means no limit. The limit counts what the pool takes from the C allocator:
    // whole slabs, block headers and the allocator's own overhead, so that it bounds the memory
    // the pool really holds and not only the bytes its callers asked for.
    explicit MemoryPool(std::size_t byteLimit = 0);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A zero-filled block, or null after the retry and the failure report.
    void* allocate(std::size_t bytes);
    // Block null allocates. The part gained by growing reads as zero. On failure the old block
    // stays valid and null is returned.
    void* reallocate(void* block, std::size_t bytes);
    // One owner fewer; the last owner's release frees the block. Inline, as share is: strings
    // gain and lose owners at nearly every instruction that moves them.
    void release(void* block) {
        if (block && --ownersOf(block) == 0) releaseLast(block);
    }
    // One owner more, for a block that is read but not changed by its owners (a string's text
    // held by several Values): the same block back, or null for null. Reallocating a shared
    // block gives the caller a copy of its own. The owners of one block must all live on one
    // thread: its count is a plain number, changed by share and release without the lock.
    void* share(void* block) {
        if (block) ++ownersOf(block);
        return block;
    }
    // Whether the block has more than one owner; writing into it would change the others' too.
    static bool isShared(void* block) { return ownersOf(block) > 1; }
    // Frees every block still allocated.
    void releaseAll();

    // The bytes asked for when a block of any pool was allocated or last resized.
    static std::size_t requestedBytes(const void* block);

    // Memory that belongs to the applet but lives outside the pool (the console and About texts)
    // counted against the same limit: false, and nothing counted, when it would pass the limit.
    bool charge(std::size_t bytes);
    void discharge(std::size_t bytes);

    // The bytes callers asked for in the blocks still allocated (zero when all are released).
    std::size_t bytesInUse() const;
    // What the pool holds from the C allocator, and what is charged to it; the limit applies to
    // this.
    std::size_t bytesTaken() const;
    std::size_t byteLimit() const;
    void setByteLimit(std::size_t bytes);

    // The limit for the runtime's value pool: ZINTRA_MEMORY_LIMIT in bytes, default 1 GiB,
    // 0 for none.
    static std::size_t valuePoolLimitFromEnvironment();

  private:
    struct Block;
    // A block's owners, counted in the last word of its header without the lock and without a
    // locked instruction: a block can only gain one through an owner it already has, and all
    // of a block's owners live on one thread (the value pool's blocks are held by the applet
    // thread's Values alone; other threads read a text only while that thread waits for them),
    // so its count never changes on two threads at once.
    static std::uint32_t& ownersOf(void* block) {
        return *(static_cast<std::uint32_t*>(block) - 1);
    }
    // Frees a block whose last owner let go, under the lock, which guards what every thread
    // touches: the free lists, the slabs and the byte counts.
    void releaseLast(void* block);
    struct SmallBlock;
    static constexpr std::size_t kSmallClasses = 16;  // payloads of 16, 32, ... 256 bytes

    bool fits(std::size_t chunkBytes) const;
    void* tryAllocate(std::size_t bytes);
    void* tryAllocateLarge(std::size_t bytes);
    void* tryAllocateSmall(std::size_t bytes);
    bool newSlab();
    Block* tryReallocate(Block* block, std::size_t bytes);
    void* reallocateSmall(void* payload, std::size_t bytes);
    void releaseLocked(void* payload);
    void link(Block* block);
    void unlink(Block* block);

    mutable SpinLock m_mutex;
    Block* m_first = nullptr;
    std::size_t m_bytesInUse = 0;
    std::size_t m_bytesTaken = 0;
    std::size_t m_byteLimit = 0;
    // Free small blocks by class, and the part of the newest slab not yet cut.
    SmallBlock* m_free[kSmallClasses] = {};
    char* m_slabNext = nullptr;
    char* m_slabEnd = nullptr;
};

}  // namespace zintra
