#pragma once
// The user-defaults store: Values by key, kept in memory and written to
// Library/Preferences/ atomically, file mode 0600. Nested dictionaries keep their nulls.
// A new instance on the same file reads what was last synchronised (a "restart").

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace foundation {
namespace test {
struct UserDefaultsAccess;
}

class UserDefaults {
  public:
    static UserDefaults& standard();

    explicit UserDefaults(std::filesystem::path file);

    Value objectForKey(std::string_view key) const;        // nil when missing
    std::string stringForKey(std::string_view key) const;  // "" unless a string
    bool boolForKey(std::string_view key) const;           // missing -> NO
    long long integerForKey(std::string_view key) const;   // missing -> 0
    double doubleForKey(std::string_view key) const;       // missing -> 0.0
    // Setting nil removes the key.
    void setObject(std::string_view key, Value value);
    void setBool(std::string_view key, bool value) { setObject(key, Value(value)); }
    void removeObject(std::string_view key);
    // Writes now. False when the file cannot be written.
    bool synchronize();
    // How many writes reached the file (tests compare).
    int writeCount() const;
    const std::filesystem::path& file() const { return file_; }

  private:
    friend struct test::UserDefaultsAccess;
    // Forgets the shared instance, so the next standard() re-reads the file.
    static void resetStandard();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    Dictionary values_;
    int writes_ = 0;
};

}  // namespace foundation
