// Memory pools over the C allocator, each block on a list so that destroying the pool frees it.
#include "core/memory_pool.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>

#include "platform/debug_output.h"

namespace zintra {

namespace {

std::atomic<AllocationFailureReporter> g_failureReporter{nullptr};

void reportFailure() {
    debugOutput("Failed to Allocate Memory\n");
    if (AllocationFailureReporter reporter = g_failureReporter.load()) reporter();
}

std::atomic<LowMemoryHook> g_lowMemoryHook{nullptr};

void lowMemoryHook() {
    if (LowMemoryHook hook = g_lowMemoryHook.load()) hook();
}

constexpr std::size_t kDefaultValuePoolLimit = std::size_t{1} << 30;

}  // namespace

void setAllocationFailureReporter(AllocationFailureReporter reporter) {
    g_failureReporter.store(reporter);
}

void setLowMemoryHook(LowMemoryHook hook) {
    g_lowMemoryHook.store(hook);
}

// Every block's payload is preceded by its requested size, its class (0 for a large block) and
// its number of owners, in the same two words for both kinds, so that release and reallocate
// can tell them apart. The headers keep the payload aligned for any type.
struct alignas(std::max_align_t) MemoryPool::Block {
    Block* prev;
    Block* next;
    std::size_t bytes;
    std::uint32_t sizeClass;  // 0
    std::uint32_t owners;
};

struct alignas(std::max_align_t) MemoryPool::SmallBlock {
    std::size_t bytes;
    std::uint32_t sizeClass;  // 1..kSmallClasses
    std::uint32_t owners;
    // A free block keeps its successor on the free list where its payload was.
    SmallBlock* nextFree() const { return *reinterpret_cast<SmallBlock* const*>(this + 1); }
    void setNextFree(SmallBlock* next) { *reinterpret_cast<SmallBlock**>(this + 1) = next; }
};

namespace {

constexpr std::size_t kClassGrain = 16;
// Beyond any memory; refusing it first keeps the size arithmetic from wrapping.
constexpr std::size_t kLargestRequest = std::size_t{1} << 48;
constexpr std::size_t kSlabBytes = 64 * 1024;

// The sanitizers see each block only when it comes from the C allocator: there every block is
// a large one, so that a use after release is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSmallBlocks = false;
#else
constexpr bool kSmallBlocks = true;
#endif

std::size_t sizeClassOf(std::size_t bytes) {
    return bytes == 0 ? 1 : (bytes + kClassGrain - 1) / kClassGrain;
}

std::uint32_t& sizeClassField(void* payload) {
    return *(reinterpret_cast<std::uint32_t*>(payload) - 2);
}

// What a block from the C allocator costs the process: its usable size and the allocator's own
// size word in front of it.
std::size_t systemBytes(void* chunk) {
    return malloc_usable_size(chunk) + sizeof(std::size_t);
}

// An upper bound of systemBytes for a request of n bytes, known before asking: glibc rounds a
// heap chunk (n and its size word) up to 16 bytes, and maps a large one in whole pages.
std::size_t expectedSystemBytes(std::size_t n) {
    constexpr std::size_t kMappedFrom = 128 * 1024;
    constexpr std::size_t kPage = 4096;
    if (n < kMappedFrom) return std::max<std::size_t>(32, (n + sizeof(std::size_t) + 15) & ~15u);
    return (n + 2 * sizeof(std::size_t) + kPage - 1) & ~(kPage - 1);
}

}  // namespace

std::size_t MemoryPool::requestedBytes(const void* block) {
    return *(static_cast<const std::size_t*>(block) - 2);
}

MemoryPool::MemoryPool(std::size_t byteLimit) : m_byteLimit(byteLimit) {
    static_assert(sizeof(Block) - offsetof(Block, bytes) == sizeof(SmallBlock),
                  "both headers end with the same two words");
}

MemoryPool::~MemoryPool() {
    releaseAll();
}

// Whether a chunk of the C allocator for a block of this many bytes (header included) keeps the
// pool within its limit. Blocks being resized are unlinked first, so m_bytesTaken never counts
// the block asked about.
bool MemoryPool::fits(std::size_t chunkBytes) const {
    return m_byteLimit == 0 || m_bytesTaken + expectedSystemBytes(chunkBytes) <= m_byteLimit;
}

void* MemoryPool::tryAllocate(std::size_t bytes) {
    if (kSmallBlocks && bytes <= kSmallClasses * kClassGrain) return tryAllocateSmall(bytes);
    return tryAllocateLarge(bytes);
}

void* MemoryPool::tryAllocateLarge(std::size_t bytes) {
    if (bytes > kLargestRequest || !fits(sizeof(Block) + bytes)) return nullptr;
    auto* block = static_cast<Block*>(std::calloc(1, sizeof(Block) + bytes));
    if (!block) return nullptr;
    block->bytes = bytes;
    block->sizeClass = 0;
    block->owners = 1;
    link(block);
    return block + 1;
}

// A slab is a large block whose bytes nobody asked for: it counts towards the limit whole, as
// it is taken from the system, and the small blocks cut from it add nothing more.
bool MemoryPool::newSlab() {
    if (!fits(sizeof(Block) + kSlabBytes)) return false;
    auto* slab = static_cast<Block*>(std::malloc(sizeof(Block) + kSlabBytes));
    if (!slab) return false;
    slab->bytes = 0;
    slab->sizeClass = 0;
    link(slab);
    m_slabNext = reinterpret_cast<char*>(slab + 1);
    m_slabEnd = m_slabNext + kSlabBytes;
    return true;
}

void* MemoryPool::tryAllocateSmall(std::size_t bytes) {
    const std::size_t sizeClass = sizeClassOf(bytes);
    SmallBlock* block = m_free[sizeClass - 1];
    if (block) {
        m_free[sizeClass - 1] = block->nextFree();
    } else {
        const std::size_t whole = sizeof(SmallBlock) + sizeClass * kClassGrain;
        if (m_slabEnd - m_slabNext < static_cast<std::ptrdiff_t>(whole) && !newSlab())
            return nullptr;
        block = reinterpret_cast<SmallBlock*>(m_slabNext);
        m_slabNext += whole;
    }
    block->bytes = bytes;
    block->sizeClass = static_cast<std::uint32_t>(sizeClass);
    block->owners = 1;
    std::memset(block + 1, 0, sizeClass * kClassGrain);
    m_bytesInUse += bytes;
    return block + 1;
}

MemoryPool::Block* MemoryPool::tryReallocate(Block* block, std::size_t bytes) {
    const std::size_t old = block->bytes;
    if (bytes > kLargestRequest || !fits(sizeof(Block) + bytes)) return nullptr;
    auto* grown = static_cast<Block*>(std::realloc(block, sizeof(Block) + bytes));
    if (!grown) return nullptr;
    if (bytes > old) std::memset(reinterpret_cast<char*>(grown + 1) + old, 0, bytes - old);
    grown->bytes = bytes;
    return grown;
}

void MemoryPool::link(Block* block) {
    block->prev = nullptr;
    block->next = m_first;
    if (m_first) m_first->prev = block;
    m_first = block;
    m_bytesInUse += block->bytes;
    m_bytesTaken += systemBytes(block);
}

void MemoryPool::unlink(Block* block) {
    if (block->prev)
        block->prev->next = block->next;
    else
        m_first = block->next;
    if (block->next) block->next->prev = block->prev;
    m_bytesInUse -= block->bytes;
    m_bytesTaken -= systemBytes(block);
}

void* MemoryPool::allocate(std::size_t bytes) {
    void* payload = nullptr;
    {
        std::lock_guard lock(m_mutex);
        payload = tryAllocate(bytes);
        if (!payload) {
            lowMemoryHook();
            payload = tryAllocate(bytes);
        }
    }
    if (!payload) reportFailure();
    return payload;
}

// A small block stays where it is while the new size fits its class, taking nothing more from
// the system; otherwise the contents move to a new block. Under the lock.
void* MemoryPool::reallocateSmall(void* payload, std::size_t bytes) {
    auto* block = static_cast<SmallBlock*>(payload) - 1;
    const std::size_t old = block->bytes;
    if (bytes <= block->sizeClass * kClassGrain) {
        m_bytesInUse = m_bytesInUse - old + bytes;
        block->bytes = bytes;
        if (bytes < old) std::memset(static_cast<char*>(payload) + bytes, 0, old - bytes);
        return payload;
    }
    void* moved = tryAllocate(bytes);
    if (!moved) return nullptr;
    std::memcpy(moved, payload, old < bytes ? old : bytes);
    releaseLocked(payload);
    return moved;
}

void* MemoryPool::reallocate(void* payload, std::size_t bytes) {
    if (!payload) return allocate(bytes);
    if (isShared(payload)) {
        // The other owners keep the old contents: this owner moves to a copy of its own.
        void* copy = allocate(bytes);
        if (!copy) return nullptr;
        std::memcpy(copy, payload, std::min(bytes, requestedBytes(payload)));
        release(payload);
        return copy;
    }
    void* result = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (sizeClassField(payload) != 0) {
            result = reallocateSmall(payload, bytes);
            if (!result) {
                lowMemoryHook();
                result = reallocateSmall(payload, bytes);
            }
        } else {
            Block* block = static_cast<Block*>(payload) - 1;
            // Unlink first: realloc may move the block, and the list must never point at freed
            // memory.
            unlink(block);
            Block* grown = tryReallocate(block, bytes);
            if (!grown) {
                lowMemoryHook();
                grown = tryReallocate(block, bytes);
            }
            link(grown ? grown : block);
            if (grown) result = grown + 1;
        }
    }
    if (!result) reportFailure();
    return result;
}

