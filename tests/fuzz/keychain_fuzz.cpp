// libFuzzer target: arbitrary bytes as the keychain file. Reading items from a damaged
// file answers nothing or what is there, never crashes; writing over it keeps the new item
// readable and removing it takes it away.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/Keychain.h"
#include "foundation/Value.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr std::string_view kService = "Tolvane_Orvex";
constexpr std::string_view kAccount = "ROVAVUZ_ACCESSTOKEN";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = fuzz::scratchFolder() / "keychain.json";
    if (!foundation::writeFileAtomically(file, bytes, 0600)) std::abort();
    foundation::Keychain keychain(file);

    // Every item the file names, as far as it reads as the keychain's JSON.
    const foundation::Value top = foundation::parseJson(bytes);
    int asked = 0;
    if (const auto* services = top.asDictionary()) {
        for (const auto& [service, accounts] : *services) {
            if (const auto* names = accounts.asDictionary()) {
                for (const auto& [account, item] : *names) {
                    (void)keychain.item(service, account);
                    if (++asked > 32) break;
                }
            }
            (void)keychain.item(service, kAccount);
            if (asked > 32) break;
        }
    }
    (void)keychain.item(kService, kAccount);

    // The session's token written over whatever was there.
    const std::string token(bytes.substr(0, 64));
    if (!keychain.setItem(kService, kAccount, token)) std::abort();
    if (keychain.item(kService, kAccount) != token) std::abort();
    if (!keychain.removeItem(kService, kAccount)) std::abort();
    if (keychain.item(kService, kAccount)) std::abort();
    return 0;
}
