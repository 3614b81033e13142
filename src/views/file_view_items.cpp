/*
 * Draws FileView's list rows and grid tiles: their icons or thumbnails, badges, names, and the
 * size, origin and date cells. In a list row a name is cut with a middle ellipsis to fit its
 * label; in a tile it is wrapped over up to three lines. Both results come through two caches
 * keyed by name, font size and width. While drawing, each folder adds its rectangle to the drop
 * targets when they are being collected, and the hovered item's label is recorded when it was
 * shortened. Every rectangle comes from the geometry functions, so drawing matches hit testing.
 */
#include "i18n/format.h"
#include "i18n/translate.h"
#include "model/display_name.h"
#include "ui/icons.h"
#include "ui/painter.h"
#include "views/badges.h"
#include "views/category_tint.h"
#include "views/detail/draw_context.h"
#include "views/file_view.h"
#include "views/file_view_access.h"
#include "views/middle_ellipsis.h"
#include "views/name_wrap.h"
#include "views/thumbnail_source.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

namespace files::views {

namespace {

    constexpr char dash[] = "\xE2\x80\x94";
    constexpr char conflict_suffix[] = "  \xE2\x9A\xA0";
    // Each name cache is emptied all at once when it reaches this many entries, not trimmed entry
    // by entry.
    constexpr std::size_t fitted_cache_limit = 4096;

    std::string size_cell(model::Entry const& entry)
    {
        return entry.is_dir ? std::string(dash) : i18n::format_size(entry.size);
    }

    std::string date_cell(std::optional<model::LocalDateTime> const& time)
    {
        if (!time)
            return dash;
        return i18n::format_local_time(time->local_time());
    }

    // The folder a Trash item was deleted from.
    std::string origin_cell(model::Entry const& entry)
    {
        // An item with no Trash record, or with an empty original path, shows the translated
        // unknown text instead.
        if (!entry.trash || entry.trash->original_path.empty())
            return i18n::translate("files-trash-origin-unknown");
        // The parent folder of the original path is shown, not the item's own path.
        return model::display_name(std::filesystem::path(entry.trash->original_path).parent_path().native());
    }

    ui::Icon file_icon(model::Entry const& entry)
    {
        return ui::icon_for_path(std::filesystem::path(entry.path), ui::PathKind::File);
    }

