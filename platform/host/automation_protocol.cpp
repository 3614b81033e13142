/*
 * Turns one request line into an Answer. handle_request checks the nesting depth on the raw bytes,
 * parses the line, and requires an object with an "op" string. It then sends wait_idle to a
 * deadline, resources to a streamed answer, and every other op through a static name-to-handler
 * table. Each handler reads its members, calls the AutomationTarget and returns a body object,
 * which ok_reply places after "ok" and the echoed "id". A failed Result and a JSON exception
 * thrown inside a handler both become an error_reply with the same id.
 */
#include "host/automation_protocol.h"

#include "base/json_nesting.h"
#include "host/automation_resources.h"
#include "host/automation_search.h"

#include <cmath>
#include <functional>
#include <map>

#include <fmt/format.h>

namespace host {

namespace {

    // Window and image sizes are whole pixels; answer them as integers.
    long whole(double value) { return std::lround(value); }

    using Handler = std::function<base::Result<Json>(Json const&, AutomationTarget&)>;

    // The ordered Json keeps insertion order, so "ok" and "id" print before the body's members,
    // which are moved in from the by-value body.
    std::string ok_reply(Json body, Json const& id)
    {
        Json answer = Json::object();
        answer["ok"] = true;
        if (!id.is_null())
            answer["id"] = id;
        for (auto& [key, value] : body.items())
            answer[key] = std::move(value);
        // Texts from widgets may carry invalid UTF-8; replace rather than fail.
        return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
    }

    // A root with no observer snapshot answers "snapshot": null rather than failing. A present
    // snapshot must parse, and it is embedded as a JSON value, not as a string.
    base::Result<Json> snapshot(Json const&, AutomationTarget& target)
    {
        auto text = target.root().observer_snapshot();
        if (!text)
            return Json { { "snapshot", nullptr } };
        // With exceptions disabled, a parse failure yields a discarded value instead of throwing.
        auto value = Json::parse(*text, nullptr, false);
        if (value.is_discarded())
            return base::fail("the observer snapshot is not valid JSON");
        return Json { { "snapshot", std::move(value) } };
    }

    base::Result<Json> accessibility(Json const&, AutomationTarget& target)
    {
        return Json { { "tree", access_node_json(target.root().accessibility()) } };
    }

    // "handled" is whatever the root reports for that node and action. A frame is scheduled either
    // way.
    base::Result<Json> perform_action(Json const& request, AutomationTarget& target)
    {
        auto node = request.find("node");
        auto action = request.find("action");
        if (node == request.end() || !node->is_string() || action == request.end() || !action->is_string())
            return base::fail("perform_action needs \"node\" and \"action\" strings");
        bool handled = target.root().perform_action(node->get<std::string>(), action->get<std::string>());
        target.schedule_frame();
        return Json { { "handled", handled } };
    }

    base::Result<Json> invoke(Json const& request, AutomationTarget& target)
    {
        // TRY hands a decoding error straight back, and handle_request turns it into an error
        // reply that keeps the request's id.
        auto invocation = TRY(invocation_from_json(request));
        auto result = target.root().invoke(invocation);
        target.schedule_frame();
        return invoke_result_json(result);
    }

    base::Result<Json> start_effect(Json const& request, AutomationTarget& target)
    {
        auto invocation = TRY(invocation_from_json(request));
        // The invocation and its id are decoded from the same request object.
        auto id = TRY(invocation_id_from_json(request));
        auto result = target.root().start_effect(invocation, id);
        target.schedule_frame();
        return start_effect_json(result);
    }

    base::Result<Json> take_effect_result(Json const& request, AutomationTarget& target)
    {
        auto id = TRY(invocation_id_from_json(request));
        // The result is null when the root has no result for that id.
        auto result = target.root().take_effect_result(id);
        target.schedule_frame();
        return Json { { "result", result ? effect_result_json(*result) : Json(nullptr) } };
    }

    base::Result<Json> event(Json const& request, AutomationTarget& target)
    {
        // No schedule_frame call here, because deliver schedules the frame itself.
        auto decoded = TRY(event_from_json(request));
        auto result = target.deliver(decoded);
        return Json { { "handled", result == ui::EventResult::Handled } };
    }

    base::Result<Json> render(Json const& request, AutomationTarget& target)
    {
        auto path = request.find("path");
        // An empty path is refused, as is a missing or non-string one.
        if (path == request.end() || !path->is_string() || path->get<std::string>().empty())
            return base::fail("render needs a \"path\"");
        auto pixels = TRY(target.render_png(path->get<std::string>()));
        // The answer echoes the path and gives the rendered size rounded to whole pixels, for
        // example 799.6 → 800.
        return Json { { "path", *path }, { "width", whole(pixels.width) }, { "height", whole(pixels.height) } };
    }

    base::Result<Json> size(Json const& request, AutomationTarget& target)
    {
        bool has_width = request.contains("width");
        // Either member alone makes the request a resize, and a resize then needs both. A request
        // with neither only reports the current size.
        if (has_width || request.contains("height")) {
            auto width = request.find("width");
            auto height = request.find("height");
            bool valid = width != request.end() && height != request.end() && width->is_number() && height->is_number();
            double w = valid ? width->get<double>() : 0;
            double h = valid ? height->get<double>() : 0;
            // For example, width 0 or 20000 is refused, while 1280.4 passes and is resized to 1280
            // by the rounding below.
            if (!valid || !(w >= 1 && w <= 16384) || !(h >= 1 && h <= 16384))
                return base::fail("\"width\" and \"height\" must be numbers from 1 to 16384");
            TRY_VOID(target.resize({ std::round(w), std::round(h) }));
        }
        // Reports the size the target gives after any resize, not the requested numbers.
        auto current = target.window_size();
        return Json { { "width", whole(current.width) }, { "height", whole(current.height) } };
    }

