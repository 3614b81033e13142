// workspace-demo FOLDER: writes the demonstration workspace (see
// demo_workspace.h) for `make demo-workspace`.

#include "demo_workspace.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        workspace_sim::write_demo_workspace(argv[1]);
    } catch (std::exception const& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