    std::string upper_extension(std::string_view name)
    {
        auto dot = name.rfind('.');
        // A name with no dot, with only a leading dot, or ending in a dot has no extension;
        // "archive.tar.gz" gives "GZ".
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
            return {};
        std::string ext(name.substr(dot + 1));
        for (char& c : ext) {
            // Only ASCII letters are raised; every other byte, including those of multi-byte
            // characters, passes through unchanged.
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        return ext;
    }

}

std::string const& FileView::fitted_name(
    ui::TextRenderer& text, std::string const& name, ui::Font const& font, double width)
{
    // The width is part of the key, so after a resize the name is fitted again instead of reusing
    // a fit made for another width.
    std::string key = fmt::format("{}\x1f{}\x1f{}", name, font.size, width);
    if (auto found = m_fitted.find(key); found != m_fitted.end())
        return found->second;
    // The returned reference lives in the cache, so it stays good only until a later call empties
    // the cache on reaching the limit.
    if (m_fitted.size() >= fitted_cache_limit)
        m_fitted.clear();
    std::string fitted
        = middle_ellipsis(name, width, [&](std::string_view candidate) { return text.measure(candidate, font).width; });
    return m_fitted.emplace(std::move(key), std::move(fitted)).first->second;
}

void FileView::note_label(std::size_t index, bool shortened, ui::Rect label)
{
    // Only the hovered item's label is kept, and only when its name was shortened.
    if (m_hover != index || !shortened)
        return;
    model::Entry const& entry = m_entries[index];
    m_hover_cut = CutLabel { index, entry.path, entry.name, label };
}

std::vector<std::string> const& FileView::wrapped_name(
    ui::TextRenderer& text, std::string const& name, ui::Font const& font, double width)
{
    std::string key = fmt::format("{}\x1f{}\x1f{}", name, font.size, width);
    if (auto found = m_wrapped.find(key); found != m_wrapped.end())
        return found->second;
    if (m_wrapped.size() >= fitted_cache_limit)
        m_wrapped.clear();
    auto lines = wrap_name(
        name, width, grid_label_lines, [&](std::string_view candidate) { return text.measure(candidate, font).width; });
    return m_wrapped.emplace(std::move(key), std::move(lines)).first->second;
}

std::optional<ui::Image> FileView::thumbnail_for(model::Entry const& entry, services::ThumbKey const& key)
{
    // Folders never get thumbnails; nothing is returned here, and draw_file_icon falls back to the
    // icon.
    if (!m_thumbnails || entry.is_dir)
        return std::nullopt;
    return m_thumbnails->request_file(key, std::filesystem::path(entry.path), content_access_for(entry));
}

// Returns the rectangle actually drawn, which the badge then attaches to, since a fitted thumbnail
// can be smaller than the icon square.
ui::Rect FileView::draw_file_icon(
    ui::Painter& painter, model::Entry const& entry, ui::Rect icon, std::optional<ui::Rect> picture)
{
    ui::Theme const& theme = painter.theme();
    if (entry.is_dir) {
        painter.draw_icon(ui::Icon::Folder, icon, theme.folder_icon);
        return icon;
    }
    bool grid = m_mode == ViewMode::Grid;
    services::ThumbKey key = thumb_key_for(entry);
    if (auto image = thumbnail_for(entry, key)) {
        // In a tile the whole picture shows in its own proportions; a list
        // row's small square is filled.
        ui::Rect box = picture
            ? fit_inside({ static_cast<double>(image->width()), static_cast<double>(image->height()) }, *picture)
            : icon;
        // The corner radius is capped at half the shorter side, so the corners of a thin picture
        // do not overlap.
        double radius = std::min((grid ? 8 : 4) * m_scale.z, std::min(box.width(), box.height()) / 2);
        m_scaled_thumbnails.paint(painter, key, *image, box, radius);
        painter.stroke_rounded_rect(box, radius, theme.primary.with_alpha(0.12));
        return box;
    }
    if (grid) {
        draw_category_tile(painter, entry, icon);
        return icon;
    }
    // The glyph in its category's colour, deepened to read on the row.
    ui::Color tint = category_tint(services::category_for_path(entry.path));
    painter.draw_icon(file_icon(entry), icon, tint.mixed(ui::Color::rgb(0x000000), 0.2));
    return icon;
}

void FileView::draw_category_tile(ui::Painter& painter, model::Entry const& entry, ui::Rect tile)
{
    ui::Color tint = category_tint(services::category_for_path(entry.path));
    double radius = 8 * m_scale.z;
    painter.fill_rounded_rect(tile, radius, ui::Color::rgb(0xFFFFFF).mixed(tint, 0.16));
    painter.stroke_rounded_rect(tile, radius, tint.with_alpha(0.38));

    double side = tile.height() / 2;
    double icon_top = tile.top + 0.14 * tile.height();
    ui::Rect icon { tile.left + (tile.width() - side) / 2, icon_top, tile.left + (tile.width() + side) / 2,
        icon_top + side };
    painter.draw_icon(file_icon(entry), icon, tint);

    std::string ext = upper_extension(entry.name);
    if (ext.empty())
        return;
    ui::Font font { std::clamp(0.2 * tile.height(), 8.0, 13.0), ui::FontWeight::Bold, false };
    // A long extension ("PARQUET") is set smaller, down to 8 px, before it
    // is cut short.
    double const room = tile.width() - 8;
    double const natural = painter.text().measure(ext, font).width;
    // Example: 13 px text measuring 80 in 60 px of room becomes floor(13 × 60 / 80) = 9 px; the
    // size never drops below 8 px, and past that the end ellipsis cuts the text. The natural > 0
    // test keeps the division defined.
    if (natural > room && natural > 0)
        font.size = std::max(8.0, std::floor(font.size * room / natural));
    double bottom = tile.bottom - 0.14 * tile.height();
    double height = painter.text().measure(ext, font).height;
    ui::Rect label { tile.left + 2, bottom - height, tile.right - 2, bottom };
    painter.draw_text(
        ext, label, { font, tint.mixed(ui::Color::rgb(0x000000), 0.25), ui::TextAlign::Center, ui::Ellipsize::End });
}

void FileView::draw_list_row(ui::Painter& painter, DrawContext const& context, std::size_t index)
{
    model::Entry const& entry = m_entries[index];
    ui::Theme const& theme = *context.theme;
    ui::Rect row = list_row_rect(index, m_bounds, m_scale);
    draw_item_background(painter, index, row.inset(8, 2));

    ui::Rect icon = list_icon_rect(row, context.columns, m_scale);
    draw_file_icon(painter, entry, icon);
    if (auto badge = badge_for(entry))
        draw_badge(painter, *badge, icon, m_scale.z);
    if (entry.is_dir && m_drop_targets)
        m_drop_targets->push_back({ entry.path, row });

    // While the item is being renamed, the inline editor covers the label, so the name is not
    // drawn.
    if (m_rename != index) {
        ui::Rect label = list_label_rect(row, icon, context.columns);
        // The conflict mark is appended before fitting, so it is measured with the name and counts
        // toward shortening.
        std::string shown = has_open_conflict(entry) ? entry.name + conflict_suffix : entry.name;
        std::string const& fitted = fitted_name(painter.text(), shown, context.label_font, label.width());
        note_label(index, fitted != shown, label);
        painter.draw_text(
            fitted, label, { context.label_font, theme.primary, ui::TextAlign::Start, ui::Ellipsize::None });
    }
    ui::TextStyle cell { context.cell_font, theme.muted, ui::TextAlign::Start, ui::Ellipsize::End };
    if (auto span = context.columns.size) {
        // Sizes line up at their end, as numbers do.
        ui::TextStyle size_style = cell;
        size_style.align = ui::TextAlign::End;
        painter.draw_text(size_cell(entry), { span->left, row.top, span->right, row.bottom }, size_style);
    }
    if (auto span = context.columns.origin) {
        ui::TextStyle origin_style = cell;
        // A middle ellipsis keeps both the start and the last folder of a long location.
        origin_style.ellipsize = ui::Ellipsize::Middle;
        painter.draw_text(origin_cell(entry), { span->left, row.top, span->right, row.bottom }, origin_style);
    }
    if (auto span = context.columns.date) {
        std::optional<model::LocalDateTime> time = entry.modified;
        // In the Trash the column shows the deletion date, and an item with no Trash record shows
        // the dash.
        if (m_column_set == ColumnSet::Trash)
            time = entry.trash ? entry.trash->deleted : std::nullopt;
        painter.draw_text(date_cell(time), { span->left, row.top, span->right, row.bottom }, cell);
    }
}

void FileView::draw_grid(ui::Painter& painter, DrawContext const& context)
{
    for (std::size_t i = context.range.first; i < context.range.last; ++i)
        draw_grid_tile(painter, context, i);
    // The focus mark is drawn after every tile in range, so no tile covers it.
    draw_focus(painter, context);
}

void FileView::draw_grid_tile(ui::Painter& painter, DrawContext const& context, std::size_t index)
{
    model::Entry const& entry = m_entries[index];
    ui::Rect tile = grid_tile_rect(index, m_bounds, m_grid, m_scale);
    draw_item_background(painter, index, tile);
    // The label height passed is the full three-line block, so every tile's icon band is the same
    // size whatever the length of its name.
    GridTileParts parts = grid_tile_parts(tile, entry.is_dir, grid_label_block(m_scale), m_scale);
    ui::Rect drawn = draw_file_icon(painter, entry, parts.icon, parts.picture);
    if (auto badge = badge_for(entry))
        draw_badge(painter, *badge, drawn, m_scale.z);
    if (entry.is_dir && m_drop_targets)
        m_drop_targets->push_back({ entry.path, tile });
    if (m_rename == index)
        return;
    auto const& lines = wrapped_name(painter.text(), entry.name, context.grid_label_font, parts.label.width());
    ui::TextStyle style { context.grid_label_font, context.theme->primary, ui::TextAlign::Center, ui::Ellipsize::None };
    // A tile's name counts as shortened when any of its wrapped lines carries the ellipsis mark.
    note_label(index,
        std::ranges::any_of(
            lines, [](std::string const& line) { return line.find(ellipsis_mark) != std::string::npos; }),
        parts.label);
    double top = parts.label.top;
    for (auto const& line : lines) {
        painter.draw_text(line, { parts.label.left, top, parts.label.right, top + context.grid_line_height }, style);
        top += context.grid_line_height;
    }
}

}
