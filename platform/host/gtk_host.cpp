/*
 * Hosts the widget tree in a GTK window. run() wires a stack-local FrameDriver, the desktop, an
 * optional automation server and the wake fd into GLib's loop, then releases them in order once
 * g_application_run returns. Each draw runs a frame, updates the title, checks automation waits
 * and calls reschedule. reschedule picks how the next frame comes: a queued draw, a tick callback
 * while the tree animates, or a one-shot timer at the earlier of the next frame time and the
 * server's deadline. quit and wake from other threads reach the loop only through the wake event.
 */
#include "host/detail/gtk_host.h"

#include "host/automation_socket.h"
#include "host/detail/render_png.h"

#include <cstdlib>

#include <glib-unix.h>
#include <spdlog/spdlog.h>

namespace host {

namespace detail {

    GtkHost::GtkHost(WindowOptions options)
        : m_options(std::move(options))
        , m_wake(WakeEvent::create())
    {
    }

    GtkHost::~GtkHost() = default;

    void GtkHost::quit()
    {
        // The flag is stored before signalling, so on_wake sees it after draining. If run has not
        // started yet, run sees the flag and never enters the loop.
        m_quit.store(true);
        wake();
    }

    void GtkHost::wake()
    {
        if (m_wake)
            m_wake->signal();
    }

    base::Result<void> GtkHost::run(ui::Widget& root)
    {
        if (!m_wake)
            return std::unexpected(m_wake.error());
        // The driver lives only for this call; m_driver points at it until the cleanup below sets
        // it back to null.
        FrameDriver driver(root, m_options.size);
        m_driver = &driver;
        m_desktop.emplace(*m_wake);
        ui::install_desktop(&*m_desktop);

        // A window for the user is still worth having without automation.
        auto path = prepare_automation_socket_path();
        // A failed path preparation passes its error into `server`, so one warning covers either
        // failure.
        auto server = path ? AutomationServer::create(*path, *this) : std::unexpected(path.error());
        if (server) {
            m_server = std::move(*server);
            spdlog::info("automation endpoint listening at {}", m_server->path().string());
            m_automation_source = g_unix_fd_add(m_server->fd(), G_IO_IN, on_automation, this);
        } else {
            spdlog::warn("automation endpoint unavailable: {}", server.error().text());
        }
        // Installed before the application runs, so a quit or wake from another thread during
        // startup is still seen.
        m_wake_source = g_unix_fd_add(m_wake->fd(), G_IO_IN, on_wake, this);

        char const* id = m_options.app_id.c_str();
        // An invalid id is replaced by no id. NON_UNIQUE keeps a second process from handing its
        // activation to one already running.
        m_app = gtk_application_new(g_application_id_is_valid(id) ? id : nullptr, G_APPLICATION_NON_UNIQUE);
        g_signal_connect(m_app, "activate", G_CALLBACK(on_activate), this);
        // A quit requested before run skips the loop entirely and counts as success.
        int status = m_quit.load() ? 0 : g_application_run(G_APPLICATION(m_app), 0, nullptr);

        // Sources go first so no callback runs while the objects below are released; the server
        // then gets up to 500 ms to flush before it is destroyed.
        remove_sources();
        if (m_server)
            m_server->flush(std::chrono::milliseconds(500));
        m_server.reset();
        if (m_input_method)
            g_object_unref(m_input_method);
        m_input_method = nullptr;
        g_object_unref(m_app);
        m_app = nullptr;
        // The desktop is uninstalled before it is destroyed.
        ui::install_desktop(nullptr);
        m_desktop.reset();
        m_driver = nullptr;
        if (status != 0)
            return base::fail("the window could not be opened");
        return {};
    }

    void GtkHost::remove_sources()
    {
        // Clears the wake, automation and timer sources.
        for (guint* source : { &m_wake_source, &m_automation_source, &m_timer_source }) {
            if (*source)
                g_source_remove(*source);
            *source = 0;
        }
    }

    void GtkHost::on_activate(GtkApplication* app, gpointer self)
    {
        auto* host = static_cast<GtkHost*>(self);
        // activate may be emitted more than once; only the first builds a window.
        if (!host->m_window)
            host->build_window(app);
    }

