// kesu-files-ftl: checks, formats and dumps the explorer's Fluent catalogues
// for translators, with the explorer's own parser and formatter.

#include "base/process_locale.h"
#include "ftl_tool/cli.h"

#include <iostream>

int main(int argc, char** argv)
{
    base::adopt_process_locale();
    std::vector<std::string> const arguments(argv + 1, argv + argc);
    return static_cast<int>(files::ftl_tool::run(arguments, std::cout, std::cerr));
}
