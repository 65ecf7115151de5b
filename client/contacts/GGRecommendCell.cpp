/*
 * Builds, fills and measures a row about one user and sends the follow or unfollow its button asks
 * for. A list obtains the cell from cellFromNib, sets its user, path, list type and delegate, and
 * then calls layoutCellSubviews. A tap on the button runs toggle, whose accepted reply writes the
 * flag into the user object, then repaints the button and tells the delegate if the row still
 * holds that object. Drawing and cellHeightWith take texts and label heights from the same
 * helpers, but each adds its own spacing.
 */
#include "contacts/GGRecommendCell.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "core/ViewImageLoader.h"
#include "foundation/Value.h"
#include "kit/GGSeparatorView.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "ui/ViewController.h"

namespace {

// The name's top of 12 plus its height of 20; the second line starts 2 below, at 34, and
// cellHeightWith counts from the same edge.
constexpr double kNameBottom = 32;

std::shared_ptr<ui::Label> recommendLabel(const ui::Rect& frame, double size, ui::Color color) {
    auto l = ui::make<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(color);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

void buildGGRecommendCellNib(ui::NibContext& nib) {
    auto cell = ui::make<GGRecommendCell>(ui::Rect{0, 0, 320, 80}, ui::TableViewCellStyle::Default,
                                          GGRecommendCell::kReuseIdentifier);
    const auto& content = cell->contentView();
    auto avatar = ui::make<ui::ImageView>(ui::Rect{12, 12, 44, 44});
    auto name = recommendLabel(ui::Rect{66, 12, 170, 20}, 15, ui::Color::rgb255(51, 51, 51));
    auto mark = recommendLabel(ui::Rect{240, 15, 36, 15}, 10, ui::Color::white());
    mark->setTextAlignment(ui::TextAlignment::Center);
    mark->setBackgroundColor(ui::Color::rgb255(255, 153, 51));
    auto sub = recommendLabel(ui::Rect{66, kNameBottom + 2, 170, 16}, 12, ui::Color::rgb255(145, 145, 145));
    sub->setNumberOfLines(0);
    auto detail = recommendLabel(ui::Rect{66, 52, 170, 16}, 12, ui::Color::rgb255(120, 120, 120));
    detail->setNumberOfLines(0);
    auto toggle = ui::make<ui::Button>(ui::Rect{246, 20, 62, 28});
    if (auto title = toggle->titleLabel()) title->setFont(ui::Font::systemFont(13));
    auto line = ui::make<GGSeparatorView>();
    line->setFrame(ui::Rect{12, 79, 308, 0.5});
    line->setBackgroundColor(ui::Color::rgb255(213, 213, 213));
    for (const auto& v :
         std::initializer_list<std::shared_ptr<ui::View>>{avatar, name, mark, sub, detail, toggle, line})
        content->addSubview(v);
    // These members are weak: the content view owns the views, so they last while they stay in it,
    // and a use has to lock them first.
    cell->headerImageView = avatar;
    cell->nameLabel = name;
    cell->markLabel = mark;
    cell->subLabel = sub;
    cell->detailLabel = detail;
    cell->followStateButton = toggle;
    cell->separatorView = line;
    // The closure is kept by a button inside the cell, so a strong pointer would close a ring of
    // owners and the cell would never be freed.
    std::weak_ptr<GGRecommendCell> weak = cell;
    // The avatar asks the list for the user's page.
    avatar->setUserInteractionEnabled(true);
    auto tap = ui::make<ui::Button>(avatar->bounds());
    tap->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto me = weak.lock()) me->showTeacherAction();
    });
    avatar->addSubview(tap);
    cell->setBackgroundColor(ui::Color::white());
    nib.addTopLevel(cell);
}

// Wraps the text at the label's present width with a height limit of 100000, in effect none, so
// the width has to be set before. Rounding up, 28.6 to 29, keeps the last line from being cut.
double recommendFittedHeight(ui::Label& l) { return std::ceil(l.sizeThatFits({l.frame().width(), 100000}).height); }

}  // namespace

GGRecommendCell::~GGRecommendCell() = default;

std::shared_ptr<GGRecommendCell> GGRecommendCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGRecommendCellNib); });
    auto cell = ui::NibRegistry::loadAs<GGRecommendCell>(kNibName);
    if (cell) cell->awakeFromNib();
    return cell;
}

void GGRecommendCell::awakeFromNib() {
    if (auto avatar = headerImageView.lock()) {
        avatar->layer().setCornerRadius(4);
        avatar->setClipsToBounds(true);
    }
    if (auto mark = markLabel.lock()) {
        mark->layer().setCornerRadius(2);
        mark->setClipsToBounds(true);
        mark->sizeToFit();
    }
}

// Codes without a case, 0 and 1 among them, give the empty text, which hides the mark in
// layoutCellSubviews and widens the name in widestName.
std::string GGRecommendCell::roleMark(long long role) {
    switch (role) {
        case 2: return "级长";
        case 3: return "校长";
        case 4: return "辅导员";
        case 5: return "班主任";
        case 6: return "专家";
        default: return "";
    }
}

