/*
 * Appends bytes into fixed 1 MiB blocks, filling the last block before starting another, and joins
 * them on demand.
 */
#include "remote/response_body.h"

#include <algorithm>

namespace files::remote {

void ResponseBody::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (m_blocks.empty() || m_blocks.back().size() == block_size) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(block_size);
        }
        auto& block = m_blocks.back();
        // Appending 1.5 MiB to an empty body makes one full block and one block of 0.5 MiB.
        auto const taken = std::min(bytes.size(), block_size - block.size());
        block.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        m_size += taken;
    }
}

std::string ResponseBody::join() const
{
    std::string whole;
    whole.reserve(m_size);
    for (auto const& block : m_blocks)
        whole += block;
    return whole;
}

}
