/*
 * Resolves the configuration root, exiting 1 when that fails, and returns run_accounts_command's
 * status for the arguments after the program name.
 */
#include "accounts_tool/accounts_command.h"
#include "services/accounts/config_root.h"

#include <cstdio>

int main(int argc, char** argv)
{
    auto root = services::accounts::config_root();
    if (!root) {
        std::fprintf(stderr, "kesu-files-accounts: %s\n", root.error().text().c_str());
        return 1;
    }
    return files::accounts_tool::run_accounts_command(std::vector<std::string>(argv + 1, argv + argc), *root);
}
