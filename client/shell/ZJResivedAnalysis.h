#pragma once
// Where every push payload goes: at launch by a push and whenever one arrives. Routing a
// payload to the screen it names is not part of this app yet, so a payload changes
// nothing for now.

#include "foundation/Value.h"

class ZJResivedAnalysis {
  public:
    // `payload` is the push's dictionary, or nil when the app was not started by a push.
    static void doAnalysisWithNotificationDictionary(const foundation::Value& payload);
};
