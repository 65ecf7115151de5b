#pragma once
// Rows that show a relative time ("n分钟前") are as old as when they were drawn. A list screen
// calls this from viewDidAppear so that, back from another screen, the rows in view are drawn
// again against the clock. It only redraws the rows already there and asks for nothing.

#include "ui/TableView.h"

void renewVisibleRowTimes(ui::TableView* table);
