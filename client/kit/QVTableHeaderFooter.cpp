/*
 * Runs the platform's set-up before prepared(), so a subclass's hook finds the view already set
 * up.
 */
#include "kit/QVTableHeaderFooter.h"

QVTableHeaderFooter::QVTableHeaderFooter(std::string reuseIdentifier)
    : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)) {}

QVTableHeaderFooter::~QVTableHeaderFooter() = default;

void QVTableHeaderFooter::setUp() {
    ui::TableViewHeaderFooterView::setUp();
    prepared();
}
