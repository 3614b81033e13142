#pragma once

// A response body held in blocks of at most 1 MiB: it grows without ever
// copying what it holds, so a body near its limit never needs twice its
// size in memory, as one growing buffer would while it reallocates.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace files::remote {

class ResponseBody {
public:
    static constexpr std::size_t block_size = 1024 * 1024;

    void append(std::string_view bytes);
    std::size_t size() const { return m_size; }
    std::vector<std::string> const& blocks() const { return m_blocks; }

    // The whole body in one string (for bodies that are parsed whole).
    std::string join() const;

private:
    std::vector<std::string> m_blocks;
    std::size_t m_size { 0 };
};

}
