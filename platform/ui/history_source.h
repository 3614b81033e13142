#pragma once

// The toolkit's history mode as an application drives it: the application
// tells the shared history source which file is selected (a transport that
// reads and restores that file's history) and asks it to open the history
// view, optionally on one version. The view reads the target and the
// opening from here.

#include "services/collab/file_history_transport.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

struct HistoryOpenRequest {
    // The version to show first; nothing opens on the newest.
    std::optional<collab::Uuid> version;
    bool operator==(HistoryOpenRequest const&) const = default;
};

class FileHistorySource {
public:
    // The file the view shows when it opens; nothing clears it.
    void set_target(std::shared_ptr<collab::FileHistoryTransport const> target)
    {
        m_target = std::move(target);
        ++m_changes;
    }
    std::shared_ptr<collab::FileHistoryTransport const> const& target() const { return m_target; }

    // Opens the history view on the target.
    void open(HistoryOpenRequest request)
    {
        m_opened = request;
        ++m_changes;
    }
    void close()
    {
        m_opened.reset();
        ++m_changes;
    }
    // The opening of the view while it is open.
    std::optional<HistoryOpenRequest> const& opened() const { return m_opened; }
    // Counts every change, so a view can tell that it must look again.
    std::uint64_t changes() const { return m_changes; }

private:
    std::shared_ptr<collab::FileHistoryTransport const> m_target;
    std::optional<HistoryOpenRequest> m_opened;
    std::uint64_t m_changes { 0 };
};

// A kind of content the history mode can show, with its read-only preview.
struct HistoryContentKind {
    std::string id;
    std::string label;
};

// What an application registers for the history mode: its id, the content
// kinds it shows, and the source the view is driven through.
struct HistoryRegistration {
    std::string application_id;
    std::vector<HistoryContentKind> content_kinds;
    std::shared_ptr<FileHistorySource> source;
};

}
