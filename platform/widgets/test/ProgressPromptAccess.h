#pragma once
// Test side of the app-wide progress prompt (its record is read through ProgressPrompt).

#include "widgets/ProgressPrompt.h"

namespace widgets::test {

struct ProgressPromptAccess {
    // No overlay, an empty record.
    static void resetAppPrompts() { ProgressPrompt::resetAppPrompts(); }
};

}  // namespace widgets::test
