// Random use of the whole program, as an impatient person would: pointer
// moves, clicks and double clicks on headers, rows, the sidebar and the
// toolbar, short drags, scrolling, keys and window resizes, sent through the
// automation endpoint for a fixed time to the headless program showing a
// folder with subfolders, links, an unreadable item and 2,000 files. The
// program must stay alive and end cleanly (under the sanitizers: with no
// report). FILES_RANDOM_INPUT_SEED and FILES_RANDOM_INPUT_SECONDS choose
// another seed or duration; the seed is printed so a failure can be replayed.
//
// Everything the program may change lies in the test's temporary folder:
// the links point inside it, and before every step that could change files
// the test checks that the shown folder is inside it, bringing the program
// back first when a click or a key took it elsewhere (the places list holds
// the file system root).

#include "command/resource_address.h"
#include "support/automation_client.h"
#include "support/running_explorer.h"
#include "support/temp_dir.h"

#include <chrono>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// If the variable holds text strtoull cannot parse, the seed is 0, which still works as a seed;
// without the variable a fresh seed comes from random_device.
std::uint64_t chosen_seed()
{
    if (char const* text = std::getenv("FILES_RANDOM_INPUT_SEED"))
        return std::strtoull(text, nullptr, 10);
    return std::random_device {}();
}

double chosen_seconds()
{
    // The run lasts 15 seconds by default; unparsable text gives 0, so the deadline has already
    // passed and no step runs.
    if (char const* text = std::getenv("FILES_RANDOM_INPUT_SECONDS"))
        return std::strtod(text, nullptr);
    return 15;
}

// A folder as people have them.
fs::path make_fixture(test_support::TempDir const& dir)
{
    fs::path shown = dir.make_folder("shown");
    for (auto name : { "Documents", "Music", "Projects/alpha", "Projects/beta", "empty" })
        dir.make_folder(std::string("shown/") + name);
    // 2,000 files whose extensions cycle .txt, .png, .ods by i mod 3 and whose size is i·7 mod 500
    // bytes; for example file-100 is 200 bytes and file-0 is empty.
    for (int i = 0; i < 2000; ++i)
        dir.write("shown/file-" + std::to_string(i)
                + (i % 3 == 0        ? ".txt"
                        : i % 3 == 1 ? ".png"
                                     : ".ods"),
            std::string(static_cast<std::size_t>(i * 7 % 500), 'x'));
    dir.write("shown/Documents/report.txt", "report");
    dir.write("shown/Projects/alpha/notes.md", "notes");
    fs::create_directory_symlink(shown / "Projects", shown / "link-to-projects");
    fs::create_symlink(shown / "Documents" / "report.txt", shown / "link-to-report");
    // The target of broken-link is never created.
    fs::create_symlink(shown / "missing", shown / "broken-link");
    // loop-a and loop-b point at each other, so resolving either never reaches a real file.
    fs::create_symlink(shown / "loop-b", shown / "loop-a");
    fs::create_symlink(shown / "loop-a", shown / "loop-b");
    fs::path locked = dir.make_folder("shown/locked");
    // secret.txt must be written before the folder loses all permissions, because afterwards
    // nothing can be created in it.
    dir.write("shown/locked/secret.txt", "secret");
    dir.write("shown/unreadable.txt", "unreadable");
    ::chmod(locked.c_str(), 0);
    ::chmod((shown / "unreadable.txt").c_str(), 0);
    ::mkfifo((shown / "a-pipe").c_str(), 0600);
    return shown;
}

// Window coordinates of one accessibility node, taken from its four-number bounds array.
struct Box {
    double left, top, right, bottom;
};

