// The door's questions about a screen that may be of any feature.
#include "common/FeatureRoutes.h"

#include "campus/GGPostViewController.h"
#include "circles/GGGroupReplyViewController.h"
#include "circles/ZJCirclePostController.h"
#include "meetings/GGPostMeetingViewController.h"

namespace FeatureRoutes {

// Tries the known composer types in turn, and the first match gives the answer. A screen of some
// other type answers false, so a new screen that holds drafts has to be added here.
bool hasUnsentDraft(const ui::ViewController& screen) {
    if (const auto* composer = dynamic_cast<const GGPostMeetingViewController*>(&screen)) return composer->hasContent();
    if (const auto* reply = dynamic_cast<const GGGroupReplyViewController*>(&screen)) return reply->hasUnsentDraft();
    if (const auto* post = dynamic_cast<const ZJCirclePostController*>(&screen)) return post->hasUnsentDraft();
    const auto* composer = dynamic_cast<const GGPostViewController*>(&screen);
    // The view check comes first: a composer whose view is not loaded answers false without being
    // asked for its draft.
    return composer && composer->isViewLoaded() && composer->hasDraft();
}

}  // namespace FeatureRoutes
