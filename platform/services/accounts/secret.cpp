/*
 * Keeps a password in one heap buffer with a trailing NUL and overwrites it with explicit_bzero
 * before freeing it.
 */
#include "services/accounts/secret.h"

#include <cstring>
#include <utility>

namespace services::accounts {

void wipe(void* data, std::size_t size)
{
    if (data)
        ::explicit_bzero(data, size);
}

// One extra byte holds the NUL, so view().data() can go to C APIs that expect a terminated string.
Secret::Secret(std::string_view bytes)
    : m_bytes(std::make_unique<char[]>(bytes.size() + 1))
    , m_size(bytes.size())
{
    std::memcpy(m_bytes.get(), bytes.data(), bytes.size());
    m_bytes[bytes.size()] = '\0';
}

Secret::~Secret() { clear(); }

// The source is left null with size 0, so its destructor wipes nothing.
Secret::Secret(Secret&& other) noexcept
    : m_bytes(std::move(other.m_bytes))
    , m_size(std::exchange(other.m_size, 0))
{
}

Secret& Secret::operator=(Secret&& other) noexcept
{
    if (this != &other) {
        clear();
        m_bytes = std::move(other.m_bytes);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void Secret::clear()
{
    // Size plus one covers the NUL as well.
    if (m_bytes)
        wipe(m_bytes.get(), m_size + 1);
    m_bytes.reset();
    m_size = 0;
}

}