    void GtkHost::build_window(GtkApplication* app)
    {
        m_window = gtk_application_window_new(app);
        m_title = m_options.title;
        gtk_window_set_title(GTK_WINDOW(m_window), m_title.c_str());
        gtk_window_set_default_size(
            GTK_WINDOW(m_window), static_cast<int>(m_options.size.width), static_cast<int>(m_options.size.height));
        g_signal_connect(m_window, "destroy", G_CALLBACK(on_window_destroyed), this);

        m_area = gtk_drawing_area_new();
        gtk_widget_set_hexpand(m_area, TRUE);
        gtk_widget_set_vexpand(m_area, TRUE);
        // The area is made focusable and given focus below so the key controllers attached to it
        // receive input.
        gtk_widget_set_focusable(m_area, TRUE);
        gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(m_area), on_draw, this, nullptr);
        attach_input(m_area);
        gtk_window_set_child(GTK_WINDOW(m_window), m_area);
        m_desktop->set_window(m_window);
        gtk_window_present(GTK_WINDOW(m_window));
        gtk_widget_grab_focus(m_area);
    }

    void GtkHost::apply_title()
    {
        if (!m_window || !m_driver)
            return;
        auto title = m_driver->root().window_title();
        // A root with no title, or the same title, leaves the window alone.
        if (!title || *title == m_title)
            return;
        m_title = std::move(*title);
        gtk_window_set_title(GTK_WINDOW(m_window), m_title.c_str());
    }

    void GtkHost::on_window_destroyed(GtkWidget*, gpointer self)
    {
        auto* host = static_cast<GtkHost*>(self);
        // The tick callback goes with the widget.
        host->m_tick = 0;
        // With the area cleared, no further draws are queued on the destroyed widget, and
        // reschedule falls back to automation deadlines only.
        host->m_area = nullptr;
        host->m_window = nullptr;
        if (host->m_desktop)
            host->m_desktop->set_window(nullptr);
    }

