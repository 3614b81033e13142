#pragma once

// Everything below a path, captured so that two trees can be compared for
// lost or changed bytes.

#include <filesystem>
#include <map>
#include <string>

namespace test_support {

// Everything below `root` (root itself as ""), keyed by relative path: the
// type, the permission bits and the content or link target.
std::map<std::string, std::string> snapshot(std::filesystem::path const& root);

}
