#pragma once
// What the city chooser tells the screen that opened it.

#include <string>

class CityViewControllerDelegate {
  public:
    virtual ~CityViewControllerDelegate() = default;
    // The user chose this city.
    virtual void didSelectedCityWithName(const std::string& name) = 0;
};
