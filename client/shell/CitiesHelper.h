#pragma once
// The city list that ships with the app (the resource "city.plist": initial letter ->
// Chinese city names) and the conversion between Chinese city names and their pinyin.
// The list never changes while the app runs, so it is read once.

#include <memory>
#include <string>
#include <string_view>

#include "foundation/ValueDecl.h"

class CitiesHelper : public foundation::Object {
  public:
    // The shared helper, made once: the list read from the bundle.
    static std::shared_ptr<CitiesHelper> singeton();
    // The shared helper's list (an empty dictionary when the resource cannot be read).
    static const foundation::Value& allCitiesDictionary();
    // Each Chinese character as its first reading, toneless, "ü" as "v", lower case, run
    // together; everything else copied.
    static std::string pinyinFromHanzi(std::string_view text);
    // A located name in Latin letters ("Hangzhou") to the listed Chinese name whose pinyin
    // it spells; any other name comes back unchanged.
    static std::string convertToChineseFromEnglishName(const std::string& name);

    const foundation::Value& cities() const { return allCitiesDictionary_; }

  private:
    foundation::Value allCitiesDictionary_;
};
