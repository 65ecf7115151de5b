#pragma once
// Told after each history page the chat loaded successfully (the group list reloads).

class GGGroupChatViewControllerDelegate {
  public:
    virtual ~GGGroupChatViewControllerDelegate() = default;
    virtual void didSuccessfullLoadData() = 0;
};
