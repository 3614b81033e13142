#include "model/sorting.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

namespace files::model {

namespace {

    bool is_ascii(std::string_view text)
    {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    struct CaseMapCloser {
        void operator()(UCaseMap* map) const { ucasemap_close(map); }
    };

    // One case map per thread; the root locale gives the language-independent
    // full mapping.
    UCaseMap* root_case_map()
    {
        thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
            UErrorCode status = U_ZERO_ERROR;
            UCaseMap* opened = ucasemap_open("", 0, &status);
            return std::unique_ptr<UCaseMap, CaseMapCloser>(U_SUCCESS(status) ? opened : nullptr);
        }();
        return map.get();
    }

    std::string lower_case_with_icu(std::string_view text)
    {
        UCaseMap* map = root_case_map();
        if (!map)
            return std::string(text);
        UErrorCode status = U_ZERO_ERROR;
        std::string lowered(text.size() * 3 + 4, '\0');
        for (int attempt = 0; attempt < 2; ++attempt) {
            status = U_ZERO_ERROR;
            int32_t const length = ucasemap_utf8ToLower(map, lowered.data(), static_cast<int32_t>(lowered.size()),
                text.data(), static_cast<int32_t>(text.size()), &status);
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                lowered.assign(static_cast<std::size_t>(length), '\0');
                continue;
            }
            if (U_FAILURE(status))
                break;
            lowered.resize(static_cast<std::size_t>(length));
            return lowered;
        }
        return std::string(text);
    }

    // Reorders in place so that entry i becomes the one at positions[i], moving
    // each entry once along its cycle instead of building a second list.
    void apply_permutation(std::vector<Entry>& entries, std::vector<std::size_t>& positions)
    {
        for (std::size_t start = 0; start < positions.size(); ++start) {
            if (positions[start] == start)
                continue;
            Entry held = std::move(entries[start]);
            std::size_t target = start;
            while (positions[target] != start) {
                std::size_t const source = positions[target];
                entries[target] = std::move(entries[source]);
                positions[target] = target;
                target = source;
            }
            entries[target] = std::move(held);
            positions[target] = target;
        }
    }

    // One entry's place in the order, compact so that sorting a large folder
    // walks a small array instead of the entries themselves. Text keys carry
    // their first eight bytes (big-endian, so integers compare as the bytes
    // do) and where the whole key lies in a shared buffer; numeric keys fill
    // `major` and `minor` alone. An absent key sorts first.
    struct SortItem {
        std::uint64_t major { 0 };
        std::uint64_t minor { 0 };
        std::uint32_t text_offset { 0 };
        std::uint32_t text_length { 0 };
        std::uint32_t index { 0 };
        bool folder { false };
        bool present { true };
    };

    std::uint64_t text_prefix(std::string_view text)
    {
        std::uint64_t prefix = 0;
        for (std::size_t i = 0; i < 8; ++i)
            prefix = (prefix << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
        return prefix;
    }

    // Times compare as unsigned integers once their sign bit is flipped.
    std::uint64_t ordered_seconds(std::int64_t seconds)
    {
        return static_cast<std::uint64_t>(seconds) ^ (std::uint64_t { 1 } << 63);
    }

    void set_time(SortItem& item, std::optional<LocalDateTime> const& time)
    {
        item.present = time.has_value();
        if (time) {
            item.major = ordered_seconds(time->unix_seconds);
            item.minor = time->nanoseconds;
        }
    }

    // Sorts folders first, then by the items' keys (reversed for Descending),
    // then by their earlier position, and moves the entries once.
    void sort_items(std::vector<Entry>& entries, std::vector<SortItem>& items, std::string_view texts, SortOrder order)
    {
        bool const descending = order == SortOrder::Descending;
        auto text_of = [&](SortItem const& item) { return texts.substr(item.text_offset, item.text_length); };
        // -1, 0 or 1 for the ascending order of the key alone.
        auto compare_keys = [&](SortItem const& a, SortItem const& b) -> int {
            if (a.present != b.present)
                return a.present ? 1 : -1;
            if (a.major != b.major)
                return a.major < b.major ? -1 : 1;
            if (a.minor != b.minor)
                return a.minor < b.minor ? -1 : 1;
            if (a.text_length > 8 || b.text_length > 8)
                return text_of(a).compare(text_of(b));
            return 0;
        };
        std::sort(items.begin(), items.end(), [&](SortItem const& a, SortItem const& b) {
            if (a.folder != b.folder)
                return a.folder;
            int const by_key = compare_keys(a, b);
            if (by_key != 0)
                return descending ? by_key > 0 : by_key < 0;
            return a.index < b.index;
        });
        std::vector<std::size_t> positions;
        positions.reserve(items.size());
        for (SortItem const& item : items)
            positions.push_back(item.index);
        items = {};
        apply_permutation(entries, positions);
    }

    void append_lower_case(std::string& out, std::string_view text)
    {
        if (!is_ascii(text)) {
            out.append(lower_case_with_icu(text));
            return;
        }
        for (char c : text)
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }

}

std::string lower_case_key(std::string_view text)
{
    std::string lowered;
    append_lower_case(lowered, text);
    return lowered;
}

void sort_entries(std::vector<Entry>& entries, SortKey key, SortOrder order)
{
    std::vector<SortItem> items(entries.size());
    // Text keys (lowered where the order ignores case) all go into one
    // buffer, so they cost one allocation however many entries there are.
    std::string texts;
    auto set_text = [&](SortItem& item, std::string_view text, bool lower) {
        std::size_t const offset = texts.size();
        if (lower)
            append_lower_case(texts, text);
        else
            texts.append(text);
        std::string_view const stored = std::string_view(texts).substr(offset);
        item.major = text_prefix(stored);
        item.text_offset = static_cast<std::uint32_t>(offset);
        item.text_length = static_cast<std::uint32_t>(stored.size());
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry const& entry = entries[i];
        SortItem& item = items[i];
        item.index = static_cast<std::uint32_t>(i);
        item.folder = entry.is_dir;
        switch (key) {
        case SortKey::Name:
            set_text(item, entry.name, true);
            break;
        case SortKey::Size:
            item.major = entry.size;
            break;
        case SortKey::Modified:
            set_time(item, entry.modified);
            break;
        case SortKey::Type:
            set_text(item, entry.mime, false);
            break;
        case SortKey::Origin:
            set_text(item, entry.trash ? std::string_view(entry.trash->original_path) : std::string_view(), true);
            break;
        case SortKey::Deleted:
            set_time(item, entry.trash ? entry.trash->deleted : std::nullopt);
            break;
        }
    }
    sort_items(entries, items, texts, order);
}

}
