#pragma once
// The hidden-callback protocol of the progress prompt overlay.

namespace widgets {

class ProgressPrompt;

class ProgressPromptDelegate {
  public:
    virtual ~ProgressPromptDelegate() = default;
    // Sent once the overlay has finished hiding (after its completion block).
    virtual void hudWasHidden(ProgressPrompt& hud) = 0;
};

}  // namespace widgets