// weakly_canonical resolves links first, so a folder reached through a link counts by where it
// really is. lexically_relative gives an empty path when no relative path exists, and one starting
// with ".." when the folder lies above or beside root; both count as outside. The root itself
// gives ".", which counts as inside.
bool inside(fs::path const& folder, fs::path const& root)
{
    std::error_code ec;
    auto canonical = fs::weakly_canonical(folder, ec);
    if (ec)
        return false;
    auto rel = canonical.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

// Carries the state one step passes to the next: the client, the seeded generator, the test's root
// and home folder, the last clickable boxes and the current window size. failure is set whenever a
// request gets no answer, and the main loop stops once it is non-empty.
struct Driver {
    test_support::AutomationClient& client;
    std::mt19937_64 random;
    fs::path root;
    fs::path home_folder;
    std::vector<Box> targets {};
    // The window size assumed until a step resizes it; somewhere() draws points within it.
    double width { 1280 };
    double height { 800 };
    std::string failure {};

    nlohmann::json ask(nlohmann::json const& request)
    {
        auto answer = client.request(request);
        // A missing answer is recorded in failure and an empty JSON value is returned, so callers'
        // contains() checks fail quietly instead of throwing.
        if (!answer) {
            failure = "no answer to " + request.dump() + ": " + answer.error().text();
            return {};
        }
        return *answer;
    }

    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }
    // count must be at least 1, because count - 1 would wrap for 0; somewhere() checks
    // targets.empty() before picking from it.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); }

    std::string shown_folder()
    {
        auto snapshot = ask({ { "op", "snapshot" } });
        // An answer without a snapshot object yields an empty string, which inside() treats as
        // outside.
        if (!snapshot.contains("snapshot") || !snapshot["snapshot"].is_object())
            return {};
        return snapshot["snapshot"].value("directory", std::string());
    }

    // Brings the program back into the test's folder when it shows another:
    // through the Home place, or else back through the history.
    void stay_inside()
    {
        auto directory = shown_folder();
        // Nothing more is sent when a request has already failed or the folder is inside root, so
        // most calls cost a single snapshot.
        if (!failure.empty() || inside(directory, root))
            return;
        key("Escape");
        key("Escape");
        // Opens the home place through the files.open action, with the place address as a JSON
        // string payload; home_folder lies inside the test's folder.
        ask({ { "op", "invoke" }, { "action_id", "files.open" }, { "kind", 2 },
            { "payload", nlohmann::json(files::command::place_address(home_folder.string())).dump() } });
        ask({ { "op", "wait_idle" }, { "timeout", 20000 } });
        // Sends up to 20 back commands, each waited out, until the shown folder is inside again.
        // directory is updated in the loop condition, so the check below sees the last folder
        // shown.
        for (int i = 0; i < 20 && failure.empty() && !inside(directory = shown_folder(), root); ++i) {
            ask({ { "op", "invoke" }, { "action_id", "files.folder-command" }, { "kind", 2 },
                { "payload", nlohmann::json("back").dump() } });
            ask({ { "op", "wait_idle" }, { "timeout", 20000 } });
        }
        if (failure.empty() && !inside(directory, root))
            failure = "could not bring the program back from " + directory;
    }

    void refresh_targets()
    {
        targets.clear();
        auto tree = ask({ { "op", "accessibility" } });
        // A generic lambda cannot name itself, so it receives itself as self in order to recurse
        // through children.
        auto visit = [&](auto const& self, nlohmann::json const& node) -> void {
            if (node.contains("bounds") && node["bounds"].is_array() && node["bounds"].size() == 4) {
                auto const& b = node["bounds"];
                Box r { b[0].get<double>(), b[1].get<double>(), b[2].get<double>(), b[3].get<double>() };
                // Only boxes with positive width and height are kept, so uniform() later always
                // gets a range whose low end is below its high end.
                if (r.right > r.left && r.bottom > r.top)
                    targets.push_back(r);
            }
            if (node.contains("children"))
                for (auto const& child : node["children"])
                    self(self, child);
        };
        if (tree.contains("tree"))
            visit(visit, tree["tree"]);
    }

    std::pair<double, double> somewhere()
    {
        // Half the time a published node (a row, a place, a button), else
        // anywhere, with the column header band weighted in.
        double x = uniform(0, width);
        double y = uniform(0, height);
        // pick(4) chooses the case. Cases 0 and 1 (half the time) pick a point inside a known node
        // when any exist. Case 2 keeps x but puts y between 48 and 80. Case 3 keeps the point
        // drawn above.
        switch (pick(4)) {
        case 0:
        case 1:
            if (!targets.empty()) {
                auto const& r = targets[pick(targets.size())];
                x = uniform(r.left, r.right);
                y = uniform(r.top, r.bottom);
            }
            break;
        case 2:
            y = uniform(48, 80);
            break;
        default:
            break;
        }
        return { x, y };
    }

    void pointer(char const* type, std::pair<double, double> at, int button = 0, int clicks = 1)
    {
        nlohmann::json event { { "op", "event" }, { "type", type }, { "x", at.first }, { "y", at.second } };
        // Moves carry no button. Presses and releases do, and only presses carry a click count, so
        // a double click is sent as a press with count 1 followed by one with count 2.
        if (std::string(type) != "pointer_moved") {
            event["button"] = button;
            if (std::string(type) == "pointer_pressed")
                event["click_count"] = clicks;
        }
        ask(event);
    }

    void key(std::string const& name, std::vector<std::string> modifiers = {})
    {
        nlohmann::json event { { "op", "event" }, { "type", "key" }, { "key", name } };
        if (!modifiers.empty())
            event["modifiers"] = modifiers;
        ask(event);
    }

    void step()
    {
        static char const* const keys[] = { "Up", "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown", "F2",
            "Delete", "Escape", "Menu", "Enter", "Backspace", "Tab", "Space" };
        // Twelve equally likely cases: a move (1/12) or a click (2/12, button 1 one time in five).
        // Then a double click, a drag, a scroll, a key (2/12, shifted one time in four), a control
        // shortcut, typed letters, a resize or the pointer leaving, or a wait for idle (case 11).
        switch (pick(12)) {
        case 0:
            pointer("pointer_moved", somewhere());
            break;
        case 1:
        case 2: {
            auto at = somewhere();
            int button = pick(5) == 0 ? 1 : 0;
            pointer("pointer_moved", at);
            pointer("pointer_pressed", at, button);
            pointer("pointer_released", at, button);
            break;
        }
        case 3: {
            auto at = somewhere();
            pointer("pointer_moved", at);
            pointer("pointer_pressed", at, 0, 1);
            pointer("pointer_released", at);
            pointer("pointer_pressed", at, 0, 2);
            pointer("pointer_released", at);
            break;
        }
        case 4: {
            // A short drag that ends right of the places list, so nothing is
            // ever dropped on a place outside the test's folder.
            auto from = somewhere();
            std::pair<double, double> to { std::max(240.0, from.first + uniform(-120, 120)),
                from.second + uniform(-120, 120) };
            pointer("pointer_moved", from);
            pointer("pointer_pressed", from);
            pointer("pointer_moved", { from.first + 8, from.second + 8 });
            pointer("pointer_moved", to);
            pointer("pointer_released", to);
            break;
        }
        case 5: {
            auto at = somewhere();
            ask({ { "op", "event" }, { "type", "scroll" }, { "x", at.first }, { "y", at.second }, { "dx", 0 },
                { "dy", uniform(-900, 900) } });
            break;
        }
        case 6:
        case 7:
            key(keys[pick(std::size(keys))],
                pick(4) == 0 ? std::vector<std::string> { "shift" } : std::vector<std::string> {});
            break;
        case 8: {
            static char const* const shortcuts[] = { "z", "a", "c", "v", "x" };
            ask({ { "op", "event" }, { "type", "key" }, { "text", shortcuts[pick(std::size(shortcuts))] },
                { "modifiers", { "control" } } });
            break;
        }
        case 9: {
            // One to three random lowercase letters, sent as typed text.
            std::string letters(1 + pick(3), 'a');
            for (auto& c : letters)
                c = static_cast<char>('a' + pick(26));
            ask({ { "op", "event" }, { "type", "key" }, { "text", letters } });
            break;
        }
        case 10:
            if (pick(4) == 0) {
                // The new size is stored so later points are drawn inside the resized window;
                // width falls between 320 and 1920 and height between 240 and 1200, rounded to
                // whole pixels.
                width = std::round(uniform(320, 1920));
                height = std::round(uniform(240, 1200));
                ask({ { "op", "size" }, { "width", width }, { "height", height } });
            } else {
                ask({ { "op", "event" }, { "type", "pointer_left" } });
            }
            break;
        default:
            ask({ { "op", "wait_idle" }, { "timeout", 20000 } });
            break;
        }
    }
};

}

