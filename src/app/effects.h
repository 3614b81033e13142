#pragma once

// Effects invoked from outside that outlive their invocation. At most one is
// in flight: its work runs on a worker thread of its own and touches nothing
// but its result slot; the interface thread polls the slot at every
// synchronisation and draw, shows what the result says (a notice, a re-read
// of the folder) and keeps the answer until the invoker takes it. Only then
// can the next effect start.

#include "base/result.h"
#include "base/result_slot.h"
#include "ui/actions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace files::app {

struct ExplorerState;

// What a worker hands back: the answer for the invoker and what the explorer
// shows of it.
struct EffectOutcome {
    ui::EffectResult result;
    std::optional<std::string> notice;
    bool reload { false };
    // What the effect changes in the explorer, applied on the interface
    // thread before the re-read and the notice.
    std::function<void(ExplorerState&)> apply;
};

using EffectSlot = base::ResultSlot<EffectOutcome>;
using EffectWork = std::function<EffectOutcome()>;

// The effect started and not yet taken.
struct EffectInFlight {
    ui::InvocationId id {};
    std::shared_ptr<EffectSlot> slot;
    // The worker's answer once the interface thread has seen it.
    std::optional<ui::EffectResult> finished;
};

inline constexpr std::string_view effect_busy_text = "another file operation is still running";

// Marks `id` in flight and runs `work` on a worker thread; filling the slot
// calls `wake`. Fails with effect_busy_text while another effect is in flight.
[[nodiscard]] base::Result<void> start_effect(
    ExplorerState& state, ui::InvocationId const& id, EffectWork work, std::function<void()> wake);

// Marks `id` in flight for work that already runs elsewhere and will fill
// the returned slot on the interface thread; nothing while another effect
// is in flight.
std::shared_ptr<EffectSlot> mark_effect_in_flight(ExplorerState& state, ui::InvocationId const& id);
// Marks `id` in flight without a worker: the effect waits for something the
// interface thread learns later, which finishes it with finish_held_effect.
// Fails with effect_busy_text while another effect is in flight.
[[nodiscard]] base::Result<void> hold_effect(ExplorerState& state, ui::InvocationId const& id);
void finish_held_effect(ExplorerState& state, EffectOutcome outcome);

// Takes a finished outcome out of the slot: its notice is shown and the folder
// re-read when it asks for that; the answer waits for take_effect_result.
// True when something arrived.
bool poll_effect(ExplorerState& state);

// The answer of the effect `id` once its worker has finished, exactly once;
// taking it ends the effect. Nothing while it runs or for another id.
[[nodiscard]] std::optional<ui::EffectResult> take_effect_result(ExplorerState& state, ui::InvocationId const& id);

}
