// Sharing as a person does it, in a real X server: a right click on a
// workspace file, "Copy One-Time Link", and the link pasted into another
// program's text field.

#include "desktop_session.h"
#include "support/fuse_program.h"
#include "support/workspace_sim.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

using e2e::DesktopSession;
using e2e::View;

// A fixed record id that the simulated workspace attaches to /report.txt.
std::string const record_text = "8d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10";

TEST(SharingFlow, CopyAOneTimeLinkAndPasteItElsewhere)
{
    // Without FUSE the test is skipped, with the reason the helper gives, rather than failed.
    if (auto why = test_support::fuse_unavailable())
        GTEST_SKIP() << *why;
    DesktopSession desktop;
    ASSERT_EQ(desktop.unavailable(), "");
    // The workspace state maps each file path to its record, here only /report.txt.
    e2e::Json const state { { "files", { { "/report.txt", { { "record_id", record_text } } } } } };
    test_support::WorkspaceSim sim(desktop.dir() / "workspace", state);
    // A simulated workspace that could not start also skips the test.
    if (!sim.failure().empty())
        GTEST_SKIP() << sim.failure();
    // The file's content is written into the backing folder; the explorer is started on the
    // simulated root instead.
    std::ofstream(sim.backing() / "report.txt") << "hello\n";
    // KESU_WORKSPACE_ROOTS in the explorer's environment names the simulated root.
    desktop.set_environment({ "KESU_WORKSPACE_ROOTS=" + sim.root().string() });
    ASSERT_TRUE(desktop.start(sim.root()));

    // The row is awaited instead of read at once, so a listing that shows up late does not fail
    // the test.
    auto shown = desktop.wait_for("the report", [](View const& v) { return v.row("report.txt") != nullptr; });
    ASSERT_TRUE(shown);
    desktop.click(e2e::center(*shown->row("report.txt")), 3);
    auto menu = desktop.wait_for(
        "the report's menu", [](View const& v) { return v.menu_item("Copy One-Time Link") != nullptr; });
    ASSERT_TRUE(menu);
    desktop.click(e2e::center(*menu->menu_item("Copy One-Time Link")));
    ASSERT_TRUE(desktop.wait_for("the link copied",
        [](View const& v) { return !v.has_menu() && v.status().starts_with("Link copied to the clipboard"); }));
    desktop.screenshot("sharing-link-copied");

    // Another program's text field: focus it, paste, press Enter; it
    // prints what it holds.
    std::string const script = R"(
        echo
        "$0" & field=$!
        for i in $(seq 1 100); do
            window=$(xdotool search --name '^Paste field$' 2>/dev/null | head -n 1)
            [ -n "$window" ] && break
            sleep 0.1
        done
        [ -n "$window" ] || { kill $field; exit 3; }
        xdotool windowfocus --sync "$window"
        xdotool mousemove --window "$window" 200 30 click 1
        sleep 0.3
        xdotool key --clearmodifiers ctrl+v
        sleep 0.5
        xdotool key --clearmodifiers Return
        wait $field)";
    std::string output;
    // PASTE_FIELD_PROGRAM becomes $0 of the script. The script's leading echo prints a line feed,
    // so the pasted link always follows a "\n". It waits up to 100 times 0.1 s for the window and
    // exits 3 if it never appears.
    EXPECT_EQ(desktop.run_tool({ "sh", "-c", script, PASTE_FIELD_PROGRAM }, &output), 0) << output;

    // The simulated workspace is asked for /report.txt's grants. One copy of the link must have
    // issued exactly one grant.
    auto const grants = e2e::Json::parse(sim.command("file /report.txt")).value("grants", e2e::Json::array());
    ASSERT_EQ(grants.size(), 1u);
    auto const issued = "kesu://share/" + grants[0]["grant_id"].get<std::string>();
    // The issued link must appear as a whole line of the field's output.
    EXPECT_NE(output.find("\n" + issued + "\n"), std::string::npos) << output;
    desktop.stop();
}

}
