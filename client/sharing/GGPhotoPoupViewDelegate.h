#pragma once
// What the photo source chooser reports: which of its two buttons was tapped. A delegate
// overrides what it answers to; the bodies here do nothing.

class GGPhotoPoupViewDelegate {
  public:
    virtual ~GGPhotoPoupViewDelegate() = default;
    virtual void didClickPhotoAlbumButton() {}
    virtual void didClickTakePhotoButton() {}
};
