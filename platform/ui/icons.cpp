/*
 * Draws a set of line icons with cairo and picks an icon for a file from its name or MIME type.
 * Each shape is a function that traces paths on a 24-unit square through a Pen, which strokes,
 * fills or tints them in one colour. draw_icon centres that square in the caller's rectangle and
 * scales it. It sets round caps, round joins and the line width, then runs the shape chosen by
 * shape_for between cairo_save and cairo_restore. icon_for_mime tries exact MIME types before
 * top-level prefixes, and icon_for_path sends folders straight to the folder icon.
 */
#include "ui/icons.h"

#include "base/mime.h"
#include "ui/color.h"
#include "ui/geometry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>

#include <cairo.h>

namespace ui {

namespace {

    constexpr double pi = std::numbers::pi;
    // Every shape coordinate lies in 0..24; draw_icon divides the target side by this to get its
    // scale.
    constexpr double grid = 24;
    // Given in grid units, so the line thickens as the icon grows; draw_icon raises it at small
    // sizes.
    constexpr double stroke_width = 1.75;

    // Paths on the 24-unit grid. Every shape is stroked with round caps and
    // joins; `soft_fill` adds a faint tint inside closed outlines.
    class Pen {
    public:
        // Keeps the context without owning it. Line width, caps and joins come from the caller's
        // state, which draw_icon sets before any shape runs.
        Pen(cairo_t* cr, Color color)
            : m_cr(cr)
            , m_color(color)
        {
        }

        // The builders only add to cairo's current path and return the pen so calls chain. Nothing
        // appears until stroke, soft_fill or fill.
        Pen& move(double x, double y)
        {
            cairo_move_to(m_cr, x, y);
            return *this;
        }
        Pen& to(double x, double y)
        {
            cairo_line_to(m_cr, x, y);
            return *this;
        }
        Pen& close()
        {
            cairo_close_path(m_cr);
            return *this;
        }
        Pen& arc(double cx, double cy, double r, double from, double to_angle)
        {
            // Angles are radians from +x towards +y, and +y points down on screen, so growing
            // angles turn clockwise. If a current point exists, cairo first draws a straight line
            // from it to the arc's start.
            cairo_arc(m_cr, cx, cy, r, from, to_angle);
            return *this;
        }
        Pen& curve(double x1, double y1, double x2, double y2, double x3, double y3)
        {
            cairo_curve_to(m_cr, x1, y1, x2, y2, x3, y3);
            return *this;
        }
        // A corner from the current point through (cx, cy) towards (x, y).
        Pen& corner(double cx, double cy, double x, double y)
        {
            // Each control point lies 0.5523 of the way from an endpoint towards (cx, cy). For
            // example, from (7, 2.5) through (5, 2.5) to (5, 4.5), the control points are (5.8954,
            // 2.5) and (5, 3.3954). With no current point, cairo reports (0, 0), so a corner must
            // follow another drawing call.
            double x0, y0;
            cairo_get_current_point(m_cr, &x0, &y0);
            double k = 0.5523;
            return curve(x0 + (cx - x0) * k, y0 + (cy - y0) * k, x + (cx - x) * k, y + (cy - y) * k, x, y);
        }
        Pen& rounded(double left, double top, double right, double bottom, double r)
        {
            // The new sub-path keeps the outline from joining the previous point. The four arcs
            // run clockwise from the top-right corner, and cairo links each to the last with a
            // straight edge. With rounded(5, 2.5, 19, 21.5, 2), the arc centres are (17, 4.5),
            // (17, 19.5), (7, 19.5) and (7, 4.5).
            cairo_new_sub_path(m_cr);
            cairo_arc(m_cr, right - r, top + r, r, -pi / 2, 0);
            cairo_arc(m_cr, right - r, bottom - r, r, 0, pi / 2);
            cairo_arc(m_cr, left + r, bottom - r, r, pi / 2, pi);
            cairo_arc(m_cr, left + r, top + r, r, pi, 3 * pi / 2);
            cairo_close_path(m_cr);
            return *this;
        }
        Pen& circle(double cx, double cy, double r)
        {
            // A new sub-path stops cairo from drawing a line from the previous point to the
            // circle's rim.
            cairo_new_sub_path(m_cr);
            cairo_arc(m_cr, cx, cy, r, 0, 2 * pi);
            return *this;
        }
        void stroke()
        {
            set(1);
            // cairo_stroke clears the path, so the next piece of a shape starts empty.
            cairo_stroke(m_cr);
        }
        void soft_fill()
        {
            set(0.14);
            // The preserved path is what lets the same outline be stroked at full strength. With
            // an opaque colour, the inside is tinted at alpha 0.14.
            cairo_fill_preserve(m_cr);
            stroke();
        }
        void fill()
        {
            set(1);
            cairo_fill(m_cr);
        }
        // Filled without an outline, so the line width plays no part; a dot of radius 1.1 spans
        // 2.2 units.
        void dot(double cx, double cy, double r = 1.1) { circle(cx, cy, r).fill(); }
        void segment(double x1, double y1, double x2, double y2) { move(x1, y1).to(x2, y2).stroke(); }
        // An open chevron at (x, y) pointing along `angle`.
        void arrow_head(double x, double y, double angle, double size = 3.2)
        {
            // The two arms leave the tip at 0.8 radians on either side of the reversed direction.
            // For angle 0, pointing right, they end at about (x − 2.23, y + 2.30) and (x − 2.23, y
            // − 2.30).
            double back = angle + pi;
            move(x + size * std::cos(back - 0.8), y + size * std::sin(back - 0.8))
                .to(x, y)
                .to(x + size * std::cos(back + 0.8), y + size * std::sin(back + 0.8))
                .stroke();
        }

