/*
 * Checks how icons are chosen and drawn. icon_for_path gives folders the folder icon and chooses a
 * file's icon from its extension, regardless of case. icon_for_mime maps MIME types, and the
 * name-based route goes through base::mime_for_name so the two routes give the same icon.
 * draw_icon is rendered with cairo into ARGB pixels, and each file glyph must have enough ink and
 * differ clearly from every other file glyph.
 */
#include "base/mime.h"
#include "ui/color.h"
#include "ui/geometry.h"
#include "ui/icons.h"

#include <cstring>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

using ui::Icon;
using ui::PathKind;

TEST(Icons, IconForPathFollowsTheExtension)
{
    struct Case {
        char const* path;
        PathKind kind;
        Icon icon;
    };
    // A folder gets Folder even when named like an archive. Extensions match regardless of case,
    // as JPG and XLSX show, and the compound ".tar.gz" counts as an archive. A name with no
    // extension, only a leading dot, a trailing dot or an unknown extension gets the plain File
    // icon.
    Case const cases[] = {
        { "/home/a/Photos", PathKind::Folder, Icon::Folder },
        { "/home/a/archive.zip", PathKind::Folder, Icon::Folder }, // a folder named like a file
        { "holiday.JPG", PathKind::File, Icon::FileImage },
        { "song.flac", PathKind::File, Icon::FileAudio },
        { "clip.mkv", PathKind::File, Icon::FileVideo },
        { "backup.tar.gz", PathKind::File, Icon::FileArchive },
        { "backup.tgz", PathKind::File, Icon::FileArchive },
        { "bundle.7z", PathKind::File, Icon::FileArchive },
        { "main.cpp", PathKind::File, Icon::FileCode },
        { "paper.pdf", PathKind::File, Icon::FilePdf },
        { "notes.txt", PathKind::File, Icon::FileText },
        { "Budget.ods", PathKind::File, Icon::FileSpreadsheet },
        { "figures.XLSX", PathKind::File, Icon::FileSpreadsheet },
        { "export.csv", PathKind::File, Icon::FileSpreadsheet },
        { "Letter.odt", PathKind::File, Icon::FileDocument },
        { "Letter.docx", PathKind::File, Icon::FileDocument },
        { "Talk.odp", PathKind::File, Icon::FilePresentation },
        { "Talk.pptx", PathKind::File, Icon::FilePresentation },
        { "novel.epub", PathKind::File, Icon::FileBook },
        { "debian-12.iso", PathKind::File, Icon::FileDiskImage },
        { "disk.qcow2", PathKind::File, Icon::FileDiskImage },
        { "Inter.ttf", PathKind::File, Icon::FileFont },
        { "Inter.woff2", PathKind::File, Icon::FileFont },
        { "app.deb", PathKind::File, Icon::FileArchive },
        { "script.py", PathKind::File, Icon::FileCode },
        { "voice.opus", PathKind::File, Icon::FileAudio },
        { "README", PathKind::File, Icon::File },
        { ".bashrc", PathKind::File, Icon::File },
        { "trailing.", PathKind::File, Icon::File },
        { "data.unknownext", PathKind::File, Icon::File },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ui::icon_for_path(c.path, c.kind), c.icon);
    }
}

// The icon comes from the MIME type the name's extension gives, so a type
// and its icon always agree; these extensions once had one without the other.
TEST(Icons, IconFollowsTheMimeTypeOfTheName)
{
    struct Case {
        char const* name;
        Icon icon;
    };
    Case const cases[] = {
        { "index.htm", Icon::FileCode },
        { "Talk.ppt", Icon::FilePresentation },
        { "Budget.xls", Icon::FileSpreadsheet },
        { "Main.kt", Icon::FileCode },
        { "song.weba", Icon::FileAudio },
        { "scan.djvu", Icon::FileBook },
        { "invite.ics", Icon::File },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each name is checked through both routes, the MIME type it yields and the path itself,
        // and both must give the same icon.
        auto const mime = base::mime_for_name(c.name);
        EXPECT_EQ(ui::icon_for_mime(mime), c.icon);
        EXPECT_EQ(ui::icon_for_path(c.name, PathKind::File), c.icon);
    }
    // An unlisted image subtype still yields FileImage, so the top-level "image/" type alone is
    // enough.
    EXPECT_EQ(ui::icon_for_mime("image/x-unlisted"), Icon::FileImage);
    EXPECT_EQ(ui::icon_for_mime("application/octet-stream"), Icon::File);
}

