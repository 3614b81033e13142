#pragma once

// A password held in memory: one fixed buffer, never copied implicitly, and
// wiped when the holder lets it go, so a later core dump or a reused page
// does not show it. It has no formatting, stream or conversion operators on
// purpose; `view()` is for the one place that sends it.

#include <cstddef>
#include <memory>
#include <string_view>

namespace services::accounts {

class Secret {
public:
    Secret() = default;
    explicit Secret(std::string_view bytes);
    ~Secret();
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    Secret(Secret const&) = delete;
    Secret& operator=(Secret const&) = delete;

    // The bytes, followed in memory by a NUL that the view does not include.
    std::string_view view() const { return { m_bytes.get() ? m_bytes.get() : "", m_size }; }
    bool empty() const { return m_size == 0; }
    void clear();

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size { 0 };
};

// Overwrites `size` bytes at `data` in a way the compiler does not drop.
void wipe(void* data, std::size_t size);

}
