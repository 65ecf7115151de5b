#pragma once
// What the ready-made topic list asks of its screen.

#include <string>

class GGShareTopicsViewDelegate {
  public:
    virtual ~GGShareTopicsViewDelegate() = default;
    virtual long shareTopicsNumberOfItemsInTopics() = 0;
    virtual std::string shareTopicsTitleAtIndex(long index) = 0;
    virtual void shareTopicsSelectedTopicsAtIndex(long index) = 0;
    virtual void shareTopicsSelectedUserDefineTopics() = 0;
};
