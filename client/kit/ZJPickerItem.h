/*
 * Keeps a row's label and its value side by side. ZJPickerView reads the title for the wheel and
 * passes the whole item to the confirm block.
 */
#pragma once
// A row of ZJPickerView: the text shown in the wheel and the value handed back.

#include <memory>
#include <string>

#include "foundation/ValueDecl.h"

class ZJPickerItem : public foundation::Object {
  public:
    ZJPickerItem() = default;
    ZJPickerItem(std::string title, foundation::Value value)
        : itemTitle_(std::move(title)), itemValue_(std::move(value)) {}

    // Returns a shared_ptr, the form in which ZJPickerView takes items out of its data.
    static std::shared_ptr<ZJPickerItem> itemWithTitle(std::string title, foundation::Value value) {
        return std::make_shared<ZJPickerItem>(std::move(title), std::move(value));
    }

    const std::string& itemTitle() const { return itemTitle_; }
    // Does not reload a wheel that already shows the item.
    void setItemTitle(std::string title) { itemTitle_ = std::move(title); }
    const foundation::Value& itemValue() const { return itemValue_; }
    void setItemValue(foundation::Value value) { itemValue_ = std::move(value); }

    std::string description() const override { return itemTitle_; }

  private:
    std::string itemTitle_;
    foundation::Value itemValue_;
};
