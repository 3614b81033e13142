#pragma once

// The record index the simulated workspace root publishes: version 1 whole in
// one attribute (at most 256 records, `truncated` beyond), or version 2 or 3
// as a head and pages of 32 records. The revision follows the records and an
// epoch that a test can bump, so the index can change while a reader pages
// through it; pages of an older revision are gone.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace workspace_sim {

enum class IndexVersion : std::uint8_t { V1, V2, V3 };

// "v1", "v2" or "v3".
std::optional<IndexVersion> index_version_from_text(std::string_view text);

struct PublishedIndex {
    IndexVersion version { IndexVersion::V1 };
    std::uint64_t epoch { 0 };
    // Entries ({record_id, path, is_dir}) ascending by record id.
    std::vector<nlohmann::ordered_json> records;
};

// The value of the root's attribute `name`, or nothing when this index has no
// such attribute.
std::optional<std::string> record_index_value(PublishedIndex const& index, std::string const& name);

// The attribute that names the index on the root (listed with its others).
char const* record_index_head_name(IndexVersion version);

}
