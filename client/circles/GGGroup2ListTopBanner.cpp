/*
 * Builds the circle banner in code on a 320 by 150 base and fills it from plain strings.
 * buildBanner is registered under the nib name, and viewFromNib loads a banner through it with its
 * outlets already set. The list view then attaches its tap handler and calls prepared;
 * setImageWithUrlString writes the circle's data whenever the list is prepared again.
 */
#include "circles/GGGroup2ListTopBanner.h"

#include "circles/CircleNibs.h"
#include "core/ViewImageLoader.h"
#include "ui/Font.h"

namespace {

void buildBanner(ui::NibContext& nib) {
    auto banner = ui::make<GGGroup2ListTopBanner>(ui::Rect{0, 0, 320, 150});
    banner->setBackgroundColor(ui::Color::rgb255(234, 234, 234));
    auto picture = ui::make<ui::ImageView>(ui::Rect{0, 0, 320, 150});
    // prepared scales the picture to fill, so one of another shape overflows its frame; clipping
    // cuts off the excess.
    picture->setClipsToBounds(true);
    picture->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    // 90 + 60 = 150, so the shade reaches the lower edge, behind the white title and counts.
    auto shade = ui::make<ui::View>(ui::Rect{0, 90, 320, 60});
    shade->setBackgroundColor(ui::Color::black().withAlpha(0.35));
    shade->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto title = circle_nibs::label(ui::Rect{15, 96, 200, 24}, 18, ui::Color::white());
    auto only = circle_nibs::label(ui::Rect{220, 98, 90, 20}, 11, ui::Color::white());
    only->setText("仅老师可以加入");
    only->setTextAlignment(ui::TextAlignment::Right);
    // Each count under its word, as the circle cards show theirs: the circle's topics, their
    // replies and its members.
    const auto caption = [](double x, const char* word) {
        // A caption 28 wide that starts at 15 ends at 43, where its count label begins; 115 and
        // 215 lead to 143 and 243 alike. Move both when moving one.
        return circle_nibs::label(ui::Rect{x, 124, 28, 18}, 12, ui::Color::white().withAlpha(0.8), word);
    };
    auto topicsCaption = caption(15, "话题");
    auto repliesCaption = caption(115, "回复");
    auto membersCaption = caption(215, "成员");
    auto today = circle_nibs::label(ui::Rect{43, 124, 62, 18}, 12, ui::Color::white());
    auto articles = circle_nibs::label(ui::Rect{143, 124, 62, 18}, 12, ui::Color::white());
    auto members = circle_nibs::label(ui::Rect{243, 124, 62, 18}, 12, ui::Color::white());
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame(ui::Rect{0, 0, 320, 150});
    button->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    // The order of adding is the order of stacking: the shade lies over the picture, and the
    // button comes last so that it takes a tap anywhere on the banner.
    for (const auto& v :
         std::initializer_list<std::shared_ptr<ui::View>>{picture, shade, title, only, topicsCaption, repliesCaption,
                                                          membersCaption, today, articles, members, button}) {
        banner->addSubview(v);
    }
    // Filled by position, in the order Outlets declares its fields. The weak outlets hold because
    // the subviews were added to the banner first.
    banner->setOutlets({picture, title, only, today, articles, members, button});
    nib.addTopLevel(banner);
}

}  // namespace

void GGGroup2ListTopBanner::registerNib() { circle_nibs::registerOnce<GGGroup2ListTopBanner>(kNibName, buildBanner); }

std::shared_ptr<GGGroup2ListTopBanner> GGGroup2ListTopBanner::viewFromNib() {
    return circle_nibs::load<GGGroup2ListTopBanner>(kNibName, buildBanner);
}

GGGroup2ListTopBanner::~GGGroup2ListTopBanner() = default;

void GGGroup2ListTopBanner::prepared() {
    QVBaseView::prepared();
    if (auto picture = topImageView()) picture->setContentMode(ui::ContentMode::ScaleAspectFill);
}

void GGGroup2ListTopBanner::setImageWithUrlString(const std::optional<std::string>& url, const std::string& title,
                                                  const std::optional<std::string>& newToday,
                                                  const std::optional<std::string>& articls,
                                                  const std::optional<std::string>& membersCount, bool isOnlyTeacher) {
    ViewImageLoader::setImageForView(topImageView(), url ? foundation::Value(*url) : foundation::Value(),
                                     foundation::Value(kPlaceholder));
    if (auto l = titleLabel()) l->setText(title);
    // An absent count turns into 0, but an empty string stays blank, which the page uses for a
    // count its record lacks.
    if (auto l = todayLabel()) l->setText(newToday.value_or("0"));
    if (auto l = articleLabel()) l->setText(articls.value_or("0"));
    if (auto l = memberLabel()) l->setText(membersCount.value_or("0"));
    if (auto l = jurisdictionLabel()) l->setHidden(!isOnlyTeacher);
}
