#pragma once

// The widget that shows a folder's entries as a list with a column header or
// as a grid of tiles. It owns no explorer state: it reads the owner's listing
// and selection model through references given at construction, so whatever
// replaces or reorders the listing (a sort, a re-read, a navigation) is what
// the next frame shows; it never keeps a view into storage the owner has let
// go of. Before layout the owner hands it the mode, the sort indicator, the
// scales, the thumbnail handle and the rename target, and takes what the view
// reports with take_messages(). The explorer places it in a
// ui::Scrollable; measure() gives the content height, and draw() publishes the
// visible folders as drop targets and the inline editor rectangle into cells
// the explorer shares with it.

#include "model/entry.h"
#include "services/thumbnails/thumbnail_service.h"
#include "ui/selection_model.h"
#include "ui/text_renderer.h"
#include "ui/widget.h"
#include "views/file_view_geometry.h"
#include "views/file_view_messages.h"
#include "views/scaled_thumbnails.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace files::views {

inline constexpr char file_view_id[] = "file_view";
// A press turns into a drag once the pointer is farther than this.
inline constexpr double drag_threshold = 6;

struct DropTarget {
    std::string path;
    ui::Rect rect; // content coordinates
    bool operator==(DropTarget const&) const = default;
};
using DropTargetList = std::vector<DropTarget>;
// Where the explorer places its inline name editor; empty when no entry is
// being renamed.
using EditorCell = std::optional<ui::Rect>;

// The hovered entry's name when its label was drawn shortened, as of the
// last draw: what a tooltip shows in full.
struct CutLabel {
    std::size_t index { 0 };
    std::string path;
    std::string name;
    ui::Rect rect; // the label, content coordinates
    bool operator==(CutLabel const&) const = default;
};

struct PendingPress {
    std::size_t index { 0 };
    std::string path;
    ui::Point position;
};

class FileView final : public ui::Widget {
public:
    // The listing and the selection stay owned by the caller and must outlive
    // the view; the listing may be replaced or reordered at any time.
    FileView(std::vector<model::Entry> const& entries, ui::SelectionModel const& selection);
    ~FileView() override;

    // Inputs, refreshed by the explorer before each layout.
    void set_view_mode(ViewMode mode);
    void set_sort(model::SortKey key, bool descending);
    void set_column_set(ColumnSet set);
    void set_scale(ItemScale scale);
    void set_thumbnails(std::shared_ptr<services::ThumbnailService> service);
    void set_rename_target(std::optional<std::size_t> index);
    void set_editor_cell(std::shared_ptr<EditorCell> cell);
    void set_drop_targets(std::shared_ptr<DropTargetList> targets);
    // The view's own pointer state, for an owner that rebuilds the view on
    // every layout and carries the state across (read it back with
    // hover_index() and pending_press() before dropping the old view).
    void set_hover(std::optional<std::size_t> index) { m_hover = index; }
    void set_pending_press(std::optional<PendingPress> press) { m_pending = std::move(press); }
    // The part of the content the scroll container shows. Without it the view
    // uses the clip it was last drawn with.
    void set_visible_clip(std::optional<ui::Rect> clip);
    // Empty room below the last row or tile, so that what floats over the
    // bottom of the view (the status pill) can be scrolled clear of it.
    void set_bottom_inset(double inset);

    ViewMode view_mode() const { return m_mode; }
    ItemScale scale() const { return m_scale; }
    std::size_t entry_count() const { return m_entries.size(); }
    std::optional<std::size_t> hover_index() const { return m_hover; }
    std::optional<PendingPress> const& pending_press() const { return m_pending; }
    std::optional<CutLabel> const& hovered_cut_label() const { return m_hover_cut; }
    GridMetrics grid() const { return m_grid; }
    double content_height() const;
    std::optional<ui::Rect> visible_clip() const;
    // The primary item's position for assistive technology: (index + 1, n).
    std::optional<std::pair<std::size_t, std::size_t>> primary_position() const;
    // The row (list) or tile (grid) of an entry in content coordinates.
    ui::Rect item_rect(std::size_t index) const;
    // Every entry's name with its row or tile, in list order.
    std::vector<std::pair<std::string, ui::Rect>> named_item_rects() const;

    std::vector<FileViewMessage> take_messages();