    private:
        // Scales only the alpha, so a soft fill keeps the hue and any transparency the caller
        // gives scales both fill and stroke.
        void set(double alpha) { cairo_set_source_rgba(m_cr, m_color.r, m_color.g, m_color.b, m_color.a * alpha); }

        cairo_t* m_cr;
        Color m_color;
    };

    void page(Pen& p, bool soft = true)
    {
        // The outline runs from the fold at (14, 2.5) round three rounded corners to (19, 7.5).
        // close adds the diagonal back to the start, which clips the top-right corner. Every
        // caller in this file keeps soft at its default.
        p.move(14, 2.5).to(7, 2.5).corner(5, 2.5, 5, 4.5).to(5, 19.5).corner(5, 21.5, 7, 21.5).to(17, 21.5);
        p.corner(19, 21.5, 19, 19.5).to(19, 7.5).close();
        if (soft)
            p.soft_fill();
        else
            p.stroke();
        // Drawn after the outline, so the fold lines sit on top of the tint.
        p.move(14, 2.5).to(14, 7.5).to(19, 7.5).stroke();
    }

    void cloud(Pen& p)
    {
        // The left bump is centred at (7, 14.5) with radius 4 and starts exactly at the moved-to
        // point (7, 18.5). cairo adds straight joins between the bumps. close draws the flat
        // bottom from the right bump's end at (17.5, 18.5) back to (7, 18.5).
        p.move(7, 18.5).arc(7, 14.5, 4, pi / 2, 3 * pi / 2).arc(12.5, 10.5, 5, 1.12 * pi, 1.95 * pi);
        p.arc(17.5, 14.5, 4, -0.38 * pi, pi / 2).close().stroke();
    }

    void shape_folder(Pen& p)
    {
        // The tab rises from (9, 4.5) to (11, 6.5) before the body's top edge. The segment at y
        // 9.5 is stroked separately, on top of the tinted body.
        p.move(2.5, 6.5).corner(2.5, 4.5, 4.5, 4.5).to(9, 4.5).to(11, 6.5).to(19.5, 6.5).corner(21.5, 6.5, 21.5, 8.5);
        p.to(21.5, 17.5).corner(21.5, 19.5, 19.5, 19.5).to(4.5, 19.5).corner(2.5, 19.5, 2.5, 17.5).close().soft_fill();
        p.segment(2.5, 9.5, 21.5, 9.5);
    }

    void shape_star(Pen& p)
    {
        // The points alternate between radius 9.5 and 4.2 in steps of π/5, starting straight up.
        // For example, i 0 gives (12, 3.3), the top tip. The centre sits at y 12.8 so the star
        // looks centred in the square.
        for (int i = 0; i < 10; ++i) {
            double r = i % 2 == 0 ? 9.5 : 4.2;
            double angle = -pi / 2 + i * pi / 5;
            double x = 12 + r * std::cos(angle);
            double y = 12.8 + r * std::sin(angle);
            if (i == 0)
                p.move(x, y);
            else
                p.to(x, y);
        }
        p.close().stroke();
    }

    void shape_file_text(Pen& p)
    {
        page(p);
        // The lines stay inside the page, between x 8.5 and 15.5; the last one stops at 12.5.
        p.segment(8.5, 12.5, 15.5, 12.5);
        p.segment(8.5, 15.5, 15.5, 15.5);
        p.segment(8.5, 18.5, 12.5, 18.5);
    }

    void shape_file_image(Pen& p)
    {
        page(p);
        p.circle(9.5, 11.5, 1.4).stroke();
        // The sun sits top left, and one polyline traces two peaks along the bottom.
        p.move(8, 18.5).to(11.5, 14.5).to(13.5, 16.5).to(14.8, 15.2).to(16, 16.5).stroke();
    }

    void shape_file_audio(Pen& p)
    {
        page(p);
        // The head, centred at (12.2, 17) with radius 1.8, just reaches the stem at x 14.
        p.move(14, 17).to(14, 10.5).to(16.5, 11.5).stroke();
        p.circle(12.2, 17, 1.8).stroke();
    }

