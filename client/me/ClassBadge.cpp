/*
 * Turns a class item into what a row shows: classText() repairs the name, applyBadge() styles the
 * badge from isJoined, and isWaiting() tests for state 2 alone.
 */
#include "me/ClassBadge.h"

#include "core/GGUtil.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Layer.h"

namespace ClassBadge {

std::string classText(const GGClassItem& item) {
    std::string text = shownText(item.className);
    if (!text.starts_with("null") || item.gradeNumber.isNilOrNull()) return text;
    const auto title = GGUtil::getGradesTitle(item.gradeNumber.integerValue());
    // A grade without a title gives an empty string, so each "null" is simply dropped.
    const std::string grade = title.value_or("");
    std::string out;
    // With the grade title "三年级", "null2班" becomes "三年级2班". Inserted text is not scanned again.
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, 4, "null") == 0) {
            out += grade;
            at += 4;
        } else {
            out += text[at++];
        }
    }
    return out;
}

bool applyBadge(ui::Label& badge, const GGClassItem& item) {
    const long long state = item.isJoined.integerValue();
    if (state == 1) {
        badge.setHidden(true);
        return true;
    }
    // Only 0 counts as failed; a state other than 0 and 1 gets the waiting badge.
    const bool failed = state == 0;
    const ui::Color colour = failed ? ui::Color::rgb255(194, 194, 194) : ui::Color::rgb255(255, 97, 101);
    badge.setHidden(false);
    badge.setText(failed ? "验证失败" : "验证中");
    QVView::setWidth(badge, failed ? 74 : 60);
    badge.setTextColor(colour);
    badge.layer().setBorderColor(colour);
    return false;
}

bool isWaiting(const GGClassItem* item) { return item && item->isJoined.integerValue() == 2; }

}  // namespace ClassBadge
