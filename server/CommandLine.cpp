/*
 * Turns the argument list into a CommandLine and carries out whatever exits without serving.
 * followCommandLine has parse fill the settings first, then looks at the help flag, then at the
 * two operator commands, so a mistake in the line stops everything else. An empty answer hands
 * control back for serving; otherwise the status is 0 for done, 1 for a command that failed and 2
 * for a line that cannot be followed. The operator commands open a Server with the settings from
 * the same line, so options such as --data apply to them too.
 */
#include "CommandLine.h"

#include <stdexcept>

#include "Rights.h"
#include "Server.h"

namespace tolvane_server {

namespace {

// A line that cannot be followed; `usage` also shows how to write one.
struct UsageError : std::runtime_error {
    UsageError(const std::string& what, bool usage = false) : std::runtime_error(what), usage(usage) {}
    bool usage;
};

// Options are applied from left to right, straight into `line`: a repeated option replaces its
// earlier value, and --help does not stop the reading, so a mistake after it is still reported.
void parse(const std::vector<std::string>& args, CommandLine& line) {
    Settings& settings = line.settings;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves `i` past the value it takes, so the loop does not read it as an option. Whatever
        // comes next is taken as it is: "--data --quiet" names a folder "--quiet".
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        // The whole text must be used up: for "80x" stoi gives 80 with `used` at 2 of 3
        // characters, which is refused. Text that is no number, or is out of range, throws and
        // ends in the same error.
        auto number = [&](const std::string& text, auto convert) {
            try {
                size_t used = 0;
                auto n = convert(text, &used);
                if (used == text.size()) return n;
            } catch (const std::exception&) {
            }
            throw UsageError("bad value for " + arg);
        };
        // Wrapped in a lambda because std::stoi is overloaded, and its bare name could not be
        // passed as `convert`.
        auto toInt = [](const std::string& text, size_t* used) { return std::stoi(text, used); };
        if (arg == "--data") {
            settings.dataDir = value();
        } else if (arg == "--seed") {
            settings.seed = value();
            if (settings.seed != "demo" && settings.seed != "none") throw UsageError("--seed takes demo or none");
        } else if (arg == "--listen") {
            std::string listen = value();
            // Split at the last colon, as the host may hold colons itself: "::1:8080" gives "::1"
            // and 8080.
            auto colon = listen.rfind(':');
            if (colon == std::string::npos) throw UsageError("--listen takes HOST:PORT");
            settings.host = listen.substr(0, colon);
            settings.port = number(listen.substr(colon + 1), toInt);
            if (settings.port < 0 || settings.port > 65535) throw UsageError("bad value for " + arg);
        } else if (arg == "--cert") {
            settings.certFile = value();
        } else if (arg == "--key") {
            settings.keyFile = value();
        } else if (arg == "--registration-code") {
            settings.registrationCode = value();
        } else if (arg == "--sms-code") {
            settings.smsCode = value();
        } else if (arg == "--body-cap") {
            settings.bodyCap =
                number(value(), [](const std::string& text, size_t* used) { return std::stoul(text, used); });
        } else if (arg == "--body-disk") {
            settings.bodyDiskPerAddress =
                number(value(), [](const std::string& text, size_t* used) { return std::stoul(text, used); });
        } else if (arg == "--max-connections" || arg == "--connections-per-address") {
            int count = number(value(), toInt);
            if (count < 1) throw UsageError("bad value for " + arg);
            (arg == "--max-connections" ? settings.maxConnections : settings.connectionsPerAddress) = count;
        } else if (arg == "--grant-role") {
            // Takes two arguments, in separate statements so that the phone is read before the
            // role.
            line.grantPhone = value();
            line.grantRole = number(value(), toInt);
        } else if (arg == "--refuse-class") {
            line.refuseClassId = value();
        } else if (arg == "--quiet") {
            settings.quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else {
            throw UsageError("unknown option " + arg, true);
        }
    }
    // Checked after the loop, since the two may come in either order. Comparing the two emptiness
    // flags refuses one without the other and accepts both or neither.
    if (settings.certFile.empty() != settings.keyFile.empty()) throw UsageError("--cert and --key go together");
}

}  // namespace

void printUsage(std::ostream& out) {
    out << "usage: tolvane-server [--data DIR] [--seed demo|none] [--listen HOST:PORT]\n"
           "                      [--cert FILE --key FILE] [--registration-code CODE] [--sms-code CODE]\n"
           "                      [--body-cap BYTES] [--body-disk BYTES] [--max-connections N]\n"
           "                      [--connections-per-address N] [--quiet] [--grant-role PHONE ROLE]\n"
           "                      [--refuse-class ID]\n"
           "  --data DIR     data folder (default $XDG_DATA_HOME/tolvane-server)\n"
           "  --seed demo    seed the demo school when the folder holds no data (the default for a new folder)\n"
           "  --listen       address to listen on (default 127.0.0.1:0, 0 = any free port)\n"
           "  --cert/--key   serve HTTPS with this certificate and key (PEM)\n"
           "  --body-cap     the largest request body (default 8 MiB)\n"
           "  --body-disk    bytes of unfinished request bodies one address may hold on disk\n"
           "                 (default 32 MiB); beyond: 503\n"
           "  --max-connections          connections served at once (default 1000, less when the\n"
           "                             open-file limit is lower); beyond: 503 with Retry-After\n"
           "  --connections-per-address  connections from one address (default 32); beyond: 503\n"
           "  --grant-role   give an account a role and exit: 0 parent, 1 teacher, 2 grade head,\n"
           "                 3 principal, 4 counsellor, 5 head teacher (2-5 only this way)\n"
           "  --refuse-class erase a class that waits for its school's confirmation and exit\n";
}

std::optional<int> followCommandLine(const std::vector<std::string>& args, CommandLine& line, std::ostream& out,
                                     std::ostream& err) {
    try {
        parse(args, line);
    } catch (const UsageError& error) {
        err << "tolvane-server: " << error.what() << "\n";
        if (error.usage) printUsage(err);
        return 2;
    }
    // Help wins over the operator commands: with "--help --refuse-class 7" nothing is erased.
    if (line.help) {
        printUsage(out);
        return 0;
    }
    // Either half is enough: an empty phone with role 1 still counts as a grant and goes to
    // grantRole instead of starting to serve.
    bool granting = !line.grantPhone.empty() || line.grantRole >= 0;
    if (!granting && line.refuseClassId.empty()) return std::nullopt;
    try {
        Server server(line.settings);
        // The grant runs first, and if it throws, the class is left alone and the answer is 1.
        if (granting) out << grantRole(server.store(), line.grantPhone, line.grantRole) << "\n";
        if (!line.refuseClassId.empty()) out << refuseClass(server.store(), line.refuseClassId) << "\n";
        return 0;
    } catch (const std::exception& error) {
        err << "tolvane-server: " << error.what() << "\n";
        return 1;
    }
}

}  // namespace tolvane_server