    void shape_file_video(Pen& p)
    {
        page(p);
        // The closed triangle points right, from x 10 to 15.5.
        p.move(10, 11.5).to(15.5, 15).to(10, 18.5).close().stroke();
    }

    void shape_file_archive(Pen& p)
    {
        page(p);
        // Short dashes alternate between x 10.5–12 and x 12–13.5 going down from y 5, above a
        // small rounded box.
        p.segment(10.5, 5, 12, 5);
        p.segment(12, 7.5, 13.5, 7.5);
        p.segment(10.5, 10, 12, 10);
        p.rounded(10.25, 12.5, 13.75, 17.5, 1).stroke();
        // This segment has zero length. With round caps, cairo still draws it as a round dot one
        // line width across.
        p.segment(12, 15.5, 12, 15.5);
    }

    void shape_file_code(Pen& p)
    {
        page(p);
        p.move(10, 12).to(7.8, 15).to(10, 18).stroke();
        p.move(14, 12).to(16.2, 15).to(14, 18).stroke();
    }

    void shape_file_pdf(Pen& p)
    {
        page(p);
        // Solid block with full alpha and no outline.
        p.rounded(7.5, 12, 16.5, 18.5, 1.5).fill();
    }

    void shape_file_spreadsheet(Pen& p)
    {
        page(p);
        // The divider at y 14.75 lies midway between the box's top (11) and bottom (18.5); the
        // column line sits at x 11.
        p.rounded(7.5, 11, 16.5, 18.5, 1).stroke();
        p.segment(7.5, 14.75, 16.5, 14.75);
        p.segment(11, 11, 11, 18.5);
    }

    void shape_file_document(Pen& p)
    {
        page(p);
        // A solid heading bar above two text lines, the second one shorter.
        p.rounded(7.75, 10, 16.25, 13.25, 1).fill();
        p.segment(8.5, 16, 15.5, 16);
        p.segment(8.5, 18.75, 13, 18.75);
    }

    void shape_file_presentation(Pen& p)
    {
        // Uses a board instead of the page: three bars rise from y 12.5, and a stand and foot hang
        // below the board's edge at y 16.
        p.rounded(3, 4, 21, 16, 2).soft_fill();
        p.segment(8, 12.5, 8, 10.5);
        p.segment(12, 12.5, 12, 7.5);
        p.segment(16, 12.5, 16, 9);
        p.segment(12, 16, 12, 20.5);
        p.segment(8.5, 20.5, 15.5, 20.5);
    }

    void shape_file_book(Pen& p)
    {
        // Two curved pages meet at the spine, x 12. The closed outline is tinted, then the spine
        // is stroked over it.
        p.move(12, 6.5).curve(10, 4.8, 6.5, 4.3, 3, 4.8).to(3, 18.3).curve(6.5, 17.8, 10, 18.3, 12, 20);
        p.curve(14, 18.3, 17.5, 17.8, 21, 18.3).to(21, 4.8).curve(17.5, 4.3, 14, 4.8, 12, 6.5).close().soft_fill();
        p.segment(12, 6.5, 12, 20);
    }

    void shape_file_disk_image(Pen& p)
    {
        // The arc runs from 1.05π to 1.45π, so it sits in the upper-left quarter, between the hole
        // and the rim.
        p.circle(12, 12, 9).soft_fill();
        p.circle(12, 12, 2.25).stroke();
        p.arc(12, 12, 5.75, 1.05 * pi, 1.45 * pi).stroke();
    }

    void shape_file_font(Pen& p)
    {
        page(p);
        // The letter's legs span x 8.5 to 15.5, with a crossbar at y 15.5.
        p.move(8.5, 18.5).to(12, 10.5).to(15.5, 18.5).stroke();
        p.segment(9.8, 15.5, 14.2, 15.5);
    }

    void shape_home(Pen& p)
    {
        // The roof, walls and door are stroked as separate open paths, so nothing closes the
        // floor.
        p.move(3.5, 11).to(12, 3.5).to(20.5, 11).stroke();
        p.move(5.5, 9.5).to(5.5, 18.5).corner(5.5, 20.5, 7.5, 20.5).to(16.5, 20.5).corner(18.5, 20.5, 18.5, 18.5);
        p.to(18.5, 9.5).stroke();
        p.move(10, 20.5).to(10, 15).to(14, 15).to(14, 20.5).stroke();
    }

    void shape_documents(Pen& p)
    {
        // A tinted sheet with three text lines, the last one shorter.
        p.rounded(5, 2.5, 19, 21.5, 2).soft_fill();
        p.segment(8.5, 7.5, 15.5, 7.5);
        p.segment(8.5, 11.5, 15.5, 11.5);
        p.segment(8.5, 15.5, 12.5, 15.5);
    }