namespace {

// The icon stroked into a square of `side` pixels, as raw ARGB bytes.
std::vector<unsigned char> icon_pixels(Icon icon, int side)
{
    // The image surface holds 32-bit ARGB pixels in a square of side by side.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    ui::draw_icon(
        cr, icon, ui::Rect { 0, 0, static_cast<double>(side), static_cast<double>(side) }, ui::Color::rgb(0x000000));
    // The context is destroyed and the surface flushed before the data is read, so all drawing has
    // landed in memory.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto const* data = cairo_image_surface_get_data(surface);
    // Exactly stride times side bytes are copied, which includes any row padding. The copy must
    // happen before the surface is destroyed, because the data belongs to the surface.
    std::vector<unsigned char> pixels(data, data + cairo_image_surface_get_stride(surface) * side);
    cairo_surface_destroy(surface);
    return pixels;
}

}

// A type is only told apart at a glance if its glyph differs from every
// other file type's; a new kind drawn with an old shape would not be.
TEST(Icons, FileKindsHaveTheirOwnGlyphs)
{
    struct Kind {
        Icon icon;
        char const* name;
    };
    Kind const kinds[] = {
        { Icon::File, "file" },
        { Icon::FileText, "text" },
        { Icon::FileImage, "image" },
        { Icon::FileAudio, "audio" },
        { Icon::FileVideo, "video" },
        { Icon::FileArchive, "archive" },
        { Icon::FileCode, "code" },
        { Icon::FilePdf, "pdf" },
        { Icon::FileSpreadsheet, "spreadsheet" },
        { Icon::FileDocument, "document" },
        { Icon::FilePresentation, "presentation" },
        { Icon::FileBook, "book" },
        { Icon::FileDiskImage, "disk image" },
        { Icon::FileFont, "font" },
    };
    // At 48 pixels the stride is 192 bytes with no padding, giving 2,304 pixels per glyph.
    constexpr int side = 48;
    // Glyphs are drawn in the order of kinds, so drawn[a] belongs to kinds[a].
    std::vector<std::vector<unsigned char>> drawn;
    for (auto const& kind : kinds)
        drawn.push_back(icon_pixels(kind.icon, side));
    for (std::size_t a = 0; a < std::size(kinds); ++a) {
        SCOPED_TRACE(kinds[a].name);
        std::size_t inked = 0;
        // Every fourth byte is read, starting at index 3, and a value above 128 counts as inked.
        // Each glyph needs more than 100 inked pixels.
        for (std::size_t i = 3; i < drawn[a].size(); i += 4)
            inked += drawn[a][i] > 128 ? 1 : 0;
        EXPECT_GT(inked, 100u);
        // Starting b at a + 1 compares each pair of kinds once, which gives 91 pairs for the 14
        // kinds.
        for (std::size_t b = a + 1; b < std::size(kinds); ++b) {
            // Glyphs differ in a good many pixels, not by antialiasing noise.
            std::size_t different = 0;
            for (std::size_t i = 3; i < drawn[a].size(); i += 4)
                different += (drawn[a][i] > 128) != (drawn[b][i] > 128) ? 1 : 0;
            // The failure message names the other kind of the pair, so the trace identifies both
            // glyphs involved.
            EXPECT_GT(different, 40u) << "same as " << kinds[b].name;
        }
    }
}
