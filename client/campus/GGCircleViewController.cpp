#include "campus/GGCircleViewController.h"

#include "ui/Font.h"
#include "ui/Label.h"

std::vector<std::shared_ptr<ui::View>> GGCircleViewController::getQVHeaderMidViewsGroup() {
    auto label = createNavLabelWithFont(ui::Font::boldSystemFont(17));
    label->setText(kTitle);
    return {label};
}
