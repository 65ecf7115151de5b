/*
 * Reads the bundled city list on first use and finds the Chinese name for a Latin spelling by
 * comparing pinyin. A lookup picks the cities under the name's first letter, then converts them
 * one by one until a match is found. Whatever fails along the way, the caller gets its own name
 * back.
 */
#include "shell/CitiesHelper.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>

#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "foundation/Value.h"
#include "services/Pinyin.h"

namespace {

foundation::Value readCityList() {
    auto path = foundation::Bundle::pathForResource("city", "plist");
    // A missing resource and a list of the wrong shape both end as an empty dictionary.
    if (!path) return foundation::Value(foundation::Dictionary{});
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    foundation::Value list = foundation::parsePropertyList(text.str());
    return list.isDictionary() ? list : foundation::Value(foundation::Dictionary{});
}

bool isPlainAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lowered(std::string text) {
    // The cast matters: `tolower` is undefined for the negative values a plain char may hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::shared_ptr<CitiesHelper> CitiesHelper::singeton() {
    static std::once_flag once;
    static std::shared_ptr<CitiesHelper> shared;
    std::call_once(once, [] {
        shared = std::make_shared<CitiesHelper>();
        shared->allCitiesDictionary_ = readCityList();
    });
    return shared;
}

const foundation::Value& CitiesHelper::allCitiesDictionary() { return singeton()->allCitiesDictionary_; }

std::string CitiesHelper::pinyinFromHanzi(std::string_view text) { return services::Pinyin::fromHanzi(text); }

std::string CitiesHelper::convertToChineseFromEnglishName(const std::string& name) {
    // Chinese text in UTF-8 has bytes from 0x80 up and leaves here unchanged; the empty check also
    // protects `name[0]` below.
    if (name.empty() || !isPlainAscii(name)) return name;
    // "Hangzhou" gives the key "H" and the wanted pinyin "hangzhou". "Hang Zhou" keeps its space
    // and so matches nothing.
    const std::string key(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    const foundation::Value& cities = allCitiesDictionary()[key];
    const std::string wanted = lowered(name);
    if (const auto* list = cities.asArray()) {
        // When two cities share a pinyin, the first in list order wins.
        for (const auto& city : *list)
            if (pinyinFromHanzi(city.str()) == wanted) return city.str();
    }
    return name;
}
