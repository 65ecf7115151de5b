#include "shell/ZJResivedAnalysis.h"

void ZJResivedAnalysis::doAnalysisWithNotificationDictionary(const foundation::Value&) {}
