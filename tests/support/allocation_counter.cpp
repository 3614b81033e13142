/*
 * Replaces every global operator new and delete with malloc, aligned_alloc and free, and counts
 * allocations only on a thread whose thread-local flag is set. Constructing an AllocationWatch
 * resets that thread's stats and sets the flag; its destructor clears the flag; stats() returns a
 * copy of what was counted so far. Other threads and allocations made outside a watch go
 * uncounted.
 */
#include "support/allocation_counter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

thread_local bool t_watching = false;
thread_local test_support::AllocationStats t_stats;

// The requested size is counted before the zero case is bumped, so new of zero bytes adds 0 to the
// total. A failed allocation is still counted.
void* counted(std::size_t size, std::size_t alignment)
{
    if (t_watching) {
        ++t_stats.count;
        t_stats.total += size;
        t_stats.largest = std::max(t_stats.largest, size);
    }
    // Allocating one byte gives a zero-size request a distinct non-null pointer instead of
    // whatever malloc(0) returns, which could be null and would then throw.
    if (size == 0)
        size = 1;
    // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up;
    // for example, size 100 with alignment 64 becomes 128. The plain forms pass alignment 0 and
    // always use malloc.
    void* memory = alignment > alignof(std::max_align_t)
        ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
        : std::malloc(size);
    return memory;
}

// The throwing forms turn a null result into std::bad_alloc, while the nothrow forms call counted
// directly and return null.
void* counted_or_throw(std::size_t size, std::size_t alignment)
{
    void* memory = counted(size, alignment);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

}

void* operator new(std::size_t size) { return counted_or_throw(size, 0); }
void* operator new[](std::size_t size) { return counted_or_throw(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return counted_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return counted_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::nothrow_t const&) noexcept { return counted(size, 0); }
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept { return counted(size, 0); }
// Memory from both malloc and aligned_alloc is released with free, so every delete form, sized or
// aligned, can use it.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

namespace test_support {

AllocationWatch::AllocationWatch()
{
    // Resetting here means the stats cover only the time since this watch was made.
    t_stats = {};
    t_watching = true;
}

AllocationWatch::~AllocationWatch() { t_watching = false; }

AllocationStats AllocationWatch::stats() const { return t_stats; }

}
