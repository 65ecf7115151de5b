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
    // A host by name. No lookup is made: a loopback host (localhost, 127.x.x.x, ::1) is
    // always reachable, any other host when the internet is. A forced answer holds for
    // every host.
    static std::optional<Flags> host(std::string_view name);
    // localhost, an IPv4 address in 127/8, or ::1 (bracketed or not).
    static bool isLoopbackHost(std::string_view name);
    // The host part of an absolute URL ("http://user@host:port/path" -> "host"; the
    // brackets of an IPv6 literal kept off); empty when there is none.
    static std::string_view hostOfUrl(std::string_view url);
    // What the machine says, ignoring any forced answer.
    static std::optional<Flags> readFromMachine();

  private:
    friend struct test::ReachabilityAccess;
    // A forced answer lasts until cleared or until the shared reset.
    static void force(std::optional<Flags> flags);
    static void clearForced();
};

}  // namespace net
