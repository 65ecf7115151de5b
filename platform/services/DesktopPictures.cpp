/*
 * Tries the possible sources of the pictures folder in order and returns the first usable path.
 * The file reader picks out matching lines and passes each value to the unquoting step, which
 * returns nothing for a form it does not accept, and that sends the search on to the next source.
 * Nothing is cached, and the folder is not checked for existence.
 */
#include "services/DesktopPictures.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace services {

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable becomes an empty string, so callers treat unset and empty alike; a null
    // pointer could not be made into a string.
    return value ? value : "";
}

// One value of user-dirs.dirs: a double-quoted shell word, "$HOME/..." or absolute.
std::optional<fs::path> userDirValue(std::string_view raw, const fs::path& home) {
    if (raw.size() < 2 || raw.front() != '"') return std::nullopt;
    std::string value;
    bool closed = false;
    for (std::size_t i = 1; i < raw.size(); ++i) {
        const char c = raw[i];
        // A backslash keeps the next character literally, so an escaped quote does not end the
        // word.
        if (c == '\\' && i + 1 < raw.size()) {
            value += raw[++i];
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            value += c;
        }
    }
    // A word without its closing quote is rejected, while text after the closing quote is ignored.
    if (!closed) return std::nullopt;
    constexpr std::string_view homeWord = "$HOME";
    if (value == homeWord) return home;
    // The slash is dropped too, because joining an absolute path would discard home. With home
    // /home/u, "$HOME/Pics" gives /home/u/Pics.
    if (value.starts_with("$HOME/")) return home / value.substr(homeWord.size() + 1);
    if (!value.empty() && value.front() == '/') return fs::path(value);
    return std::nullopt;
}

std::optional<fs::path> fromUserDirsFile(const fs::path& file, const fs::path& home) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    std::optional<fs::path> found;
    std::string line;
    // Bounded: the file is the user's, but read no more of it than such a file ever holds.
    for (int count = 0; count < 1000 && std::getline(in, line); ++count) {
        std::string_view view(line);
        while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1);
        // The key must start the line after blanks, so commented-out lines are passed over.
        if (!view.starts_with(key)) continue;
        // As when the shell reads it: a later line wins.
        found = userDirValue(view.substr(key.size()), home);
    }
    // A last line with an unusable value leaves this empty even if an earlier one was good.
    return found;
}

}  // namespace

fs::path desktopPicturesFolder() {
    const fs::path home = environment("HOME");
    std::string configHome = environment("XDG_CONFIG_HOME");
    const fs::path config = configHome.empty() ? home / ".config" : fs::path(configHome);
    if (auto folder = fromUserDirsFile(config / "user-dirs.dirs", home)) return *folder;
    const std::string variable = environment("XDG_PICTURES_DIR");
    // A relative value is passed over in favour of the home default.
    if (!variable.empty() && variable.front() == '/') return variable;
    if (home.empty()) return {};
    return home / "Pictures";
}

}  // namespace services