    void shape_downloads(Pen& p)
    {
        // A shaft and head pointing down into an open tray with rounded bottom corners.
        p.segment(12, 3.5, 12, 14.5);
        p.move(7.5, 10).to(12, 14.5).to(16.5, 10).stroke();
        p.move(4, 15.5)
            .to(4, 18.5)
            .corner(4, 20.5, 6, 20.5)
            .to(18, 20.5)
            .corner(20, 20.5, 20, 18.5)
            .to(20, 15.5)
            .stroke();
    }

    void shape_pictures(Pen& p)
    {
        // A tinted frame, a sun, and a ridge line across the lower part.
        p.rounded(3, 4.5, 21, 19.5, 2.5).soft_fill();
        p.circle(8.5, 9.5, 1.6).stroke();
        p.move(3.5, 17.5).to(9, 12.5).to(13, 16).to(16, 13.5).to(20.5, 17.5).stroke();
    }

    void shape_music(Pen& p)
    {
        // Two stems joined by a top beam and a second beam at y 9–7; each head of radius 2.25
        // reaches its stem, for example 6.75 + 2.25 = 9.
        p.move(9, 17.5).to(9, 5.5).to(19.5, 3.5).to(19.5, 15.5).stroke();
        p.segment(9, 9, 19.5, 7);
        p.circle(6.75, 17.5, 2.25).stroke();
        p.circle(17.25, 15.5, 2.25).stroke();
    }

    void shape_videos(Pen& p)
    {
        // A tinted body and a trapezoid on its right edge, widening from x 15.5 to 21.
        p.rounded(3, 6.5, 15.5, 17.5, 2).soft_fill();
        p.move(15.5, 10.5).to(21, 7.5).to(21, 16.5).to(15.5, 13.5).stroke();
    }

    void shape_desktop(Pen& p)
    {
        // Same screen as the presentation icon, without the bars.
        p.rounded(3, 4, 21, 16, 2).soft_fill();
        p.segment(12, 16, 12, 20.5);
        p.segment(8, 20.5, 16, 20.5);
    }

    void shape_trash(Pen& p)
    {
        // The lid line, then the handle, a body tapering from 6–18 at the top to 7–17 at the
        // bottom, and two ribs.
        p.segment(4, 6.5, 20, 6.5);
        p.move(9.5, 6.5)
            .to(9.5, 5)
            .corner(9.5, 3.5, 11, 3.5)
            .to(13, 3.5)
            .corner(14.5, 3.5, 14.5, 5)
            .to(14.5, 6.5)
            .stroke();
        p.move(6, 6.5)
            .to(7, 19)
            .corner(7.2, 20.5, 8.7, 20.5)
            .to(15.3, 20.5)
            .corner(16.8, 20.5, 17, 19)
            .to(18, 6.5)
            .stroke();
        p.segment(10, 10.5, 10, 16.5);
        p.segment(14, 10.5, 14, 16.5);
    }

    void shape_root(Pen& p)
    {
        // A tinted box along the bottom, sloped sides up to a top at y 5.5, a slot line and a
        // light dot.
        p.rounded(3, 13, 21, 20, 2).soft_fill();
        p.move(3.5, 13.5)
            .to(6.2, 6.6)
            .corner(6.6, 5.5, 7.8, 5.5)
            .to(16.2, 5.5)
            .corner(17.4, 5.5, 17.8, 6.6)
            .to(20.5, 13.5)
            .stroke();
        p.segment(7, 16.5, 11.5, 16.5);
        p.dot(17, 16.5);
    }

    void shape_workspace(Pen& p)
    {
        // Only the top rhombus is tinted; the two chevrons below repeat its lower edge 4 and 8
        // units further down.
        p.move(12, 3.5).to(21, 8).to(12, 12.5).to(3, 8).close().soft_fill();
        p.move(3, 12).to(12, 16.5).to(21, 12).stroke();
        p.move(3, 16).to(12, 20.5).to(21, 16).stroke();
    }

    void shape_remote(Pen& p)
    {
        // Two stacked outlined boxes, each with a dot and a line.
        p.rounded(3.5, 4, 20.5, 11, 2).stroke();
        p.rounded(3.5, 13, 20.5, 20, 2).stroke();
        p.dot(7.5, 7.5);
        p.dot(7.5, 16.5);
        p.segment(11.5, 7.5, 16.5, 7.5);
        p.segment(11.5, 16.5, 16.5, 16.5);
    }

    void shape_arrow_left(Pen& p)
    {
        // The shaft, then a head whose arms meet it at (5, 12); the other arrows mirror this
        // layout.
        p.segment(19, 12, 5, 12);
        p.move(11, 6).to(5, 12).to(11, 18).stroke();
    }

    void shape_arrow_right(Pen& p)
    {
        p.segment(5, 12, 19, 12);
        p.move(13, 6).to(19, 12).to(13, 18).stroke();
    }

    void shape_arrow_up(Pen& p)
    {
        p.segment(12, 19, 12, 5);
        p.move(6, 11).to(12, 5).to(18, 11).stroke();
    }