    // Notices a listing that changed size or storage since the last layout
    // and asks for a new one.
    void sync(ui::FrameContext const& frame) override;
    ui::Size measure(ui::Size available, ui::LayoutContext& context) override;
    void build_layout(ui::Rect bounds, ui::LayoutContext& context) override;
    void apply_layout(ui::Rect bounds) override;
    void draw(ui::Painter& painter) override;
    ui::EventResult handle_event(ui::Event const& event) override;
    // In list mode the column headers are published as buttons before the
    // rows; activating one sorts by it as a click does.
    ui::AccessNode accessibility() const override;
    bool perform_action(std::string const& node_id, std::string const& action) override;

private:
    struct DrawContext;
    HitContext hit_context() const;
    Hit hit(ui::Point point) const;
    void append_column_headers(ui::AccessNode& list) const;
    void relayout(ui::Rect bounds);
    // Forgets index-based state that no longer fits the listing.
    void take_listing_change();

    // Drawing, in file_view_draw.cpp and file_view_items.cpp.
    void draw_list(ui::Painter& painter, DrawContext const& context);
    void draw_list_header(ui::Painter& painter, DrawContext const& context);
    void draw_list_row(ui::Painter& painter, DrawContext const& context, std::size_t index);
    void draw_grid(ui::Painter& painter, DrawContext const& context);
    void draw_grid_tile(ui::Painter& painter, DrawContext const& context, std::size_t index);
    void draw_item_background(ui::Painter& painter, std::size_t index, ui::Rect rect);
    void draw_focus(ui::Painter& painter, DrawContext const& context);
    // Draws the entry's folder icon, thumbnail or file icon and answers the
    // rectangle its badge goes on. A grid tile passes `picture`, the box a
    // thumbnail is fitted into whole.
    ui::Rect draw_file_icon(
        ui::Painter& painter, model::Entry const& entry, ui::Rect icon, std::optional<ui::Rect> picture = {});
    void draw_category_tile(ui::Painter& painter, model::Entry const& entry, ui::Rect icon);
    std::optional<ui::Image> thumbnail_for(model::Entry const& entry, services::ThumbKey const& key);
    std::string const& fitted_name(ui::TextRenderer& text, std::string const& name, ui::Font const& font, double width);
    std::vector<std::string> const& wrapped_name(
        ui::TextRenderer& text, std::string const& name, ui::Font const& font, double width);
    void publish_editor_rect();
    // Remembers the hovered entry's label when it was drawn shortened.
    void note_label(std::size_t index, bool shortened, ui::Rect label);

    // Events, in file_view_events.cpp.
    ui::EventResult handle_move(ui::PointerMoved const& moved);
    ui::EventResult handle_press(ui::PointerPressed const& pressed);
    ui::EventResult handle_key(ui::KeyPressed const& key);

    std::vector<model::Entry> const& m_entries;
    ui::SelectionModel const& m_selection;
    // The listing's storage and size as last laid out.
    model::Entry const* m_laid_out_data { nullptr };
    std::size_t m_laid_out_size { 0 };
    ViewMode m_mode { ViewMode::List };
    model::SortKey m_sort_key { model::SortKey::Name };
    bool m_descending { false };
    ColumnSet m_column_set { ColumnSet::Folder };
    ItemScale m_scale;
    GridMetrics m_grid;
    std::shared_ptr<services::ThumbnailService> m_thumbnails;
    std::optional<std::size_t> m_rename;
    std::shared_ptr<EditorCell> m_editor_cell;
    std::shared_ptr<DropTargetList> m_drop_targets;
    std::optional<ui::Rect> m_clip;
    std::optional<ui::Rect> m_drawn_clip;
    double m_bottom_inset { 0 };
    bool m_laid_out { false };

    std::optional<std::size_t> m_hover;
    std::optional<CutLabel> m_hover_cut;
    ui::Point m_pointer;
    std::optional<PendingPress> m_pending;
    std::vector<FileViewMessage> m_messages;

    // Middle-ellipsized names by (name, font size, width); cleared when it
    // grows past a bound so a long session does not accumulate every name.
    std::unordered_map<std::string, std::string> m_fitted;
    // Grid labels broken into lines, by (name, font size, width), bounded alike.
    std::unordered_map<std::string, std::vector<std::string>> m_wrapped;
    ScaledThumbnails m_scaled_thumbnails;
};

}
