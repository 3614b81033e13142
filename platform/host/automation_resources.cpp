/*
 * Builds the streamed answer to resources. resources_answer reads offset and limit, asks the root
 * for a window over its own resources, and collects the accessibility tree's control nodes. It
 * turns the part of the requested span that falls after the root's own resources into ready-made
 * control resources. The opening and closing text of the answer object are written up front.
 * ResourcesStream then emits the head, the comma-separated resources and the tail over successive
 * next calls, building the root's resources in batches.
 */
#include "host/automation_resources.h"

#include <algorithm>

#include <fmt/format.h>

namespace host {

namespace {

    // A piece of the answer is at least this long (unless it is the last);
    // resources are built this many at a time while it grows.
    constexpr std::size_t piece_bytes = 256 * 1024;
    constexpr std::size_t build_batch = 64;

    // An absent member gives an empty optional. A member that is negative, fractional or not a
    // number, such as -1 or 2.5, fails is_number_unsigned and becomes an error.
    base::Result<std::optional<std::size_t>> count_member(Json const& request, char const* name)
    {
        auto found = request.find(name);
        if (found == request.end())
            return std::optional<std::size_t> {};
        if (!found->is_number_unsigned())
            return base::fail(fmt::format("\"{}\" must be a whole number of at least 0", name));
        return std::optional<std::size_t> { found->get<std::size_t>() };
    }

    class ResourcesStream final : public AnswerStream {
    public:
        ResourcesStream(std::string head, std::unique_ptr<ui::ResourceWindow> own, std::vector<ui::Resource> controls,
            std::string tail)
            : m_head(std::move(head))
            , m_own(std::move(own))
            , m_controls(std::move(controls))
            , m_tail(std::move(tail))
        {
        }

        bool next(std::string& out) override
        {
            // Piece sizes are measured from `start`, because `out` may already hold text.
            std::size_t const start = out.size();
            // Reserves a quarter extra because the last batch added can push the piece past
            // piece_bytes.
            out.reserve(start + piece_bytes + piece_bytes / 4);
            // The head goes out only on the first call, since it is cleared afterwards.
            out += m_head;
            m_head.clear();
            // Size is checked only between batches, so one piece can exceed piece_bytes by up to a
            // batch of resources. The root's resources always precede the controls.
            while (out.size() - start < piece_bytes && m_at < m_own->size()) {
                for (auto const& resource : m_own->build(m_at, build_batch))
                    append(out, resource);
                // Clamps the final short batch: with size 100 and m_at 64, m_at becomes 100, not
                // 128.
                m_at = std::min(m_at + build_batch, m_own->size());
            }
            while (out.size() - start < piece_bytes && m_next_control < m_controls.size())
                append(out, m_controls[m_next_control++]);
            // The tail is appended only once nothing remains, and false then tells the caller the
            // line is complete.
            if (m_at < m_own->size() || m_next_control < m_controls.size())
                return true;
            out += m_tail;
            return false;
        }

    private:
        void append(std::string& out, ui::Resource const& resource)
        {
            // m_written persists across calls, so a comma separates resources even when they fall
            // in different pieces.
            if (m_written++ > 0)
                out += ',';
            // Texts from widgets may carry invalid UTF-8; they are replaced.
            append_resource_json(out, resource);
        }

        std::string m_head;
        std::unique_ptr<ui::ResourceWindow> m_own;
        std::vector<ui::Resource> m_controls;
        std::string m_tail;
        std::size_t m_at { 0 };
        std::size_t m_next_control { 0 };
        std::size_t m_written { 0 };
    };

}

base::Result<std::unique_ptr<AnswerStream>> resources_answer(
    Json const& request, AutomationTarget& target, Json const& id)
{
    auto offset = TRY(count_member(request, "offset"));
    auto limit = TRY(count_member(request, "limit"));
    // Either member being present makes the tail report "offset" and "total".
    bool const paged = offset || limit;
    auto const& root = target.root();
    auto own = root.resource_window(offset.value_or(0), limit.value_or(SIZE_MAX));
    auto tree = root.accessibility();
    std::vector<ui::AccessNode const*> nodes;
    tree.collect_controls(nodes);

    // The root's list and the controls after it form one list that the
    // request cuts.
    std::size_t const own_total = own->total();
    // Cuts the combined list, the root's resources followed by the controls, with the same offset
    // and limit the root's window used.
    auto const span = ui::resource_span(own_total + nodes.size(), offset.value_or(0), limit.value_or(SIZE_MAX));
    std::vector<ui::Resource> controls;
    // Starting at max(span.begin, own_total) skips the indices covered by the root's window. For
    // example, a span [8, 12) with own_total 10 yields nodes 0 and 1.
    for (std::size_t i = std::max(span.begin, own_total); i < span.end; ++i)
        controls.push_back(ui::control_resource(nodes[i - own_total]->control_id, nodes[i - own_total]->label));

    std::string head = R"({"ok":true)";
    if (!id.is_null())
        head += ",\"id\":" + id.dump(-1, ' ', false, Json::error_handler_t::replace);
    head += R"(,"resources":[)";
    std::string tail = "]";
    if (paged)
        tail += fmt::format(R"(,"offset":{},"total":{})", span.begin, own_total + nodes.size());
    tail += '}';
    return std::unique_ptr<AnswerStream>(
        std::make_unique<ResourcesStream>(std::move(head), std::move(own), std::move(controls), std::move(tail)));
}

}