    base::Result<Json> title(Json const&, AutomationTarget& target)
    {
        auto text = target.root().window_title();
        // The title is null when the root has none.
        return Json { { "title", text ? Json(*text) : Json(nullptr) } };
    }

    base::Result<Json> clipboard(Json const&, AutomationTarget& target)
    {
        return Json { { "text", target.clipboard_text() } };
    }

    // The empty body makes the answer just "ok" and the id; the target ends its loop only after
    // that answer is sent.
    base::Result<Json> quit(Json const&, AutomationTarget& target)
    {
        target.quit();
        return Json::object();
    }

    // Built once, on first use. wait_idle and resources are not listed because they do not answer
    // with a single finished reply.
    std::map<std::string, Handler, std::less<>> const& handlers()
    {
        static std::map<std::string, Handler, std::less<>> const table {
            { "snapshot", snapshot },
            { "accessibility", accessibility },
            { "perform_action", perform_action },
            { "invoke", invoke },
            { "start_effect", start_effect },
            { "take_effect_result", take_effect_result },
            { "event", event },
            { "render", render },
            { "size", size },
            { "clipboard", clipboard },
            { "title", title },
            { "search", search_request },
            { "activate", activate_request },
            { "quit", quit },
        };
        return table;
    }

    base::Result<WaitIdle> wait_idle(Json const& request, Json const& id, Clock::time_point now)
    {
        // Without "timeout", the wait lasts default_idle_timeout (5000 ms).
        auto timeout = std::chrono::milliseconds(default_idle_timeout);
        if (auto it = request.find("timeout"); it != request.end()) {
            // The negated comparison refuses negative numbers; non-numbers are refused before get
            // is reached.
            if (!it->is_number() || !(it->get<double>() >= 0) || it->get<double>() > 600000)
                return base::fail("\"timeout\" must be a number of milliseconds from 0 to 600000");
            // Fractions are dropped, so 2.9 waits 2 ms.
            timeout = std::chrono::milliseconds(static_cast<long>(it->get<double>()));
        }
        return WaitIdle { now + timeout, id };
    }

}

// Has the same shape as ok_reply with "ok": false. An id that is null, or absent, is left out of
// the answer.
std::string error_reply(std::string_view text, Json const& id)
{
    Json answer = Json::object();
    answer["ok"] = false;
    if (!id.is_null())
        answer["id"] = id;
    answer["error"] = text;
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string idle_reply(WaitIdle const& wait, bool reached)
{
    // A missed deadline becomes an ordinary error answer carrying the wait's id.
    if (!reached)
        return error_reply("timed out waiting for idle", wait.id);
    return ok_reply(Json::object(), wait.id);
}

Answer handle_request(std::string_view line, AutomationTarget& target, Clock::time_point now)
{
    // Checked on the bytes: the parser copes with any depth, but copying the
    // "id" into the answer and printing it would recurse once per level.
    if (base::json_nesting_exceeds(line, max_request_nesting))
        return Reply { error_reply(nesting_error("request")) };
    // Errors before the id is read, such as bad JSON or a non-object, carry no id.
    auto request = Json::parse(line, nullptr, false);
    if (request.is_discarded())
        return Reply { error_reply("request is not valid JSON") };
    if (!request.is_object())
        return Reply { error_reply("request must be a JSON object") };
    // The id is taken before "op" is checked, so every later error echoes it.
    Json id = request.contains("id") ? request["id"] : Json(nullptr);
    auto op = request.find("op");
    if (op == request.end() || !op->is_string())
        return Reply { error_reply("request needs an \"op\" string", id) };
    auto name = op->get<std::string>();
    if (name == "wait_idle") {
        // Answers with a WaitIdle instead of a line; the endpoint compares the deadline and
        // idleness later and then calls idle_reply.
        auto wait = wait_idle(request, id, now);
        if (!wait)
            return Reply { error_reply(wait.error().text(), id) };
        return *wait;
    }
    // Only this op yields a Streamed answer; decoding exceptions while it is prepared still become
    // an error line.
    if (name == "resources") {
        try {
            auto stream = resources_answer(request, target, id);
            if (!stream)
                return Reply { error_reply(stream.error().text(), id) };
            return Streamed { std::move(*stream) };
        } catch (nlohmann::json::exception const& error) {
            return Reply { error_reply(error.what(), id) };
        }
    }
    auto handler = handlers().find(name);
    if (handler == handlers().end())
        return Reply { error_reply("unknown op: " + name, id) };
    try {
        // A handler reporting failure through its Result and one throwing a JSON exception both
        // end in error_reply with the id.
        auto body = handler->second(request, target);
        if (!body)
            return Reply { error_reply(body.error().text(), id) };
        return Reply { ok_reply(std::move(*body), id) };
    } catch (nlohmann::json::exception const& error) {
        return Reply { error_reply(error.what(), id) };
    }
}

}
