/*
 * Holds one process-wide hook and calls it, when set, at each reached step.
 */
#include "fileops/detail/transfer_steps.h"

namespace files::fileops::detail {

namespace {

    TransferStepHook g_hook = nullptr;

}

void set_transfer_step_hook(TransferStepHook hook) { g_hook = hook; }

void reached(TransferStep step)
{
    if (g_hook)
        g_hook(step);
}

}
