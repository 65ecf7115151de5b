#pragma once
// Told when a ZJSegmentView changes side (0 left, 1 right). Optional: not overriding it
// means not being told.

class ZJSegmentViewDelegate {
  public:
    virtual ~ZJSegmentViewDelegate() = default;
    virtual void zjSegmentViewDidSelectedIndex(long /*index*/) {}
};
