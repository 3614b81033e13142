/*
 * Keeps the single effect in flight in ExplorerState. Each of the three starters refuses while
 * state.effect is set, and otherwise stores an EffectInFlight with a fresh slot. poll_effect moves
 * a filled outcome's answer into `finished` and applies its changes on the calling thread.
 * take_effect_result hands that answer to the matching id and clears state.effect, which is what
 * lets the next effect start.
 */
#include "app/effects.h"

#include "app/command_executor.h"
#include "app/explorer_state.h"
#include "app/navigation.h"

#include <thread>

namespace files::app {

base::Result<void> hold_effect(ExplorerState& state, ui::InvocationId const& id)
{
    if (state.effect)
        return base::fail(std::string(effect_busy_text));
    state.effect = EffectInFlight { id, EffectSlot::create(), std::nullopt };
    return {};
}

void finish_held_effect(ExplorerState& state, EffectOutcome outcome)
{
    // With no effect in flight the outcome is dropped.
    if (state.effect)
        (void)state.effect->slot->fill(std::move(outcome));
}

base::Result<void> start_effect(
    ExplorerState& state, ui::InvocationId const& id, EffectWork work, std::function<void()> wake)
{
    if (state.effect)
        return base::fail(std::string(effect_busy_text));
    auto slot = EffectSlot::create(std::move(wake));
    state.effect = EffectInFlight { id, slot, std::nullopt };
    // The worker holds the slot, not the state: an explorer closed while it
    // runs leaves it a place to write.
    std::thread([slot, work = std::move(work)] { (void)slot->fill(work()); }).detach();
    return {};
}

std::shared_ptr<EffectSlot> mark_effect_in_flight(ExplorerState& state, ui::InvocationId const& id)
{
    if (state.effect)
        return nullptr;
    auto slot = EffectSlot::create();
    state.effect = EffectInFlight { id, slot, std::nullopt };
    return slot;
}

bool poll_effect(ExplorerState& state)
{
    // Once `finished` is set the slot is no longer read, so nothing filled later is applied.
    if (!state.effect || state.effect->finished)
        return false;
    auto outcome = state.effect->slot->take();
    if (!outcome)
        return false;
    // The answer is stored first; apply, the re-read and the notice then run in that order, and a
    // redraw is requested.
    state.effect->finished = std::move(outcome->result);
    if (outcome->apply)
        outcome->apply(state);
    if (outcome->reload)
        reload_current_folder(state);
    if (outcome->notice)
        set_notice(state, std::move(*outcome->notice));
    state.presentation.redraw = true;
    return true;
}

std::optional<ui::EffectResult> take_effect_result(ExplorerState& state, ui::InvocationId const& id)
{
    (void)poll_effect(state);
    if (!state.effect || state.effect->id != id || !state.effect->finished)
        return std::nullopt;
    auto result = std::move(*state.effect->finished);
    state.effect.reset();
    return result;
}

}
