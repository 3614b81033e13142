#include "app/identities.h"

#include "app/explorer_state.h"

namespace files::app {

void refresh_identities(ExplorerState& state)
{
    if (!state.trusted_identities_file)
        return;
    if (collaboration::refresh_trusted_identities(state.features.identities, *state.trusted_identities_file))
        state.redraw = true;
}

}
