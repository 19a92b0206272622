// Memory pools over the C allocator, each block on a list so that destroying the pool frees it.
#include "core/memory_pool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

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

// The header keeps the payload aligned for any type.
struct alignas(std::max_align_t) MemoryPool::Block {
    Block* prev;
    Block* next;
    std::size_t bytes;
};

MemoryPool::MemoryPool(std::size_t byteLimit) : m_byteLimit(byteLimit) {}

MemoryPool::~MemoryPool() {
    releaseAll();
}

// Blocks being resized are unlinked first, so m_bytesInUse never counts the block asked about.
bool MemoryPool::fits(std::size_t bytes) const {
    if (bytes > (std::size_t{1} << 48)) return false;
    return m_byteLimit == 0 || m_bytesInUse + bytes <= m_byteLimit;
}

MemoryPool::Block* MemoryPool::tryAllocate(std::size_t bytes) {
    if (!fits(bytes)) return nullptr;
    auto* block = static_cast<Block*>(std::calloc(1, sizeof(Block) + bytes));
    if (block) block->bytes = bytes;
    return block;
}

MemoryPool::Block* MemoryPool::tryReallocate(Block* block, std::size_t bytes) {
    const std::size_t old = block->bytes;
    if (!fits(bytes)) return nullptr;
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
}

void MemoryPool::unlink(Block* block) {
    if (block->prev)
        block->prev->next = block->next;
    else
        m_first = block->next;
    if (block->next) block->next->prev = block->prev;
    m_bytesInUse -= block->bytes;
}

void* MemoryPool::allocate(std::size_t bytes) {
    Block* block = nullptr;
    {
        std::lock_guard lock(m_mutex);
        block = tryAllocate(bytes);
        if (!block) {
            lowMemoryHook();
            block = tryAllocate(bytes);
        }
        if (block) link(block);
    }
    if (!block) {
        reportFailure();
        return nullptr;
    }
    return block + 1;
}

void* MemoryPool::reallocate(void* payload, std::size_t bytes) {
    if (!payload) return allocate(bytes);
    Block* grown = nullptr;
    {
        std::lock_guard lock(m_mutex);
        Block* block = static_cast<Block*>(payload) - 1;
        // Unlink first: realloc may move the block, and the list must never point at freed memory.
        unlink(block);
        grown = tryReallocate(block, bytes);
        if (!grown) {
            lowMemoryHook();
            grown = tryReallocate(block, bytes);
        }
        link(grown ? grown : block);
    }
    if (!grown) {
        reportFailure();
        return nullptr;
    }
    return grown + 1;
}

void MemoryPool::release(void* payload) {
    if (!payload) return;
    Block* block = static_cast<Block*>(payload) - 1;
    {
        std::lock_guard lock(m_mutex);
        unlink(block);
    }
    std::free(block);
}

void MemoryPool::releaseAll() {
    std::lock_guard lock(m_mutex);
    while (m_first) {
        Block* next = m_first->next;
        std::free(m_first);
        m_first = next;
    }
    m_bytesInUse = 0;
}

std::size_t MemoryPool::bytesInUse() const {
    std::lock_guard lock(m_mutex);
    return m_bytesInUse;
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
