#pragma once

// Counts the heap allocations the calling thread makes while a watch is
// running, and the largest of them. Linking this file replaces the global
// operator new of the whole program with a counting one, so only the tests
// and benchmarks that measure allocations link it.

#include <cstddef>

namespace test_support {

struct AllocationStats {
    std::size_t count { 0 };
    std::size_t largest { 0 };
    std::size_t total { 0 };
};

class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(AllocationWatch const&) = delete;
    AllocationWatch& operator=(AllocationWatch const&) = delete;

    // What the thread allocated since the watch started.
    AllocationStats stats() const;
};

}
