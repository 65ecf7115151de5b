// GGUtil: the device identifier, keychain items, first launch, system and screen facts,
// the stored badge and interface files by class name.
#include <charconv>
#include <fstream>
#include <mutex>

#include "core/GGUtil.h"
#include "core/QVOperation.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/Crypto.h"
#include "foundation/Keychain.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "foundation/UserDefaults.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"

namespace {

// Gathers facts about the device and the app and keeps the lasting ones: an identifier in the
// keychain, a launch flag per version in the user defaults and a badge number in a file. The
// identifier is looked up first and made only when none is stored. The launch answer is worked out
// once per process and held in shared state that a test reset clears.
constexpr const char* kRovavuznService = "Tolvane_Orvex";
constexpr const char* kOpenUDIDAccount = "OPENUDID_KEY";

// The same text on every ask on this machine, without exposing the machine's own id.
std::string deviceIdentifier() {
    // The first file whose first line is not blank wins. The id is trimmed before hashing, so
    // stray white space cannot change the result.
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(file);
        std::string id;
        if (in && std::getline(in, id) && !foundation::trim(id).empty()) {
            return foundation::md5Hex(std::string(kRovavuznService) + ":" + foundation::trim(id));
        }
    }
    // Without a machine id a new random UUID is taken, as 32 lower-case hex digits like the MD5
    // text. It differs on each call, so it stays the same only through the copy getOpenUDID
    // stores.
    return foundation::toLower(foundation::replaceAll(foundation::uuidString(), "-", ""));
}

struct LaunchAnswer {
    foundation::Once once;
    bool launchedBefore = false;
};

LaunchAnswer& launchAnswer() {
    static LaunchAnswer answer;
    static std::once_flag registered;
    // Registering under a once flag keeps repeated calls from piling up reset handlers.
    std::call_once(registered, [] {
        // A test reset stands for a new process.
        foundation::registerTestReset([] {
            launchAnswer().once = foundation::Once{};
            launchAnswer().launchedBefore = false;
        });
    });
    return answer;
}

}  // namespace

std::string GGUtil::getOpenUDID() {
    if (auto stored = getRovavuznKey(kOpenUDIDAccount)) return *stored;
    std::string id = deviceIdentifier();
    setRovavuznKey(kOpenUDIDAccount, id);
    return id;
}

void GGUtil::setRovavuznKey(std::string_view account, std::string_view value) {
    foundation::Keychain::shared().setItem(kRovavuznService, account, value);
}

std::optional<std::string> GGUtil::getRovavuznKey(std::string_view account) {
    return foundation::Keychain::shared().item(kRovavuznService, account);
}

void GGUtil::deleteRovavuznKey(std::string_view account) {
    foundation::Keychain::shared().removeItem(kRovavuznService, account);
}

bool GGUtil::hasLaunchBeforeAtThisVersion() {
    LaunchAnswer& answer = launchAnswer();
    // The flag is read before it is set, so the first process of a version gets false and later
    // ones true. The once guard keeps that false for the whole process, although the stored flag
    // is already true by then. The version is part of the key, so an update starts again at false.
    answer.once.call([&answer] {
        auto& defaults = foundation::UserDefaults::standard();
        const std::string key = "hasLaunchBeforeAt" + foundation::Bundle::version();
        answer.launchedBefore = defaults.boolForKey(key);
        if (!answer.launchedBefore) {
            defaults.setBool(key, true);
            defaults.synchronize();
        }
    });
    return answer.launchedBefore;
}

long long GGUtil::getSystemVersionAsAnInteger() {
    const std::vector<std::string> parts = foundation::split(ui::Device::current().systemVersion(), ".");
    static constexpr long long kWeights[] = {10000, 100, 1};
    long long result = 0;
    // Missing parts count as 0 and parts after the third are ignored: "7.0" gives 70000, "5.1.1"
    // gives 50101. Order holds while the second and third parts stay below 100.
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i) {
        result += foundation::Value(parts[i]).integerValue() * kWeights[i];
    }
    return result;
}

double GGUtil::getScreenWidth() { return ui::Screen::main().bounds().size.width; }

double GGUtil::getScreenHeight() { return ui::Screen::main().bounds().size.height; }

void GGUtil::storeBadge() {
    const auto path = foundation::AppHome::documentPath("badge");
    if (!path) return;
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    foundation::writeFileAtomically(*path, fmt::format("{}", ui::Application::shared().applicationIconBadgeNumber()));
}

long GGUtil::getStoredBadge() {
    const auto path = foundation::AppHome::documentPath("badge");
    if (!path) return 0;
    const auto text = foundation::readFile(*path);
    if (!text) return 0;
    return static_cast<long>(foundation::Value(*text).integerValue());
}

std::shared_ptr<ui::ViewController> GGUtil::loadNibWithClassStr(const std::string& className) {
    const ui::Device& device = ui::Device::current();
    std::string suffix;
    if (foundation::contains(device.model(), "iPad")) {
        suffix = "-pad";
    } else {
        const ui::Size points = device.screenSize();
        const double scale = device.screenScale();
        // Points times scale gives pixels, so 320 x 568 points at scale 2 match.
        if (points.width * scale == 640 && points.height * scale == 1136) suffix = "-568h";
    }
    return ui::NibRegistry::loadAs<ui::ViewController>(fmt::format("{}{}", className, suffix));
}
