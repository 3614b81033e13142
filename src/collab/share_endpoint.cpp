#include "collab/share_endpoint.h"

#include "base/utf8.h"
#include "collab/control_attributes.h"
#include "favorites/workspace_roots.h"
#include "model/attribute_names.h"

namespace files::collaboration {

std::optional<std::filesystem::path> share_service_endpoint(
    std::filesystem::path const& file, std::vector<std::filesystem::path> const& roots)
{
    auto const root = favorites::root_containing(file, roots);
    if (!root)
        return std::nullopt;
    auto value = model::read_attribute_checked(root->native(), model::attribute::share_control, max_share_control_size);
    // A path never holds a NUL byte; one in the value would cut the socket
    // path short where the connection is made.
    if (!value || value->empty() || !base::is_valid_utf8(*value) || value->front() != '/'
        || value->find('\0') != std::string_view::npos)
        return std::nullopt;
    return std::filesystem::path(std::string(*value));
}

}
