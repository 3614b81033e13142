/*
 * Re-reads the trusted identities when the explorer has a file for them, and asks for a redraw
 * only when that refresh answers true.
 */
#include "app/identities.h"

#include "app/explorer_state.h"

namespace files::app {

bool refresh_identities(ExplorerState& state)
{
    if (!state.environment.trusted_identities_file
        || !collaboration::refresh_trusted_identities(
            state.features.identities, *state.environment.trusted_identities_file))
        return false;
    state.presentation.redraw = true;
    return true;
}

}
