/*
 * Builds the profile page in code and lays it out for one school. loadView runs the registered
 * builder with this controller as the owner, which gives it both the root view and the outlets;
 * viewDidLoad then fills the labels and stacks picture, name and description from the top. The
 * school is read in viewDidLoad, so it has to be set before the view loads.
 */
#include "campus/GGSchoolDetailViewController.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "core/ViewImageLoader.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"

namespace {

void buildGGSchoolDetailViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGSchoolDetailViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->setBackgroundColor(ui::Color::white());
    auto scroll = ui::make<ui::ScrollView>(root->bounds());
    scroll->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto picture = ui::make<ui::ImageView>(ui::Rect(0, 0, 320, 180));
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    auto name = ui::make<ui::Label>(ui::Rect(12, 186, 296, 24));
    name->setFont(ui::Font::boldSystemFont(17));
    name->setTextColor(ui::Color::rgb255(30, 30, 30));
    name->setBackgroundColor(ui::Color::clear());
    auto desc = ui::make<widgets::LinkLabel>(ui::Rect(12, 214, 296, 22));
    desc->setFont(ui::Font::systemFont(15));
    desc->setNumberOfLines(0);
    desc->setBackgroundColor(ui::Color::clear());
    scroll->addSubview(picture);
    scroll->addSubview(name);
    scroll->addSubview(desc);
    root->addSubview(scroll);
    // The outlets are weak, so the views stay alive through root, which the owner receives as its
    // view.
    if (owner) {
        owner->connect({scroll, name, desc, picture});
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGSchoolDetailViewController::~GGSchoolDetailViewController() = default;

void GGSchoolDetailViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGSchoolDetailViewControllerNib); });
    ui::NibRegistry::load(kNibName, shared_from_this());
    // Falls back to the base view if the builder gave none; the outlets are then empty and
    // viewDidLoad stops early.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGSchoolDetailViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    auto scroll = outlets_.contentScrollView.lock();
    auto name = outlets_.schoolNameLabel.lock();
    auto desc = outlets_.schoolDescriptionLabel.lock();
    auto picture = outlets_.schoolImageView.lock();
    if (!scroll || !name || !desc || !picture) return;
    // Has to precede the measuring below, as the line height changes the height of the text.
    desc->setMinimumLineHeight(22);
    desc->setTextColor(ui::Color::rgb255(50, 50, 50));
    const std::string schoolName = schoolItem_ ? shownText(schoolItem_->schoolName) : std::string();
    configTitleViewWithText(schoolName);
    name->setText(schoolName);
    desc->setText(schoolItem_ ? shownText(schoolItem_->schoolDesc) : std::string());
    QVView::setHeight(
        *desc, std::ceil(desc->sizeThatFits({desc->frame().width(), std::numeric_limits<double>::max()}).height));
    const bool withImage = schoolItem_ && schoolItem_->schoolImages && !schoolItem_->schoolImages->empty();
    if (withImage) {
        ViewImageLoader::setImageForView(picture, schoolItem_->schoolImages->front()->imageUrl,
                                         foundation::Value("placeholder_topic_photo_detail"));
        picture->setHidden(false);
        QVView::setTop(*name, QVView::bottom(*picture) + 6);
    } else {
        picture->setHidden(true);
        // The name moves up from 186 into the place of the hidden picture.
        QVView::setTop(*name, 10);
    }
    // Each position builds on the one before, so the order matters. Below a picture a description
    // 100 tall starts at 186 + 24 + 4 = 214, ends at 314 and makes the page 320 high.
    QVView::setTop(*desc, QVView::bottom(*name) + 4);
    scroll->setContentSize({view()->bounds().width(), QVView::bottom(*desc) + 6});
}
