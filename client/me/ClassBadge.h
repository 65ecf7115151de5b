#pragma once
// The verification state of a class as the profile editor's rows show it: the class's
// `isJoined` (1 joined, 2 waiting for the head teacher, 0 refused) gives the badge and the
// grey of the texts. The class name a server sends may begin with "null" where it could
// not name the grade; the grade's own title then takes each "null".

#include <string>

#include "core/GGClassItem.h"
#include "ui/Color.h"
#include "ui/Label.h"

namespace ClassBadge {

inline constexpr ui::Color kGreyText = ui::Color::rgb255(103, 103, 103);

// The class's name, with each "null" of a name that begins so replaced by its grade title.
std::string classText(const GGClassItem& item);
// Hides the badge for a joined class; otherwise shows "验证失败" (74 pt, grey) or "验证中"
// (60 pt, red) with its border. Answers whether the class is joined.
bool applyBadge(ui::Label& badge, const GGClassItem& item);
// 2 (waiting) for a class under verification; a missing class counts as 0.
bool isWaiting(const GGClassItem* item);

}  // namespace ClassBadge