    // An open chevron 6 units deep around the centre.
    void shape_chevron_right(Pen& p) { p.move(9.5, 6).to(15.5, 12).to(9.5, 18).stroke(); }

    void shape_chevron_down(Pen& p) { p.move(6, 9.5).to(12, 15.5).to(18, 9.5).stroke(); }

    void shape_list(Pen& p)
    {
        // Three rows, each a dot at x 4.5 and a line from 8.5 to 20.
        for (double y : { 6.5, 12.0, 17.5 }) {
            p.dot(4.5, y);
            p.segment(8.5, y, 20, y);
        }
    }

    void shape_grid(Pen& p)
    {
        // Four 7-unit squares with a 3-unit gap between them.
        p.rounded(3.5, 3.5, 10.5, 10.5, 1.5).stroke();
        p.rounded(13.5, 3.5, 20.5, 10.5, 1.5).stroke();
        p.rounded(3.5, 13.5, 10.5, 20.5, 1.5).stroke();
        p.rounded(13.5, 13.5, 20.5, 20.5, 1.5).stroke();
    }

    void shape_sort(Pen& p)
    {
        // An up arrow on the left and a down arrow on the right, each with a shaft spanning y 4.5
        // to 19.5.
        p.segment(8, 4.5, 8, 19.5);
        p.move(4.5, 8).to(8, 4.5).to(11.5, 8).stroke();
        p.segment(16, 19.5, 16, 4.5);
        p.move(12.5, 16).to(16, 19.5).to(19.5, 16).stroke();
    }

    void shape_more(Pen& p)
    {
        // Radius 1.6 makes these dots larger than the default.
        p.dot(5, 12, 1.6);
        p.dot(12, 12, 1.6);
        p.dot(19, 12, 1.6);
    }

    void shape_close(Pen& p)
    {
        p.segment(6, 6, 18, 18);
        p.segment(18, 6, 6, 18);
    }

    void shape_search(Pen& p)
    {
        // The handle starts at (15.5, 15.5), about 7.07 units from the lens centre, just past the
        // 6.5 radius, so it does not touch the ring.
        p.circle(10.5, 10.5, 6.5).stroke();
        p.segment(15.5, 15.5, 20.5, 20.5);
    }

    void shape_check(Pen& p) { p.move(4.5, 12.5).to(9.5, 17.5).to(19.5, 6.5).stroke(); }

    void shape_plus(Pen& p)
    {
        p.segment(12, 5, 12, 19);
        p.segment(5, 12, 19, 12);
    }

    void shape_sync(Pen& p)
    {
        double r = 7.5;
        // The upper arc runs from 1.1π to 1.9π. Its arrowhead sits at the end, about (19.13,
        // 9.68), pointing along 1.9π + π/2, the direction of growing angle. The lower arc repeats
        // this half a turn on.
        p.arc(12, 12, r, 1.1 * pi, 1.9 * pi).stroke();
        p.arrow_head(12 + r * std::cos(1.9 * pi), 12 + r * std::sin(1.9 * pi), 1.9 * pi + pi / 2);
        p.arc(12, 12, r, 0.1 * pi, 0.9 * pi).stroke();
        p.arrow_head(12 + r * std::cos(0.9 * pi), 12 + r * std::sin(0.9 * pi), 0.9 * pi + pi / 2);
    }

    void shape_cloud(Pen& p) { cloud(p); }

    void shape_cloud_off(Pen& p)
    {
        cloud(p);
        // A slash from corner to corner over the cloud.
        p.segment(3.5, 3.5, 20.5, 20.5);
    }

    void shape_pin(Pen& p)
    {
        p.segment(9, 3.5, 15, 3.5);
        // One open path traces the stem sides and the shoulders; the needle hangs from y 14.5 down
        // to 20.5.
        p.move(10, 3.5)
            .to(10, 9)
            .to(6.5, 12.5)
            .to(6.5, 14.5)
            .to(17.5, 14.5)
            .to(17.5, 12.5)
            .to(14, 9)
            .to(14, 3.5)
            .stroke();
        p.segment(12, 14.5, 12, 20.5);
    }

    void shape_share(Pen& p)
    {
        // Three nodes of radius 2.5. The connectors start just outside the rims; (8.7, 10.7) is
        // about 2.56 from (6.5, 12).
        p.circle(17.5, 5.5, 2.5).stroke();
        p.circle(6.5, 12, 2.5).stroke();
        p.circle(17.5, 18.5, 2.5).stroke();
        p.segment(8.7, 10.7, 15.3, 6.8);
        p.segment(8.7, 13.3, 15.3, 17.2);
    }

    void shape_conflict(Pen& p)
    {
        // Two arrows pointing opposite ways, one above the other.
        p.segment(4, 8, 17, 8);
        p.move(13, 4).to(17, 8).to(13, 12).stroke();
        p.segment(20, 16, 7, 16);
        p.move(11, 12).to(7, 16).to(11, 20).stroke();
    }