// Keeps the name clear of the follow button at x 246: unmarked, it ends by 66 + 170 = 236; marked,
// by 66 + 135 = 201, with the mark starting at 203.
double GGRecommendCell::widestName(long long role) { return roleMark(role).empty() ? 170 : 135; }

std::string GGRecommendCell::secondLine(const GGUserItem& u) {
    const std::string school = shownText(u.compName);
    if (!school.empty()) return school;
    // Without a first grade the line stays empty, city or not; with a grade that has no title, the
    // city stands alone.
    const foundation::Array* grades = u.grades.asArray();
    if (!grades || grades->empty()) return school;
    const auto title = GGUtil::getGradesTitle(grades->front().integerValue());
    return shownText(u.cityName) + title.value_or("");
}

GGRecommendCell::ShownName GGRecommendCell::shownName(const foundation::Value& name,
                                                      const foundation::Value& nickName) {
    const auto shows = [](const foundation::Value& v) { return v.isString() && outside_text::hasVisible(v.view()); };
    if (shows(name)) return ShownName::Name;
    return shows(nickName) ? ShownName::NickName : ShownName::None;
}

void GGRecommendCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    setBackgroundColor(highlighted ? ui::Color::rgb255(231, 231, 231) : ui::Color::white());
}

// Repaints the button and rebinds its tap for the state given. Both branches set the same
// properties, because the button is reused and anything left out would keep the look of the other
// state.
void GGRecommendCell::setupFollowStatButtonisFollowed(bool followed) {
    followed_ = followed;
    auto button = followStateButton.lock();
    if (!button) return;
    if (followed) {
        button->setImage(ui::Image(), ui::ControlState::Normal);
        button->setImage(ui::Image(), ui::ControlState::Highlighted);
        button->setBackgroundImage(ui::Image::named("bg_sinup_normal"), ui::ControlState::Normal);
        button->setBackgroundImage(ui::Image::named("bg_sinup_selected"), ui::ControlState::Highlighted);
        button->setTitle(std::string("已关注"), ui::ControlState::Normal);
        button->setTitleColor(ui::Color::rgb255(145, 145, 145), ui::ControlState::Normal);
        button->setTitleEdgeInsets({0, 0, 0, 0});
    } else {
        button->setImage(ui::Image::named("icon_follow"), ui::ControlState::Normal);
        button->setImage(ui::Image::named("icon_follow"), ui::ControlState::Highlighted);
        button->setBackgroundImage(ui::Image::named("bg_login_normal"), ui::ControlState::Normal);
        button->setBackgroundImage(ui::Image::named("bg_login_selected"), ui::ControlState::Highlighted);
        button->setTitle(std::string("关注"), ui::ControlState::Normal);
        button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
        button->setTitleEdgeInsets({0, 1, 0, 0});
    }
    // Exactly one of the two actions answers a tap.
    if (followAction_) button->removeTarget(followAction_);
    std::weak_ptr<GGRecommendCell> weak = std::static_pointer_cast<GGRecommendCell>(shared_from_this());
    // The closure remembers the state drawn here, so a tap on 已关注 unfollows and a tap on 关注
    // follows; the id is kept so that the next repaint can remove this action.
    followAction_ = button->addTarget(ui::ControlEvent::TouchUpInside, [weak, followed](ui::Control&) {
        auto me = weak.lock();
        if (!me) return;
        if (followed) {
            me->unFollowTeacher();
        } else {
            me->followTeacher();
        }
    });
}

