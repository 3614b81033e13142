/*
 * Implements a test root widget that counts what the host delivers and remembers the last input,
 * then reports all of it as JSON from observer_snapshot. A press is counted in three ways: a
 * primary pointer press and release both inside press_area, perform_action with "activate" on the
 * press control node, or the control-invoke action carrying that control id as a JSON string. Each
 * counted press changes draw's colour from then on. Once items are published, resource_window
 * lists the root's own resource first and then the items, building only the slice that is asked
 * for. One "test.effect" can be pending at a time, and take_effect_result hands back its success
 * once.
 */
#include "test_root.h"

#include "ui/desktop.h"
#include "ui/painter.h"

#include <nlohmann/json.hpp>

namespace host_test {

namespace {

    // Joins the names of the held modifiers with "+" in the fixed order shift, control, alt,
    // super. For example, shift and alt held gives "shift+alt", and no modifiers gives an empty
    // string.
    std::string modifier_names(ui::Modifiers const& modifiers)
    {
        std::string names;
        auto add = [&](bool on, char const* name) {
            // Only names after the first get a "+" prefix, so the result never starts or ends with
            // one.
            if (on)
                names += names.empty() ? name : std::string("+") + name;
        };
        add(modifiers.shift, "shift");
        add(modifiers.control, "control");
        add(modifiers.alt, "alt");
        add(modifiers.super, "super");
        return names;
    }

    // The root's own resource, then the items, each built only when asked.
    class ItemWindow final : public ui::ResourceWindow {
    public:
        // Covers items + 1 entries because index 0 is the root's own resource. m_span is the part
        // of those entries this window holds, as ui::resource_span picks it from offset and limit.
        // m_built refers to a counter owned by the TestRoot, so a window must not outlive the root
        // that made it.
        ItemWindow(
            ui::Resource own, std::size_t items, std::size_t offset, std::size_t limit, std::atomic<std::size_t>& built)
            : m_own(std::move(own))
            , m_items(items)
            , m_span(ui::resource_span(items + 1, offset, limit))
            , m_built(built)
        {
        }

        std::size_t total() const override { return m_items + 1; }
        std::size_t offset() const override { return m_span.begin; }
        std::size_t size() const override { return m_span.end - m_span.begin; }

        // at and limit are relative to this window. part is first clamped to size() and then
        // shifted by m_span.begin to get absolute indices. For example, with m_span.begin 2 and a
        // part from 0 to 2, the loop yields indices 2 and 3, which are items "1" and "2". Index 0
        // is the stored own resource and is not counted as built.
        std::vector<ui::Resource> build(std::size_t at, std::size_t limit) const override
        {
            auto const part = ui::resource_span(size(), at, limit);
            std::vector<ui::Resource> out;
            for (std::size_t i = m_span.begin + part.begin; i < m_span.begin + part.end; ++i) {
                if (i == 0) {
                    out.push_back(m_own);
                    continue;
                }
                auto const id = std::to_string(i - 1);
                // The open action's payload is the item id wrapped in quotes, so it is a JSON
                // string.
                out.push_back(
                    ui::Resource("test.item", "test.item:" + id, "Item " + id + " of " + std::to_string(m_items))
                        .with_action(ui::ActionSpec("open", "Open", "test.open").with_payload("\"" + id + "\"")));
                ++m_built;
            }
            return out;
        }

