#pragma once
// An image view that loads its picture from a URL, shows a spinner while loading, and
// reports taps with a block and a dictionary of caller data.
//
// The click block is not owned by the view: the caller keeps the shared_ptr, and a tap
// after the caller dropped it does nothing.

#include <functional>
#include <memory>
#include <optional>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "net/HttpRequest.h"
#include "net/HttpResponse.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"

class QVImageView : public ui::ImageView {
  public:
    using ClickBlock = std::function<void(int tag, foundation::Value& userInfo)>;
    // (failed, request, response, image, error): failed is false with the image, true with
    // the error. The image cache hands over bytes rather than replies, so the response is
    // there only for a failure that has one (a failure status, or bytes that are no picture).
    using CompleteBlock = std::function<void(bool failed, const net::HttpRequest& request,
                                             const std::optional<net::HttpResponse>& response, const ui::Image& image,
                                             const std::optional<foundation::Error>& error)>;

    QVImageView() = default;
    ~QVImageView() override;
    // initWithFrame:: the platform's initialiser, then prepared.
    void setUp() override;

    // paramsPrepared, activityIndicatorPrepared, tapGesturePrepared.
    virtual void prepared();
    // userInfo becomes a new empty dictionary.
    virtual void paramsPrepared();
    // A grey, red-tinted spinner in the middle, spinning from creation on.
    virtual void activityIndicatorPrepared();
    // The tap recogniser (the view takes touches from here on).
    virtual void tapGesturePrepared();

    // Shows the placeholder and loads the picture of request.url through the image cache,
    // decoded off the main loop; the end is handled on the main loop, always after this call.
    // Success: spinner stopped and removed, picture shown, block(false, ...). Failure:
    // block(true, ...); the placeholder and the spinner stay. A load started later for this
    // view supersedes an earlier one, whose end is then ignored. An empty block is not run.
    void setImageWithURLRequest(const net::HttpRequest& request, const ui::Image& placeholderImage,
                                CompleteBlock completeBlock);
    // A picture set here cancels the load in flight: its late end is ignored and its block
    // is not run, so a recycled view keeps the picture it was given.
    void setImage(ui::Image image) override;

    // Runs the click block, if it is still alive, with the tag and userInfo.
    void tapAction(ui::GestureRecognizer& recognizer);

    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    void setActivityIndicator(std::shared_ptr<ui::ActivityIndicatorView> v) { activityIndicator_ = std::move(v); }
    foundation::Value& userInfo() { return userInfo_; }
    const foundation::Value& userInfo() const { return userInfo_; }
    void setUserInfo(foundation::Value info) { userInfo_ = std::move(info); }
    std::shared_ptr<ClickBlock> clickBlock() const { return clickBlock_.lock(); }
    void setClickBlock(std::weak_ptr<ClickBlock> block) { clickBlock_ = std::move(block); }

  private:
    std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    foundation::Value userInfo_;
    std::weak_ptr<ClickBlock> clickBlock_;
    unsigned long long loadGeneration_ = 0;
};
