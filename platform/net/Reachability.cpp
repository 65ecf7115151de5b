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

std::optional<Reachability::Flags> Reachability::host(std::string_view) { return internet(); }

void Reachability::force(std::optional<Flags> flags) {
    static std::once_flag registered;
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