    private:
        ui::Resource m_own;
        std::size_t m_items;
        ui::ResourceSpan m_span;
        std::atomic<std::size_t>& m_built;
    };

}

void TestRoot::sync(ui::FrameContext const&)
{
    // The counter only moves while it is positive, so -1 stays -1 and needs_animation_frame keeps
    // asking for frames.
    ++m_syncs;
    if (m_animation_frames_left > 0)
        --m_animation_frames_left;
}

void TestRoot::build_layout(ui::Rect bounds, ui::LayoutContext&)
{
    // Kept for the snapshot's size and for the accessibility window's bounds.
    m_bounds = bounds;
    ++m_layouts;
}

void TestRoot::draw(ui::Painter& painter)
{
    ++m_draws;
    ui::Color colour = m_presses == 0 ? unpressed_colour : pressed_colour;
    painter.fill_rect(press_area, colour);
}

ui::EventResult TestRoot::handle_event(ui::Event const& event)
{
    if (auto const* press = std::get_if<ui::PointerPressed>(&event)) {
        // The press is armed only for the primary button inside press_area. The click count and
        // modifiers are still recorded for presses that are ignored.
        m_pressing = press->button == ui::PointerButton::Primary && press_area.contains(press->position);
        m_last_click_count = press->click_count;
        m_last_modifiers = modifier_names(press->modifiers);
        return m_pressing ? ui::EventResult::Handled : ui::EventResult::Ignored;
    }
    if (auto const* release = std::get_if<ui::PointerReleased>(&event)) {
        bool inside = m_pressing && press_area.contains(release->position);
        // Disarmed on every release, so a release that follows no armed press, or an ignored one,
        // never counts.
        m_pressing = false;
        if (!inside)
            return ui::EventResult::Ignored;
        ++m_presses;
        return ui::EventResult::Handled;
    }
    if (auto const* key = std::get_if<ui::KeyPressed>(&event)) {
        // Named keys are reported by name. A key event without one is reported as "text:" followed
        // by its text.
        m_last_key = key->key ? std::string(ui::key_name(*key->key)) : "text:" + key->text;
        m_last_modifiers = modifier_names(key->modifiers);
        return ui::EventResult::Handled;
    }
    if (auto const* scroll = std::get_if<ui::Scrolled>(&event)) {
        m_scrolled += scroll->dy;
        return ui::EventResult::Handled;
    }
    return ui::EventResult::Ignored;
}

ui::AccessNode TestRoot::accessibility() const
{
    // Publishes a single button under the window node. Its id and control_id are both
    // press_control, and its one action, "activate", is the pair that perform_action accepts.
    ui::AccessNode window("test.window", ui::AccessRole::Window, "Test window");
    window.bounds = m_bounds;
    ui::AccessNode button(press_control, ui::AccessRole::Button, "Press me");
    button.bounds = press_area;
    button.control_id = press_control;
    button.focusable = true;
    button.actions = { "activate" };
    window.children.push_back(std::move(button));
    return window;
}

bool TestRoot::perform_action(std::string const& node_id, std::string const& action)
{
    if (node_id != press_control || action != "activate")
        return false;
    ++m_presses;
    return true;
}

std::vector<ui::Resource> TestRoot::resources() const
{
    ui::Resource folder("test.folder", "test.folder:here", "Here");
    // Marked as an effect because invoke refuses "test.animate" unless the invocation kind is
    // Effect.
    folder.with_action(ui::ActionSpec("animate", "Animate", "test.animate").execution(ui::InvocationKind::Effect));
    return { folder };
}

std::unique_ptr<ui::ResourceWindow> TestRoot::resource_window(std::size_t offset, std::size_t limit) const
{
    // With no items published, the base widget's window is used instead.
    if (m_items == 0)
        return ui::Widget::resource_window(offset, limit);
    // m_items is read once, so a concurrent publish_items cannot change the count or the labels of
    // a window that is already made.
    return std::make_unique<ItemWindow>(resources().front(), m_items.load(), offset, limit, m_built_items);
}

ui::InvokeResult TestRoot::invoke(ui::ActionInvocation const& invocation)
{
    if (invocation.action_id == ui::control_invoke_action) {
        // Parsing without exceptions turns malformed JSON into a discarded value, which is not a
        // string and so gives not_handled.
        auto payload = nlohmann::json::parse(invocation.payload_json, nullptr, false);
        if (!payload.is_string() || payload.get<std::string>() != press_control)
            return ui::InvokeResult::not_handled();
        ++m_presses;
        return ui::InvokeResult::handled();
    }
    if (invocation.action_id == "test.copy") {
        ui::desktop().copy_text(invocation.args.value().value_or(""));
        return ui::InvokeResult::handled();
    }
    if (invocation.action_id == "test.animate") {
        if (invocation.kind != static_cast<int>(ui::InvocationKind::Effect))
            return ui::InvokeResult::failed("test.animate is an effect");
        auto frames = invocation.args.get("frames");
        // Takes the "frames" argument when given, otherwise 5 frames.
        m_animation_frames_left = frames ? std::stoi(*frames) : 5;
        return ui::InvokeResult::handled();
    }
    return ui::InvokeResult::not_handled();
}

ui::StartEffectResult TestRoot::start_effect(ui::ActionInvocation const& invocation, ui::InvocationId const& id)
{
    // Any other action finishes at once through invoke.
    if (invocation.action_id != "test.effect")
        return ui::StartEffectResult::immediately(invoke(invocation));
    // Only one effect may be pending, and a second is refused until its result has been taken.
    if (m_effect)
        return ui::StartEffectResult::failed("another file operation is still running");
    m_effect = id;
    return ui::StartEffectResult::started();
}

std::optional<ui::EffectResult> TestRoot::take_effect_result(ui::InvocationId const& id)
{
    // Only the pending id matches. Clearing it means the success is handed out exactly once and a
    // new effect can start.
    if (!m_effect || *m_effect != id)
        return std::nullopt;
    m_effect.reset();
    return ui::EffectResult::succeeded(R"({"url":"https://example.invalid/s/1"})");
}

std::optional<std::string> TestRoot::observer_snapshot() const
{
    // "animating" is true for -1 as well as for a positive frame count.
    nlohmann::json snapshot {
        { "presses", m_presses },
        { "syncs", m_syncs.load() },
        { "layouts", m_layouts },
        { "draws", m_draws },
        { "size", { m_bounds.width(), m_bounds.height() } },
        { "last_key", m_last_key },
        { "last_modifiers", m_last_modifiers },
        { "last_click_count", m_last_click_count },
        { "scrolled", m_scrolled },
        { "animating", m_animation_frames_left != 0 },
    };
    return snapshot.dump();
}

}
