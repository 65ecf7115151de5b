#pragma once
// What the full and the compact post header share: the three reply filters and the author
// line.

#include <memory>
#include <string>
#include <vector>

#include "circles/GGGroupDetailTypeItem.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace post_header {

// "全部" (tag 0, selected), "专家说" (1) and "楼主说" (2) across `typeView`, each reporting
// through `action`, inserted below the view's subview with tag 101.
std::vector<std::shared_ptr<GGGroupDetailTypeItem>> makeTypeItems(
    ui::View& typeView, const std::shared_ptr<GGGroupDetailTypeItem::TapAction>& action);
// Selects the item with `tag`, deselects the others.
void selectTypeItem(const std::vector<std::shared_ptr<GGGroupDetailTypeItem>>& items, int tag);
void setTypeCounts(const std::vector<std::shared_ptr<GGGroupDetailTypeItem>>& items, int all, int experts, int owners);
// The name label takes its text's width, the time label its own and sits 10 points right
// of the name.
void setAuthorLine(ui::Label* name, ui::Label* tips, ui::Label* time, const std::string& nameText,
                   const std::string& tipsText, const std::string& timeText);

}  // namespace post_header
