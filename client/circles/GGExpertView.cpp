/*
 * Loads the badge from another view's interface and shows the number of experts in it.
 */
#include "circles/GGExpertView.h"

#include <fmt/format.h>

#include "circles/GGGroupDetailHeaderView.h"
#include "ui/NibRegistry.h"

std::shared_ptr<GGExpertView> GGExpertView::expertView() {
    // loadAs looks the interface up by name, so it has to be registered first.
    GGGroupDetailHeaderView::registerNib();
    return ui::NibRegistry::loadAs<GGExpertView>(GGGroupDetailHeaderView::kNibName, nullptr, 3);
}

GGExpertView::~GGExpertView() = default;

void GGExpertView::setExpertsNumber(int number) {
    if (number == 0) {
        setHidden(true);
        return;
    }
    // Brings the badge back after an earlier 0.
    setHidden(false);
    if (auto label = expertsLabel()) label->setText(fmt::format(fmt::runtime(kFormat), number));
}
