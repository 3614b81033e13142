#pragma once

// The people the user trusts, as the explorer holds them: read when it is
// built and again on the folder re-read timer.

namespace files::app {

struct ExplorerState;

// Reads the trusted identity directory again; replaces the held list and
// asks for a redraw only when it differs, and then answers true. A
// directory that cannot be read counts as empty; an explorer without a
// directory holds nobody.
bool refresh_identities(ExplorerState& state);

}