void MemoryPool::releaseLocked(void* payload) {
    const std::size_t sizeClass = sizeClassField(payload);
    if (sizeClass != 0) {
        auto* block = static_cast<SmallBlock*>(payload) - 1;
        m_bytesInUse -= block->bytes;
        block->setNextFree(m_free[sizeClass - 1]);
        m_free[sizeClass - 1] = block;
        return;
    }
    Block* block = static_cast<Block*>(payload) - 1;
    unlink(block);
    std::free(block);
}

void MemoryPool::releaseLast(void* payload) {
    std::lock_guard lock(m_mutex);
    releaseLocked(payload);
}

void MemoryPool::releaseAll() {
    std::lock_guard lock(m_mutex);
    while (m_first) {
        Block* next = m_first->next;
        std::free(m_first);
        m_first = next;
    }
    m_bytesInUse = 0;
    m_bytesTaken = 0;
    std::fill(std::begin(m_free), std::end(m_free), nullptr);
    m_slabNext = m_slabEnd = nullptr;
}

std::size_t MemoryPool::bytesInUse() const {
    std::lock_guard lock(m_mutex);
    return m_bytesInUse;
}

bool MemoryPool::charge(std::size_t bytes) {
    std::lock_guard lock(m_mutex);
    if (m_byteLimit != 0 && (bytes > m_byteLimit || m_bytesTaken > m_byteLimit - bytes))
        return false;
    m_bytesTaken += bytes;
    return true;
}

void MemoryPool::discharge(std::size_t bytes) {
    std::lock_guard lock(m_mutex);
    m_bytesTaken -= std::min(bytes, m_bytesTaken);
}

std::size_t MemoryPool::bytesTaken() const {
    std::lock_guard lock(m_mutex);
    return m_bytesTaken;
}

std::size_t MemoryPool::byteLimit() const {
    std::lock_guard lock(m_mutex);
    return m_byteLimit;
}

void MemoryPool::setByteLimit(std::size_t bytes) {
    std::lock_guard lock(m_mutex);
    m_byteLimit = bytes;
}

std::size_t MemoryPool::valuePoolLimitFromEnvironment() {
    const char* text = std::getenv("ZINTRA_MEMORY_LIMIT");
    if (!text || !*text) return kDefaultValuePoolLimit;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0') return kDefaultValuePoolLimit;
    return static_cast<std::size_t>(value);
}

}  // namespace zintra
