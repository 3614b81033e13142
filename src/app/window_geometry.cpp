/*
 * Turns zoom level, text scale, the root rectangle and raw strings into the explorer's sizes and
 * short texts, with no state shared between calls. The sheet rectangle is the base from which the
 * confirm button and the close zone are measured. Paths and load errors are cut by characters, not
 * bytes, using the byte offsets that character_starts finds.
 */
#include "app/window_geometry.h"

#include "app/explorer_state.h"
#include "model/display_name.h"
#include "model/visible_name.h"

#include <algorithm>
#include <vector>

namespace files::app {

namespace {

    // Byte offsets of each character start in UTF-8 text.
    std::vector<std::size_t> character_starts(std::string_view text)
    {
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A byte of the form 10xxxxxx continues a character, so every other byte counts as a
            // start; malformed UTF-8 still yields one start per non-continuation byte.
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                starts.push_back(i);
        }
        return starts;
    }

}

// For example, zoom 2 gives 1.3 and zoom 0 gives 1.0; the limits come from min_zoom_level and
// max_zoom_level.
double item_scale(int zoom_level) { return 1.0 + 0.15 * std::clamp(zoom_level, min_zoom_level, max_zoom_level); }

double narrow_layout_threshold(double text_scale)
{
    // Text scale 1.2 gives 640 + 180 = 820; any scale at or below 1 gives 640.
    return std::max(1.0, 640.0 + 900.0 * std::max(0.0, text_scale - 1.0));
}

ui::Rect sheet_rect(ui::Rect const& root, std::size_t detail_lines, bool has_confirm)
{
    double const w = root.width();
    double const h = root.height();
    // For example, a 1000 × 600 root with 3 detail lines and a confirm button gives width 680 − 32
    // = 648 and height 116 + 81 + 58 = 255, which lies between 180 and 568.
    double width = std::clamp(w, 320.0, 680.0) - 32.0;
    double height
        = detail_lines == 0 ? 143.0 : 116.0 + 27.0 * static_cast<double>(std::min<std::size_t>(detail_lines, 14));
    if (has_confirm)
        height += 58.0;
    // The 180 floor is applied last, so it wins even when the root is shorter than 212.
    height = std::max(std::min(height, h - 32.0), 180.0);
    auto c = root.center();
    return { c.x - width / 2, c.y - height / 2, c.x + width / 2, c.y + height / 2 };
}

ui::Rect sheet_confirm_rect(ui::Rect const& sheet)
{
    return { sheet.left + 24, sheet.bottom - 50, sheet.right - 24, sheet.bottom - 14 };
}

ui::Rect sheet_close_zone(ui::Rect const& sheet)
{
    return { sheet.right - 48, sheet.top + 6, sheet.right - 8, sheet.top + 46 };
}

std::string shorten_path(std::string_view text, std::size_t n)
{
    auto starts = character_starts(text);
    if (starts.size() <= n || n == 0)
        return std::string(text);
    // For 10 characters and n = 5, starts[6] is the offset of the 7th character, so "…" and the
    // last 4 characters give 5 characters in all.
    return "…" + std::string(text.substr(starts[starts.size() - (n - 1)]));
}

std::string folder_name(std::filesystem::path const& path)
{
    auto normal = path.lexically_normal();
    // A trailing separator leaves an empty filename, so "/a/b/" falls back to "/a/b". The root
    // keeps its whole path.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    if (!normal.has_filename())
        return model::visible_name(model::display_name(normal.native()));
    return model::visible_name(model::display_name(normal.filename().native()));
}

std::string load_error_detail(std::string_view error)
{
    auto colon = error.find(": ");
    // Without ": ", the whole error is the system part.
    auto system = colon == std::string_view::npos ? error : error.substr(colon + 2);
    auto starts = character_starts(system);
    // starts[25] is the byte offset of the 26th character, so 25 characters are kept; a
    // 26-character text stays whole.
    if (starts.size() >= 27)
        return std::string(system.substr(0, starts[25])) + "…";
    return std::string(system);
}

}
