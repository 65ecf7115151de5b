#include "campus/GGCircleViewController.h"

void GGCircleViewController::showKeptPageNote() {
    // The notice line of the feed, without a tap: the next pull that reaches the server
    // takes it down with the old rows.
    addTipsViewWithMessage(kKeptPageText, -1);
}