    void shape_warning(Pen& p)
    {
        // A closed triangle, then an upright bar and a dot below it.
        p.move(12, 3.5).to(21.5, 20).to(2.5, 20).close().stroke();
        p.segment(12, 9.5, 12, 14);
        p.dot(12, 17);
    }

    void shape_error(Pen& p)
    {
        p.circle(12, 12, 9).stroke();
        p.segment(12, 7.5, 12, 12.5);
        p.dot(12, 16);
    }

    void shape_history(Pen& p)
    {
        // The arc sweeps 1.75π clockwise from the left point (3.5, 12), leaving a 45° gap. The
        // arrowhead at that left end is tipped down and slightly left.
        p.arc(12, 12, 8.5, pi, 2.75 * pi).stroke();
        p.arrow_head(3.5, 12.4, pi / 2 + 0.15);
        // The clock hands, drawn from (12, 7.5) to the centre and out to (15, 14).
        p.move(12, 7.5).to(12, 12).to(15, 14).stroke();
    }

    void shape_extract(Pen& p)
    {
        // An open tray with rounded bottom corners and an arrow rising out of it.
        p.move(4, 10.5)
            .to(4, 18.5)
            .corner(4, 20.5, 6, 20.5)
            .to(18, 20.5)
            .corner(20, 20.5, 20, 18.5)
            .to(20, 10.5)
            .stroke();
        p.segment(12, 16, 12, 3.5);
        p.move(8, 7.5).to(12, 3.5).to(16, 7.5).stroke();
    }

    void shape_terminal(Pen& p)
    {
        // A rounded screen, a prompt chevron and a cursor line.
        p.rounded(2.5, 4, 21.5, 20, 2.5).stroke();
        p.move(6.5, 9).to(10, 12).to(6.5, 15).stroke();
        p.segment(12, 15.5, 17, 15.5);
    }

    void shape_file(Pen& p) { page(p); }

    using Shape = void (*)(Pen&);
    Shape shape_for(Icon icon)
    {
        // One case per Icon. A value outside these cases leaves the switch and gets the plain
        // page.
        switch (icon) {
        case Icon::Folder:
            return shape_folder;
        case Icon::File:
            return shape_file;
        case Icon::FileText:
            return shape_file_text;
        case Icon::FileImage:
            return shape_file_image;
        case Icon::FileAudio:
            return shape_file_audio;
        case Icon::FileVideo:
            return shape_file_video;
        case Icon::FileArchive:
            return shape_file_archive;
        case Icon::FileCode:
            return shape_file_code;
        case Icon::FilePdf:
            return shape_file_pdf;
        case Icon::FileSpreadsheet:
            return shape_file_spreadsheet;
        case Icon::FileDocument:
            return shape_file_document;
        case Icon::FilePresentation:
            return shape_file_presentation;
        case Icon::FileBook:
            return shape_file_book;
        case Icon::FileDiskImage:
            return shape_file_disk_image;
        case Icon::FileFont:
            return shape_file_font;
        case Icon::Home:
            return shape_home;
        case Icon::Documents:
            return shape_documents;
        case Icon::Downloads:
            return shape_downloads;
        case Icon::Pictures:
            return shape_pictures;
        case Icon::Music:
            return shape_music;
        case Icon::Videos:
            return shape_videos;
        case Icon::Desktop:
            return shape_desktop;
        case Icon::Trash:
            return shape_trash;
        case Icon::Root:
            return shape_root;
        case Icon::Workspace:
            return shape_workspace;
        case Icon::Remote:
            return shape_remote;
        case Icon::Star:
            return shape_star;
        case Icon::ArrowLeft:
            return shape_arrow_left;
        case Icon::ArrowRight:
            return shape_arrow_right;
        case Icon::ArrowUp:
            return shape_arrow_up;
        case Icon::ChevronRight:
            return shape_chevron_right;
        case Icon::ChevronDown:
            return shape_chevron_down;
        case Icon::List:
            return shape_list;
        case Icon::Grid:
            return shape_grid;
        case Icon::Sort:
            return shape_sort;
        case Icon::More:
            return shape_more;
        case Icon::Close:
            return shape_close;
        case Icon::Search:
            return shape_search;
        case Icon::Check:
            return shape_check;
        case Icon::Plus:
            return shape_plus;
        case Icon::Sync:
            return shape_sync;
        case Icon::Cloud:
            return shape_cloud;
        case Icon::CloudOff:
            return shape_cloud_off;
        case Icon::Pin:
            return shape_pin;
        case Icon::Share:
            return shape_share;
        case Icon::Conflict:
            return shape_conflict;
        case Icon::Warning:
            return shape_warning;
        case Icon::Error:
            return shape_error;
        case Icon::History:
            return shape_history;
        case Icon::Extract:
            return shape_extract;
        case Icon::Terminal:
            return shape_terminal;
        }
        return shape_file;
    }

