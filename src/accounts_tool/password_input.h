#pragma once

// Reading a password for the accounts command: from the terminal with echo
// off, or from standard input for scripts. The bytes go straight into a
// Secret; the read buffer is wiped.

#include "base/result.h"
#include "services/accounts/secret.h"

#include <cstdio>

namespace files::accounts_tool {

inline constexpr std::size_t max_password_bytes = 4096;

// The first line of `stream` without its line end. Fails for an empty
// password or one longer than 4096 bytes.
[[nodiscard]] base::Result<services::accounts::Secret> read_password_line(std::FILE* stream);

// Prompts on the controlling terminal and reads with echo off; fails when
// there is no terminal.
[[nodiscard]] base::Result<services::accounts::Secret> read_password_from_terminal(char const* prompt);

}
