/*
 * Forwards control writes and result reads to the model's attribute functions, either by path or
 * by open descriptor.
 */
#include "collab/control_attributes.h"

namespace files::collaboration {

base::Result<void> write_control_attribute(std::string const& path, char const* name, std::string_view value)
{
    return model::write_attribute(path, name, value);
}

base::Result<void> write_control_attribute_fd(int fd, char const* name, std::string_view value)
{
    return model::write_attribute(fd, name, value);
}

namespace {

    // Copies a successful view into a std::string that owns its bytes; an error passes through
    // unchanged.
    std::expected<std::string, AttributeReadError> copied(std::expected<std::string_view, AttributeReadError> read)
    {
        if (!read)
            return std::unexpected(read.error());
        return std::string(*read);
    }

}

std::expected<std::string, AttributeReadError> read_result_attribute(
    std::string const& path, char const* name, std::size_t bound)
{
    // Both read overloads share the bound check of read_attribute_checked and differ only in how
    // the file is named.
    return copied(model::read_attribute_checked(path, name, bound));
}

std::expected<std::string, AttributeReadError> read_result_attribute(int fd, char const* name, std::size_t bound)
{
    return copied(model::read_attribute_checked(fd, name, bound));
}

}