    struct MimeIcon {
        // An exact type in mime_icons, but a prefix in top_level_icons.
        std::string_view mime;
        Icon icon;
    };

    // Types whose icon their top-level type does not tell.
    constexpr std::array mime_icons {
        MimeIcon { "application/pdf", Icon::FilePdf },
        MimeIcon { "image/vnd.djvu", Icon::FileBook },
        // Text
        MimeIcon { "text/plain", Icon::FileText },
        MimeIcon { "text/markdown", Icon::FileText },
        MimeIcon { "text/x-rst", Icon::FileText },
        MimeIcon { "text/x-log", Icon::FileText },
        // Archives and packages
        MimeIcon { "application/zip", Icon::FileArchive },
        MimeIcon { "application/x-tar", Icon::FileArchive },
        MimeIcon { "application/gzip", Icon::FileArchive },
        MimeIcon { "application/x-7z-compressed", Icon::FileArchive },
        MimeIcon { "application/x-bzip2", Icon::FileArchive },
        MimeIcon { "application/x-xz", Icon::FileArchive },
        MimeIcon { "application/zstd", Icon::FileArchive },
        MimeIcon { "application/vnd.rar", Icon::FileArchive },
        MimeIcon { "application/x-lzip", Icon::FileArchive },
        MimeIcon { "application/x-lzma", Icon::FileArchive },
        MimeIcon { "application/x-xz-compressed-tar", Icon::FileArchive },
        MimeIcon { "application/x-bzip2-compressed-tar", Icon::FileArchive },
        MimeIcon { "application/vnd.ms-cab-compressed", Icon::FileArchive },
        MimeIcon { "application/vnd.debian.binary-package", Icon::FileArchive },
        MimeIcon { "application/x-rpm", Icon::FileArchive },
        // Source code, markup and data files
        MimeIcon { "text/x-c", Icon::FileCode },
        MimeIcon { "text/x-c++src", Icon::FileCode },
        MimeIcon { "text/x-c++hdr", Icon::FileCode },
        MimeIcon { "text/x-rust", Icon::FileCode },
        MimeIcon { "text/x-go", Icon::FileCode },
        MimeIcon { "text/x-python", Icon::FileCode },
        MimeIcon { "text/javascript", Icon::FileCode },
        MimeIcon { "text/x-typescript", Icon::FileCode },
        MimeIcon { "text/jsx", Icon::FileCode },
        MimeIcon { "text/x-java", Icon::FileCode },
        MimeIcon { "text/x-kotlin", Icon::FileCode },
        MimeIcon { "text/x-swift", Icon::FileCode },
        MimeIcon { "application/x-ruby", Icon::FileCode },
        MimeIcon { "application/x-sh", Icon::FileCode },
        MimeIcon { "application/x-php", Icon::FileCode },
        MimeIcon { "application/x-perl", Icon::FileCode },
        MimeIcon { "text/x-lua", Icon::FileCode },
        MimeIcon { "text/x-csharp", Icon::FileCode },
        MimeIcon { "text/x-scala", Icon::FileCode },
        MimeIcon { "application/sql", Icon::FileCode },
        MimeIcon { "application/json", Icon::FileCode },
        MimeIcon { "application/xml", Icon::FileCode },
        MimeIcon { "text/html", Icon::FileCode },
        MimeIcon { "text/css", Icon::FileCode },
        MimeIcon { "text/x-scss", Icon::FileCode },
        MimeIcon { "application/yaml", Icon::FileCode },
        MimeIcon { "application/toml", Icon::FileCode },
        MimeIcon { "text/x-cmake", Icon::FileCode },
        MimeIcon { "text/x-makefile", Icon::FileCode },
        // Office documents
        MimeIcon { "application/vnd.oasis.opendocument.text", Icon::FileDocument },
        MimeIcon { "application/vnd.oasis.opendocument.text-template", Icon::FileDocument },
        MimeIcon { "application/msword", Icon::FileDocument },
        MimeIcon { "application/msword-template", Icon::FileDocument },
        MimeIcon { "application/vnd.openxmlformats-officedocument.wordprocessingml.document", Icon::FileDocument },
        MimeIcon { "application/vnd.openxmlformats-officedocument.wordprocessingml.template", Icon::FileDocument },
        MimeIcon { "application/rtf", Icon::FileDocument },
        MimeIcon { "application/vnd.apple.pages", Icon::FileDocument },
        MimeIcon { "application/x-abiword", Icon::FileDocument },
        MimeIcon { "application/vnd.oasis.opendocument.spreadsheet", Icon::FileSpreadsheet },
        MimeIcon { "application/vnd.oasis.opendocument.spreadsheet-template", Icon::FileSpreadsheet },
        MimeIcon { "application/vnd.ms-excel", Icon::FileSpreadsheet },
        MimeIcon { "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", Icon::FileSpreadsheet },
        MimeIcon { "application/vnd.ms-excel.sheet.macroEnabled.12", Icon::FileSpreadsheet },
        MimeIcon { "text/csv", Icon::FileSpreadsheet },
        MimeIcon { "text/tab-separated-values", Icon::FileSpreadsheet },
        MimeIcon { "application/vnd.apple.numbers", Icon::FileSpreadsheet },
        MimeIcon { "application/vnd.oasis.opendocument.presentation", Icon::FilePresentation },
        MimeIcon { "application/vnd.oasis.opendocument.presentation-template", Icon::FilePresentation },
        MimeIcon { "application/vnd.ms-powerpoint", Icon::FilePresentation },
        MimeIcon {
            "application/vnd.openxmlformats-officedocument.presentationml.presentation", Icon::FilePresentation },
        MimeIcon { "application/vnd.openxmlformats-officedocument.presentationml.slideshow", Icon::FilePresentation },
        MimeIcon { "application/vnd.apple.keynote", Icon::FilePresentation },
        // Books
        MimeIcon { "application/epub+zip", Icon::FileBook },
        MimeIcon { "application/x-mobipocket-ebook", Icon::FileBook },
        MimeIcon { "application/vnd.amazon.ebook", Icon::FileBook },
        MimeIcon { "application/vnd.amazon.mobi8-ebook", Icon::FileBook },
        MimeIcon { "application/x-fictionbook+xml", Icon::FileBook },
        MimeIcon { "application/vnd.comicbook+zip", Icon::FileBook },
        MimeIcon { "application/vnd.comicbook-rar", Icon::FileBook },
        // Disk images
        MimeIcon { "application/x-cd-image", Icon::FileDiskImage },
        MimeIcon { "application/x-raw-disk-image", Icon::FileDiskImage },
        MimeIcon { "application/x-apple-diskimage", Icon::FileDiskImage },
        MimeIcon { "application/x-qemu-disk", Icon::FileDiskImage },
        MimeIcon { "application/x-virtualbox-vdi", Icon::FileDiskImage },
        MimeIcon { "application/x-virtualbox-vmdk", Icon::FileDiskImage },
        MimeIcon { "application/x-virtualbox-vhd", Icon::FileDiskImage },
        MimeIcon { "application/x-virtualbox-vhdx", Icon::FileDiskImage },
        // Fonts outside font/
        MimeIcon { "application/x-font-type1", Icon::FileFont },
        MimeIcon { "application/x-font-pcf", Icon::FileFont },
    };

