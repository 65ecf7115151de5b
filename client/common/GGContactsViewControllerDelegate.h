#pragma once
// What the older contacts chooser reports: a created discussion group, and the ticked
// pupils and teachers. Its messages are those of the class address book's delegate, so a
// screen that answers both choosers answers each message once.

#include "common/GGContactViewControllerDelegate.h"

using GGContactsViewControllerDelegate = GGContactViewControllerDelegate;
