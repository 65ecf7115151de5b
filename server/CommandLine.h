#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Settings.h"

namespace tolvane_server {

// What the command line asks of tolvane-server: the settings to serve with, or one of the
// operator's commands that runs and exits instead.
struct CommandLine {
    Settings settings;
    bool help = false;
    // --grant-role PHONE ROLE
    std::string grantPhone;
    int grantRole = -1;
    // --refuse-class ID
    std::string refuseClassId;
};

void printUsage(std::ostream& out);

// Reads the arguments (without the program's name) into `line` and runs what exits without
// serving: the help, a refusal of a line that cannot be followed, an operator's command. Answers
// the exit status then, with what was done on `out` and what went wrong on `err`; nothing when
// the server is to serve with `line.settings`.
std::optional<int> followCommandLine(const std::vector<std::string>& args, CommandLine& line, std::ostream& out,
                                     std::ostream& err);

}  // namespace tolvane_server
