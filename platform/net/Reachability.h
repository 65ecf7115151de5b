#pragma once
// Whether the machine has a usable network route, read from its interfaces: reachable when
// some interface other than loopback is up and running with an address. There are no
// on-demand routes here, so connectionRequired is only ever set by a test. An interface
// named like a modem (wwan*, rmnet*, ppp*) counts as cellular when it is the only one.
//
// The answer can be forced (tests do, through their access struct: the stub server lives
// on loopback, which never counts).

#include <optional>
#include <string_view>

namespace net {
namespace test {
struct ReachabilityAccess;
}

class Reachability {
  public:
    struct Flags {
        bool reachable = false;
        bool connectionRequired = false;
        bool viaCellular = false;
        bool operator==(const Flags&) const = default;
    };

    // The internet connection; nullopt when the state cannot be read.
    static std::optional<Flags> internet();
    // A host by name. No lookup is made: a host is reachable when the internet is.
    static std::optional<Flags> host(std::string_view name);
    // What the machine says, ignoring any forced answer.
    static std::optional<Flags> readFromMachine();

  private:
    friend struct test::ReachabilityAccess;
    // A forced answer lasts until cleared or until the shared reset.
    static void force(std::optional<Flags> flags);
    static void clearForced();
};

}  // namespace net