void GGRecommendCell::layoutCellSubviews() {
    if (!user) return;
    const long long role = user->role.integerValue();
    if (auto avatar = headerImageView.lock())
        ViewImageLoader::setImageForView(
            avatar, user->imageUrl,
            foundation::Value(user->role.boolValue() ? "placeholder_header_teacher" : "placeholder_header_student"));
    auto name = nameLabel.lock();
    if (name) {
        const foundation::Value userName = user->userName();
        switch (shownName(userName, user->nickName)) {
            case ShownName::Name: name->setText(shownText(userName)); break;
            case ShownName::NickName: name->setText(shownText(user->nickName)); break;
            case ShownName::None: name->setText(std::string()); break;
        }
    }
    setupFollowStatButtonisFollowed(user->isFollowed1.boolValue());
    auto mark = markLabel.lock();
    const std::string markText = roleMark(role);
    if (mark) {
        mark->setHidden(markText.empty());
        mark->setText(markText);
        if (!markText.empty()) {
            // Measures the text with ample width, then adds 6 as margin around the centred words:
            // a measured 30.2 becomes 31 + 6 = 37.
            ui::Rect f = mark->frame();
            f.size.width = std::ceil(mark->sizeThatFits({1000, f.height()}).width) + 6;
            mark->setFrame(f);
        }
    }
    if (name) {
        // The name shrinks to its text but never passes widestName, and the mark follows 2 points
        // after its end: a name 45 wide ends at 66 + 45 = 111 and puts the mark at 113.
        ui::Rect f = name->frame();
        const double fits = std::ceil(name->sizeThatFits({f.width(), f.height()}).width);
        f.size.width = std::min(widestName(role), fits);
        name->setFrame(f);
        if (mark) {
            ui::Rect m = mark->frame();
            m.origin.x = f.maxX() + 2;
            mark->setFrame(m);
        }
    }
    if (auto button = followStateButton.lock()) {
        // Role 0 in a list of type 1 gets no button at all; otherwise only the signed-in user's
        // own row hides it, ids being compared as text. With nobody signed in the button shows.
        if (role == 0 && listCellType == 1) {
            button->setHidden(true);
        } else {
            auto me = SessionStore::currentUser();
            button->setHidden(me && user->userId.description() == me->userId.description());
        }
    }
    auto sub = subLabel.lock();
    auto detail = detailLabel.lock();
    if (sub) {
        sub->setText(secondLine(*user));
        ui::Rect f = sub->frame();
        f.size.height = recommendFittedHeight(*sub);
        sub->setFrame(f);
    }
    if (detail) {
        ui::Rect f = detail->frame();
        if (sub) f.origin.y = sub->frame().maxY() + 3;
        detail->setFrame(f);
        detail->setText(shownText(user->signature));
        f.size.height = recommendFittedHeight(*detail);
        detail->setFrame(f);
        if (auto line = separatorView.lock()) {
            ui::Rect l = line->frame();
            l.origin.y = f.maxY() + 13;
            line->setFrame(l);
        }
    }
}

double GGRecommendCell::cellHeightWith(const std::shared_ptr<GGUserItem>& u) {
    if (!u) return 0;
    // One cell, made on the first call and kept, serves as a ruler for all later calls; its labels
    // have the builder's width of 170, which layoutCellSubviews leaves alone in the rows too.
    static std::shared_ptr<GGRecommendCell> prototype = cellFromNib();
    auto sub = prototype->subLabel.lock();
    auto detail = prototype->detailLabel.lock();
    if (!sub || !detail) return 0;
    sub->setText(secondLine(*u));
    detail->setText(shownText(u->signature));
    return kNameBottom + recommendFittedHeight(*sub) + recommendFittedHeight(*detail) + 2 + 19;
}

void GGRecommendCell::followTeacher() { toggle(true); }

void GGRecommendCell::unFollowTeacher() { toggle(false); }

void GGRecommendCell::toggle(bool follow) {
    // A follow of nobody in particular is never sent.
    if (!user || !outside_text::hasVisible(outside_text::text(user->userId))) return;
    // The row sends for the screen that shows it (the results table of a search may be off
    // the screen's views: then its list, when that is a screen); a row of no screen sends
    // nothing.
    auto screen = screenHolding(*this);
    if (!screen) screen = std::dynamic_pointer_cast<ui::ViewController>(delegate.lock());
    if (!screen) return;
    auto button = followStateButton.lock();
    if (button) button->setUserInteractionEnabled(false);
    foundation::Dictionary parameters;
    parameters["uId"] = foundation::Value(outside_text::text(user->userId));
    std::weak_ptr<GGRecommendCell> weak = std::static_pointer_cast<GGRecommendCell>(shared_from_this());
    // The strong reference keeps this user alive until the reply, even if the row is filled anew
    // or freed, while the row itself is held only weakly.
    std::shared_ptr<GGUserItem> target = user;
    auto request = ScreenRequest::get(follow ? kFollowPath : kUnfollowPath, foundation::Value(std::move(parameters)));
    // A refused follow leaves the toggle as it was without a word; a refused unfollow says why.
    if (follow) request.quietRefusal();
    // The flag follows the server whoever listens, so a row filled again shows it.
    request.heardAfterClose()
        .onEnd([weak] {
            if (auto me = weak.lock())
                if (auto b = me->followStateButton.lock()) b->setUserInteractionEnabled(true);
        })
        .send(*screen, [weak, target, follow](ReplyEnvelope&) {
            // The flag is written before the row is looked at, so the user object takes the new
            // state even when the row has gone or shows another user. The test after it compares
            // objects, not ids.
            target->isFollowed1 = foundation::Value(follow ? "1" : "0");
            auto me = weak.lock();
            if (!me || me->user != target) return;  // the row shows someone else by now
            me->setupFollowStatButtonisFollowed(follow);
            if (auto d = me->delegate.lock()) {
                if (follow) {
                    d->didFollowUser(target, me->indexPath);
                } else {
                    d->didUnFollowUser(target, me->indexPath);
                }
            }
        });
}

void GGRecommendCell::showTeacherAction() {
    if (auto d = delegate.lock()) d->showTeacherDetail(user);
}
