#pragma once

// The control channel's attribute side. A control attribute is a request:
// writing it asks the file system for something, and the write's error is
// its refusal. A result attribute is an answer the file system computes when
// it is read, trusted only within its bound. Paths are never followed
// through a final symbolic link.

#include "base/result.h"
#include "model/attributes.h"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace files::collaboration {

// Writes `value` to attribute `name` with flags 0 (create or replace). Fails
// with the operating system's error.
[[nodiscard]] base::Result<void> write_control_attribute(
    std::string const& path, char const* name, std::string_view value);
[[nodiscard]] base::Result<void> write_control_attribute_fd(int fd, char const* name, std::string_view value);

using model::AttributeReadError;
using model::AttributeReadFailure;

// The value of attribute `name`, or why there is none: Absent when it does
// not exist, OsError with the errno of any other failure, TooLarge when the
// value is longer than `bound` (refused without reading it whole).
[[nodiscard]] std::expected<std::string, AttributeReadError> read_result_attribute(
    std::string const& path, char const* name, std::size_t bound);
[[nodiscard]] std::expected<std::string, AttributeReadError> read_result_attribute(
    int fd, char const* name, std::size_t bound);

}
