/*
 * Decodes the file system's merge preflight for one conflict and turns it into the text of the
 * review sheet. read_merge_preflight reads the conflict's own attribute and hands the text to
 * decode_merge_preflight. That function first checks the JSON structure and then checks its
 * meaning against the conflict the caller asked about. checking_text covers the time before an
 * answer arrives, and answered_text covers the time after. offers_merge_review decides by
 * extension alone whether a file gets the review at all.
 */
#include "history/merge_preflight.h"

#include "collab/control_attributes.h"
#include "i18n/translate.h"
#include "model/attribute_names.h"
#include "services/collab/history_records.h"
#include "services/collab/json_fields.h"

#include <algorithm>
#include <cctype>

namespace files::history {

namespace json = collab::json;

// All five fields must be present. The first field that fails to read rejects the whole document,
// so a partial preflight is never returned.
std::optional<MergePreflight> decode_merge_preflight(std::string_view text, collab::Uuid const& conflict)
{
    auto preflight
        = json::decode_document(text, max_preflight_size, [](json::Reader& reader) -> std::optional<MergePreflight> {
              static constexpr std::string_view names[]
                  = { "schema_version", "conflict_id", "safe", "explanation", "diff_summary" };
              enum Field : std::size_t { Schema, Conflict, Safe, Explanation, Diff };
              MergePreflight decoded;
              json::ObjectFields fields(reader, names);
              while (auto field = fields.next()) {
                  bool ok = false;
                  switch (static_cast<Field>(*field)) {
                  case Schema: {
                      std::uint16_t version = 0;
                      // The schema version must equal history_schema_version exactly. A document
                      // written for any other schema is rejected as a whole.
                      ok = reader.read_unsigned(version) && version == collab::history_schema_version;
                      break;
                  }
                  case Conflict:
                      ok = json::read_uuid(reader, decoded.conflict_id);
                      break;
                  case Safe:
                      ok = reader.read_bool(decoded.safe);
                      break;
                  case Explanation:
                      ok = json::read_string(reader, decoded.explanation);
                      break;
                  case Diff:
                      ok = json::read_string(reader, decoded.diff_summary);
                      break;
                  }
                  if (!ok)
                      return std::nullopt;
              }
              // diff_summary must be present even though it may be empty. If any field is absent,
              // for example "safe", the result is nothing, however valid the other fields are.
              if (!fields.complete({ Schema, Conflict, Safe, Explanation, Diff }))
                  return std::nullopt;
              return decoded;
          });
    // These are the semantic checks. The conflict id must be non-nil and equal `conflict`. The
    // explanation must hold 1 to 512 bytes, and the diff summary may hold 0 to 1024 bytes. A
    // 600-byte explanation gives nothing.
    if (!preflight || preflight->conflict_id.is_nil() || preflight->conflict_id != conflict
        || preflight->explanation.empty() || preflight->explanation.size() > max_explanation_size
        || preflight->diff_summary.size() > max_diff_summary_size)
        return std::nullopt;
    return *preflight;
}

std::optional<MergePreflight> read_merge_preflight(std::filesystem::path const& path, collab::Uuid const& conflict)
{
    // The attribute name is the prefix followed by the conflict's text form, so each conflict's
    // preflight sits in its own attribute.
    auto const name = std::string(model::attribute::merge_preflight_prefix) + conflict.to_text();
    // The read is capped at the same bound the decoder applies. A failed read and a malformed
    // document both give nothing, so the caller cannot tell them apart.
    auto const text = collaboration::read_result_attribute(path.string(), name.c_str(), max_preflight_size);
    if (!text)
        return std::nullopt;
    return decode_merge_preflight(*text, conflict);
}

bool offers_merge_review(std::filesystem::path const& path)
{
    // extension() keeps the leading dot. Lower-casing each byte lets "NOTES.TXT" match. A name
    // with no extension gives "" and is not offered.
    auto extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".txt" || extension == ".lumo";
}

// can_apply stays false while the preflight runs. The detail lines are the incoming device line,
// then the checking detail.
MergeReviewText checking_text(std::string const& device)
{
    return { i18n::translate("files-merge-review-checking"),
        { i18n::translate_with("files-merge-review-incoming", { { "device", device } }),
            i18n::translate("files-merge-review-checking-detail") },
        false };
}

MergeReviewText answered_text(std::optional<MergePreflight> const& preflight)
{
    // An unavailable preflight reads as "needs review" and can never be applied.
    if (!preflight)
        return { i18n::translate("files-merge-review-needs-review"),
            { i18n::translate("files-merge-review-unavailable"), i18n::translate("files-merge-review-no-apply") },
            false };
    MergeReviewText text;
    text.can_apply = preflight->safe;
    text.summary = i18n::translate(preflight->safe ? "files-merge-review-safe" : "files-merge-review-needs-review");
    text.detail_lines.push_back(preflight->explanation);
    // An empty summary says nothing; it gets no line of its own.
    if (!preflight->diff_summary.empty())
        text.detail_lines.push_back(preflight->diff_summary);
    // The last line depends on safety. A safe preflight with a diff gives three lines: the
    // explanation, the diff and the undo hint.
    text.detail_lines.push_back(
        i18n::translate(preflight->safe ? "files-merge-review-undo" : "files-merge-review-no-apply"));
    return text;
}

}
