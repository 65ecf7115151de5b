/*
 * Answers whether the network can be used, from a forced answer if one is set and otherwise from
 * the interface list read anew at each call. host() settles loopback names itself and sends every
 * other name on to internet(), without using the name further. The forced answer is shared by the
 * whole process and is read and written under its mutex.
 */
#include "net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <mutex>
#include <string>

#include "foundation/RunLoop.h"
#include "foundation/Strings.h"

namespace net {
namespace {

struct Forced {
    std::mutex mutex;
    bool active = false;
    // While active, nullopt is itself a forced answer: the state cannot be read. That is why
    // active is a separate field.
    std::optional<Reachability::Flags> flags;
};

Forced& forced() {
    static Forced f;
    return f;
}

bool isCellularName(std::string_view name) {
    return foundation::startsWith(name, "ww") || foundation::startsWith(name, "rmnet") ||
           foundation::startsWith(name, "ppp");
}

}  // namespace

std::optional<Reachability::Flags> Reachability::readFromMachine() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    bool other = false;
    bool cellular = false;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // getifaddrs() lists an interface once per address and may give a null address for one
        // that has none.
        if (!i->ifa_addr || !i->ifa_name) continue;
        int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        unsigned flags = i->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        if (isCellularName(i->ifa_name)) cellular = true;
        else other = true;
    }
    freeifaddrs(list);
    Flags flags;
    // With eth0 and wwan0 both up the result is reachable but not cellular; with wwan0 alone it is
    // both.
    flags.reachable = other || cellular;
    flags.viaCellular = cellular && !other;
    return flags;
}

std::optional<Reachability::Flags> Reachability::internet() {
    {
        Forced& f = forced();
        std::lock_guard lock(f.mutex);
        if (f.active) return f.flags;
    }
    return readFromMachine();
}

std::optional<Reachability::Flags> Reachability::host(std::string_view name) {
    if (isLoopbackHost(name)) {
        Forced& f = forced();
        std::lock_guard lock(f.mutex);
        if (f.active) return f.flags;
        return Flags{.reachable = true};
    }
    return internet();
}

bool Reachability::isLoopbackHost(std::string_view name) {
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (foundation::toLower(name) == "localhost" || name == "::1") return true;
    if (!foundation::startsWith(name, "127.")) return false;
    // A dotted quad: four numbers of at most three digits each.
    int parts = 0;
    std::size_t digits = 0;
    for (char c : name) {
        if (c == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > 3) return false;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}

std::string_view Reachability::hostOfUrl(std::string_view url) {
    std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    // The authority is cut off before the search for "@", so one in the path or query is not taken
    // for the end of the user part.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') {
        std::size_t close = rest.find(']');
        return close == std::string_view::npos ? std::string_view{} : rest.substr(1, close - 1);
    }
    return rest.substr(0, rest.find(':'));
}

void Reachability::force(std::optional<Flags> flags) {
    static std::once_flag registered;
    // Registered once, on the first forced answer, and before the lock below is taken.
    std::call_once(registered, [] { foundation::registerTestReset([] { clearForced(); }); });
    Forced& f = forced();
    std::lock_guard lock(f.mutex);
    f.active = true;
    f.flags = flags;
}

void Reachability::clearForced() {
    Forced& f = forced();
    std::lock_guard lock(f.mutex);
    f.active = false;
    f.flags.reset();
}

}  // namespace net