    // The rest by their top-level type (here `mime` is a prefix).
    constexpr std::array top_level_icons {
        MimeIcon { "image/", Icon::FileImage },
        MimeIcon { "audio/", Icon::FileAudio },
        MimeIcon { "video/", Icon::FileVideo },
        MimeIcon { "font/", Icon::FileFont },
    };

}

Icon icon_for_mime(std::string_view mime)
{
    // Exact types come first. So "image/vnd.djvu" returns FileBook before the "image/" prefix
    // could give FileImage.
    for (auto const& entry : mime_icons) {
        if (entry.mime == mime)
            return entry.icon;
    }
    for (auto const& entry : top_level_icons) {
        if (mime.starts_with(entry.mime))
            return entry.icon;
    }
    // Types that are neither listed nor under a listed prefix fall here. For example,
    // "text/x-unknown" gets the plain page, because "text/" is not a prefix entry.
    return Icon::File;
}

Icon icon_for_path(std::filesystem::path const& path, PathKind kind)
{
    // A folder gets the folder icon whatever its name. A file is looked up through the MIME type
    // found for its file name alone.
    switch (kind) {
    case PathKind::Folder:
        return Icon::Folder;
    case PathKind::File:
        break;
    }
    return icon_for_mime(base::mime_for_name(path.filename().native()));
}

void draw_icon(cairo_t* cr, Icon icon, Rect const& rect, Color const& color)
{
    // The icon stays square and is centred in the rectangle. For a 48 by 32 rectangle, side is 32,
    // scale is 32 / 24 ≈ 1.33, and the square is shifted 8 units right.
    double side = std::min(rect.width(), rect.height());
    // A rectangle with no area draws nothing and leaves cairo untouched.
    if (side <= 0)
        return;
    double scale = side / grid;
    cairo_save(cr);
    cairo_translate(cr, rect.left + (rect.width() - side) / 2, rect.top + (rect.height() - side) / 2);
    cairo_scale(cr, scale, scale);
    // Drops any path the caller left, so a shape's first arc is not joined to a stray current
    // point.
    cairo_new_path(cr);
    // Small icons keep a visible line: never thinner than one logical pixel.
    cairo_set_line_width(cr, std::max(stroke_width, 1.0 / scale));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Pen pen(cr, color);
    shape_for(icon)(pen);
    // Restores the caller's transform, line settings and source colour.
    cairo_restore(cr);
}

}