    void GtkHost::on_draw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer self)
    {
        auto* host = static_cast<GtkHost*>(self);
        auto& driver = *host->m_driver;
        // Size and scale are read from GTK on every draw; this is how a resize() reaches the
        // driver.
        driver.set_size({ static_cast<double>(width), static_cast<double>(height) });
        driver.set_scale(gtk_widget_get_scale_factor(GTK_WIDGET(area)));
        auto now = Clock::now();
        driver.run_frame(now, cr);
        host->apply_title();
        // Automation waits are checked with the same `now` once the frame has run.
        if (host->m_server)
            host->m_server->service_waits(now);
        host->reschedule();
    }

    gboolean GtkHost::on_tick(GtkWidget* widget, GdkFrameClock*, gpointer self)
    {
        auto* host = static_cast<GtkHost*>(self);
        // The tick callback removes itself when animation stops. m_tick is zeroed so reschedule
        // can install a new one later.
        if (!host->m_driver->wants_continuous_frames()) {
            host->m_tick = 0;
            return G_SOURCE_REMOVE;
        }
        gtk_widget_queue_draw(widget);
        return G_SOURCE_CONTINUE;
    }

    gboolean GtkHost::on_timer(gpointer self)
    {
        auto* host = static_cast<GtkHost*>(self);
        // The id is cleared first: returning G_SOURCE_REMOVE already removes this source, so
        // set_timer inside reschedule must not remove it again.
        host->m_timer_source = 0;
        auto now = Clock::now();
        // A due frame is only queued while the window exists.
        if (host->m_driver->frame_due(now) && host->m_area)
            gtk_widget_queue_draw(host->m_area);
        if (host->m_server)
            host->m_server->service_waits(now);
        host->reschedule();
        return G_SOURCE_REMOVE;
    }

    gboolean GtkHost::on_wake(gint, GIOCondition, gpointer self)
    {
        auto* host = static_cast<GtkHost*>(self);
        // Draining resets the event so its fd stops reading as ready, and several wakes merge into
        // one pass.
        host->m_wake->drain();
        if (host->m_quit.load()) {
            // The source stays in place here; run's remove_sources takes it down after the loop
            // ends.
            host->quit_now();
            return G_SOURCE_CONTINUE;
        }
        host->schedule_frame();
        return G_SOURCE_CONTINUE;
    }

    gboolean GtkHost::on_automation(gint, GIOCondition, gpointer self)
    {
        auto* host = static_cast<GtkHost*>(self);
        host->m_server->process(Clock::now());
        if (host->m_quit.load())
            host->quit_now();
        else
            host->reschedule();
        return G_SOURCE_CONTINUE;
    }

    void GtkHost::reschedule()
    {
        auto now = Clock::now();
        // Without a window, only the server's deadline can need a timer.
        if (!m_area) {
            set_timer(m_server ? m_server->next_deadline() : std::nullopt);
            return;
        }
        // A frame due now is the frame clock's business: a zero timer here would
        // outrank the clock's lower priority and spin.
        auto next = m_driver->next_frame_time();
        bool due = next && *next <= now;
        if (due)
            gtk_widget_queue_draw(m_area);
        bool continuous = m_driver->wants_continuous_frames();
        if (continuous && !m_tick)
            m_tick = gtk_widget_add_tick_callback(m_area, on_tick, this, nullptr);
        // A timer is set only when nothing else will produce the frame. Example: with next at
        // now+30 ms and no animation, due is false, so the timer fires in 30 ms unless the
        // server's deadline is sooner. While animating, the tick callback covers frames; when due,
        // the queued draw does.
        std::optional<Clock::time_point> when = continuous || due ? std::nullopt : next;
        set_timer(ui::earliest(when, m_server ? m_server->next_deadline() : std::nullopt));
    }

    void GtkHost::set_timer(std::optional<Clock::time_point> when)
    {
        if (m_timer_source)
            g_source_remove(m_timer_source);
        m_timer_source = 0;
        if (!when)
            return;
        auto now = Clock::now();
        // The wait is rounded up so the timer never fires before the deadline (2.3 ms becomes 3
        // ms). It is capped at 60 s; on_timer reschedules, so a later deadline is reached through
        // chained timers.
        auto wait = *when <= now ? 0 : std::chrono::ceil<std::chrono::milliseconds>(*when - now).count();
        m_timer_source = g_timeout_add(static_cast<guint>(std::min<long long>(wait, 60'000)), on_timer, this);
    }

    void GtkHost::quit_now()
    {
        // Destroying the window runs on_window_destroyed before the application is told to quit.
        if (m_window)
            gtk_window_destroy(GTK_WINDOW(m_window));
        if (m_app)
            g_application_quit(G_APPLICATION(m_app));
    }

    ui::EventResult GtkHost::deliver(ui::Event const& event)
    {
        // Every delivered event queues a redraw, whatever the result.
        auto result = m_driver->deliver(event);
        if (m_area)
            gtk_widget_queue_draw(m_area);
        return result;
    }

    void GtkHost::schedule_frame()
    {
        m_driver->request_frame();
        if (m_area)
            gtk_widget_queue_draw(m_area);
    }

    base::Result<ui::Size> GtkHost::render_png(std::filesystem::path const& path)
    {
        auto size = render_window_png(*m_driver, path);
        // A frame is requested afterwards so the window is painted again.
        schedule_frame();
        return size;
    }

    base::Result<void> GtkHost::resize(ui::Size size)
    {
        // Fails once the window is gone.
        if (!m_window)
            return base::fail("the window is closed");
        // The drawing area reports the new size on its next frame.
        gtk_window_set_default_size(GTK_WINDOW(m_window), static_cast<int>(size.width), static_cast<int>(size.height));
        schedule_frame();
        return {};
    }

}

base::Result<std::unique_ptr<Host>> create_gtk_host(WindowOptions options)
{
    // X11 names the window's class after the program name, and desktops match
    // a window to its desktop entry by that class (Wayland uses the
    // application id itself): both must be the application id.
    if (g_application_id_is_valid(options.app_id.c_str()))
        g_set_prgname(options.app_id.c_str());
    if (!gtk_init_check()) {
        // Name the display, so a stale DISPLAY or WAYLAND_DISPLAY is easy to spot.
        char const* wayland = std::getenv("WAYLAND_DISPLAY");
        char const* x11 = std::getenv("DISPLAY");
        // WAYLAND_DISPLAY is named before DISPLAY, and an empty variable counts as unset.
        std::string name = wayland && *wayland ? wayland : x11 && *x11 ? x11 : "";
        if (name.empty())
            return base::fail("cannot open a display for the window");
        return base::fail("cannot open the display " + name + " for the window");
    }
    // The GtkHost is built only after GTK has initialised; the display check above returns first
    // on failure.
    return std::unique_ptr<Host>(std::make_unique<detail::GtkHost>(std::move(options)));
}

}
