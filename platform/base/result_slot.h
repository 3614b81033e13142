#pragma once

// A place where a worker thread leaves one result for the interface thread.
// The worker fills it once; filling calls the wake function so the thread
// that polls it looks again soon. Both sides hold it through a shared_ptr,
// so a worker that outlives its requester still has somewhere to write.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace base {

template<typename T> class ResultSlot {
public:
    explicit ResultSlot(std::function<void()> wake = {})
        : m_wake(std::move(wake))
    {
    }

    static std::shared_ptr<ResultSlot> create(std::function<void()> wake = {})
    {
        return std::make_shared<ResultSlot>(std::move(wake));
    }

    // Stores the result and wakes the poller. Only the first fill counts:
    // answers false, and keeps the first value, when the slot was filled
    // before.
    bool fill(T value)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_filled)
                return false;
            m_filled = true;
            m_value = std::move(value);
        }
        if (m_wake)
            m_wake();
        return true;
    }

    // The result once it is there, and then never again.
    [[nodiscard]] std::optional<T> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_value, std::nullopt);
    }

    // True once a worker has filled the slot, also after the result was taken.
    [[nodiscard]] bool filled() const
    {
        std::lock_guard lock(m_mutex);
        return m_filled;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<T> m_value;
    bool m_filled { false };
    std::function<void()> m_wake;
};

}