TEST(RandomInput, TheProgramSurvivesRandomUse)
{
    auto const seed = chosen_seed();
    auto const seconds = chosen_seconds();
    // The seed is printed before anything else so a run that crashes can still be replayed.
    std::printf("random input: seed %llu for %.0f s (FILES_RANDOM_INPUT_SEED=%llu replays it)\n",
        static_cast<unsigned long long>(seed), seconds, static_cast<unsigned long long>(seed));
    SCOPED_TRACE("FILES_RANDOM_INPUT_SEED=" + std::to_string(seed));

    test_support::TempDir dir;
    fs::path shown = make_fixture(dir);
    test_support::RunningExplorer program(dir, shown);
    auto client = test_support::AutomationClient::connect(program.socket(), std::chrono::seconds(60));
    ASSERT_TRUE(client) << client.error().text() << "\n" << program.standard_error();

    // root is canonicalized the same way inside() canonicalizes shown folders, so the two compare
    // equal even when the temporary folder's path goes through a link.
    Driver driver { *client, std::mt19937_64(seed), fs::weakly_canonical(dir.path()), dir / "home" };
    // A first wait, with three times the timeout used later, before any input is sent.
    driver.ask({ { "op", "wait_idle" }, { "timeout", 60000 } });
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::size_t steps = 0;
    // The loop ends at the deadline, on the first unanswered request, or when the program dies.
    while (std::chrono::steady_clock::now() < deadline && driver.failure.empty() && program.alive()) {
        // Clickable boxes are refreshed only every 25 steps, so some steps aim at boxes that may
        // have moved since.
        if (steps % 25 == 0)
            driver.refresh_targets();
        // Runs before every step, since any earlier step may have left the test's folder.
        driver.stay_inside();
        if (!driver.failure.empty())
            break;
        driver.step();
        ++steps;
        if (steps % 50 == 0)
            driver.ask({ { "op", "render" }, { "path", (dir / "run" / "frame.png").string() } });
    }
    std::printf("random input: %zu steps\n", steps);

    EXPECT_TRUE(driver.failure.empty()) << driver.failure << "\n" << program.standard_error();
    // ASSERT rather than EXPECT: a dead program cannot be asked to quit, so the rest is skipped.
    ASSERT_TRUE(program.alive()) << "the program died after " << steps << " steps\n" << program.standard_error();
    driver.ask({ { "op", "wait_idle" }, { "timeout", 20000 } });
    driver.ask({ { "op", "quit" } });
    // After quit the program must end by itself with exit status 0.
    auto status = program.wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the program ended with status " << *status << "\n"
                                                                 << program.standard_error();
    // Let the temporary folder be removed.
    ::chmod((shown / "locked").c_str(), 0700);
}
