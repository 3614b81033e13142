/*
 * Implements the search and activate ops over the root widget's search providers. search_request
 * checks query and limit, then concatenates the results of each selected provider in provider
 * order. activate_request asks one named provider to activate a result, looks up the named action
 * on the resource it returns, and invokes that action on the root as invoke does, adding the
 * resource to the answer.
 */
#include "host/automation_search.h"

#include "ui/search_provider.h"

namespace host {

namespace {

    base::Result<std::string> text_member(Json const& request, char const* name)
    {
        auto member = request.find(name);
        if (member == request.end() || !member->is_string())
            return base::fail(std::string("needs a \"") + name + "\" string");
        return member->get<std::string>();
    }

    // The providers a request names: the one with the given id, or all.
    base::Result<std::vector<std::shared_ptr<ui::SearchProvider const>>> providers(
        Json const& request, AutomationTarget& target, bool required)
    {
        auto all = target.root().search_providers();
        // Without "provider", search takes the whole list, including any null entries, which the
        // loop below skips.
        if (!request.contains("provider") && !required)
            return all;
        auto id = TRY(text_member(request, "provider"));
        // The first non-null provider with a matching id wins.
        for (auto const& provider : all)
            if (provider && provider->id() == id)
                return std::vector { provider };
        return base::fail("unknown search provider: " + id);
    }

}

base::Result<Json> search_request(Json const& request, AutomationTarget& target)
{
    auto query = TRY(text_member(request, "query"));
    // max_results is both the default and the upper bound for "limit".
    auto limit = ui::SearchCatalog::max_results;
    if (auto it = request.find("limit"); it != request.end()) {
        if (!it->is_number_unsigned() || it->get<std::size_t>() < 1 || it->get<std::size_t>() > limit)
            return base::fail("\"limit\" must be a whole number from 1 to 256");
        limit = it->get<std::size_t>();
    }
    Json results = Json::array();
    for (auto const& provider : TRY(providers(request, target, false))) {
        if (!provider)
            continue;
        for (auto const& result : provider->search_limited(query, limit))
            results.push_back(Json { { "provider", provider->id() }, { "id", result.id }, { "title", result.title },
                { "subtitle", result.subtitle }, { "icon", result.icon }, { "action", result.action().encode() } });
    }
    return Json { { "results", std::move(results) } };
}

base::Result<Json> activate_request(Json const& request, AutomationTarget& target)
{
    // With required set, providers either fails or returns exactly one provider, so front names
    // it.
    auto provider = TRY(providers(request, target, true)).front();
    auto result = TRY(text_member(request, "result"));
    auto operation = TRY(text_member(request, "action"));
    auto resource = provider->activate(result, operation);
    ui::ActionSpec const* action = resource ? resource->find_action(operation) : nullptr;
    // No resource, or no action of that name on it, answers not_handled with an empty failure and
    // invokes nothing.
    if (!action)
        return Json { { "resource", nullptr }, { "outcome", "not_handled" }, { "failure", "" } };
    // A missing payload is sent as the JSON text "null", and the args map is left empty.
    ui::ActionInvocation invocation { action->action_id(), static_cast<int>(action->kind()),
        action->payload().value_or("null"), {} };
    auto answer = invoke_result_json(target.root().invoke(invocation));
    target.schedule_frame();
    // The invoke answer is extended with the resource the provider returned.
    answer["resource"] = resource_json(*resource);
    return answer;
}

}
