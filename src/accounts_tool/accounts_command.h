#pragma once

// The commands of kesu-files-accounts, apart from the process around them so
// that tests run them directly:
//   add --kind webdav|nextcloud --url URL [--user NAME] [--name LABEL]
//       [--id ID] [--disabled] [--password-stdin]
//   list
//   remove ID
//   enable ID | disable ID
// The store lives under the accounts' configuration root, the password in
// the Secret Service. Nothing a command prints contains a password.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace files::accounts_tool {

struct CommandStreams {
    std::FILE* in { stdin };
    std::FILE* out { stdout };
    std::FILE* err { stderr };
};

// Runs one command; answers the process's exit status (0 on success, 1 for
// a failure, 2 for a usage error).
int run_accounts_command(
    std::vector<std::string> const& arguments, std::filesystem::path const& config_root, CommandStreams streams = {});

}
