/*
 * Runs one share request on a detached thread and turns its finished outcome into what the
 * explorer shows. start_share_job moves the prepared request into the thread. The thread calls the
 * share service, checks the answer against the request, and fills the shared slot, which wakes the
 * explorer. describe_outcome takes a filled outcome and maps each kind of answer to a success
 * flag, a translated notice and, for a created link, the link itself.
 */
#include "sharing/share_job.h"

#include "i18n/translate.h"

#include <thread>

namespace files::sharing {

namespace {

    using namespace collaboration;

    // Merges several lambdas into one callable, so std::visit can pick one lambda per response
    // type.
    template<typename... Ts> struct Overloaded : Ts... {
        using Ts::operator()...;
    };
    template<typename... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

}

ShareJob start_share_job(PreparedShare prepared, std::function<void()> wake)
{
    auto slot = ShareJobSlot::create(std::move(wake));
    // The lambda keeps its own copy of the slot's shared pointer, so the slot outlives the caller
    // once the thread is detached.
    std::thread([slot, prepared = std::move(prepared)] {
        auto answer = service_call(ShareEndpoint { prepared.socket }, prepared.request);
        // expect_answer runs only after a successful call. If the answer does not fit the request,
        // its failure replaces the answer.
        if (answer)
            answer = expect_answer(prepared.request, std::move(*answer));
        (void)slot->fill(ShareJobOutcome { prepared.kind, prepared.file, std::move(answer) });
    }).detach();
    // answers_effect starts false; the job finishing a desktop invocation is marked elsewhere.
    return ShareJob { slot, false };
}

ShareJobResult describe_outcome(ShareJobOutcome const& outcome, TrustedIdentities const& people)
{
    // Any failure turns into the service's error text, with no link.
    if (!outcome.answer)
        return { false, service_error_text(outcome.answer.error()), std::nullopt };
    return std::visit(
        Overloaded {
            [](LinkCreated const& created) {
                return ShareJobResult { true, i18n::translate("files-link-copied"), created.link };
            },
            [&](ShareCreated const& created) {
                // The recipient's name is looked up from its key in `people`.
                auto const person = person_display_name(people, created.recipient);
                return ShareJobResult { true,
                    i18n::translate_with(
                        created.delivered ? "files-share-created-delivered" : "files-share-created-pending",
                        { { "person", person } }),
                    std::nullopt };
            },
            [](Revoked const& revoked) {
                return ShareJobResult { true,
                    i18n::translate(revoked.was_active ? "files-access-revoked" : "files-share-inactive"),
                    std::nullopt };
            },
            // expect_answer turned a refusal into a failure already.
            [](ShareRefused const&) {
                return ShareJobResult { false, i18n::translate("files-share-wrong-response"), std::nullopt };
            },
        },
        outcome.answer->body);
}

}
