#pragma once
// Generic-password items (service, account) -> bytes, kept in a 0600 file outside the app
// home, so an item outlives a wiped home (a reinstall) as on the phone. Writes are atomic.
// Location: $TOLVANE_KEYCHAIN, default ~/.local/share/tolvane-keychain/keychain.json.
//
// A Keychain reads its file at its first use and from then on answers from memory that
// every Keychain of the process over the same file shares; setItem and removeItem write
// the file through before they answer, so the file always holds what is answered.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {
namespace test {
struct KeychainAccess;
}

class Keychain {
  public:
    static Keychain& shared();

    explicit Keychain(std::filesystem::path file);
    std::optional<std::string> item(std::string_view service, std::string_view account) const;
    bool setItem(std::string_view service, std::string_view account, std::string_view data);
    bool removeItem(std::string_view service, std::string_view account);
    // Removes what killed writes of the file left beside it (the process's first look at the
    // file does so too). Answers how many files went.
    std::size_t removeStaleTempFiles();

  private:
    friend struct test::KeychainAccess;
    // Points the shared keychain at another file. Empty: back to the default.
    static void setFile(const std::filesystem::path& file);

    struct Kept;
    // What this object answers from, read from the file first when need be.
    Kept& kept() const;
    // Writes the kept items to the file; false (and the file read again when next asked)
    // when the write failed.
    bool stored(Kept& k) const;

    std::filesystem::path file_;
    mutable Kept* kept_ = nullptr;  // null until this object has read its file
};

}  // namespace foundation
