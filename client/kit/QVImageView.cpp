/*
 * Shows a remote picture with a spinner over the view while it loads, and passes taps to a block
 * held weakly. setUp runs the prepare steps, which create the spinner and the tap recogniser.
 * setImageWithURLRequest shows the placeholder, takes a new loadGeneration_ and starts the load;
 * the handler acts only if that number is still current. setImage raises the same counter, which
 * is how a picture set by hand outdates a running load.
 */
#include "kit/QVImageView.h"

#include <utility>

#include "foundation/Value.h"
#include "net/HttpErrors.h"
#include "ui/RemoteImage.h"

QVImageView::~QVImageView() = default;

void QVImageView::setUp() {
    ui::ImageView::setUp();
    prepared();
}

void QVImageView::prepared() {
    paramsPrepared();
    activityIndicatorPrepared();
    tapGesturePrepared();
}

// Replaces whatever was there, so caller data has to be set after prepared().
void QVImageView::paramsPrepared() { userInfo_ = foundation::Dictionary{}; }

void QVImageView::activityIndicatorPrepared() {
    activityIndicator_ = ui::make<ui::ActivityIndicatorView>(ui::Rect{0, 0, 20, 20}, ui::ActivityIndicatorStyle::Gray);
    activityIndicator_->setColor(ui::Color::red());
    const ui::Size size = frame().size;
    activityIndicator_->setCenter({size.width / 2, size.height / 2});
    activityIndicator_->setAutoresizingMask(
        ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
        ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    addSubview(activityIndicator_);
    activityIndicator_->startAnimating();
}

void QVImageView::tapGesturePrepared() {
    tapGesture_ = std::make_shared<ui::TapGestureRecognizer>();
    tapGesture_->addTarget<QVImageView>(std::static_pointer_cast<QVImageView>(self()),
                                        [](QVImageView& v, ui::GestureRecognizer& g) { v.tapAction(g); });
    setUserInteractionEnabled(true);
    addGestureRecognizer(tapGesture_);
}

void QVImageView::setImageWithURLRequest(const net::HttpRequest& request, const ui::Image& placeholderImage,
                                         CompleteBlock completeBlock) {
    // An earlier success took the spinner out of the view, so a new load puts it back. After a
    // failure it is still in place and this is skipped.
    if (activityIndicator_ && activityIndicator_->superview().get() != this) {
        const ui::Size size = frame().size;
        activityIndicator_->setCenter({size.width / 2, size.height / 2});
        addSubview(activityIndicator_);
        if (!activityIndicator_->isAnimating()) activityIndicator_->startAnimating();
    }
    setImage(placeholderImage);  // before the new generation: it cancels only earlier loads

    // If the counter was 4, the placeholder made it 5 and this load gets 6. Any later setImage
    // moves it to 7 or beyond, and the handler holding 6 then returns without touching the view or
    // running the block.
    const unsigned long long generation = ++loadGeneration_;
    // Held weakly, so a running load does not keep a discarded view alive.
    std::weak_ptr<QVImageView> weak = std::static_pointer_cast<QVImageView>(self());
    auto block = std::make_shared<CompleteBlock>(std::move(completeBlock));
    ui::loadRemoteImage(
        request.url, ui::drawnPixels(*this),
        [weak, generation, request, block](const net::ImageCache::Result& result, const ui::Image& image) {
            auto me = weak.lock();
            if (!me || me->loadGeneration_ != generation) return;
            if (image) {
                if (auto spinner = me->activityIndicator_) {
                    spinner->stopAnimating();
                    spinner->removeFromSuperview();
                }
                // This raises the counter again, which is harmless as the check has passed. The
                // block runs last, so it can start another load that brings the spinner back.
                me->setImage(image);
                std::optional<net::HttpResponse> response;
                if (*block) (*block)(false, request, response, image, std::nullopt);
                return;
            }
            foundation::Error error;
            std::optional<net::HttpResponse> response;
            if (result.error) {
                error = *result.error;
                // An error without a positive HTTP status leaves the response empty.
                if (const long status = net::httpStatus(error); status > 0)
                    response = net::HttpResponse{.status = status, .body = net::replyBody(error), .json = {}};
            } else {
                error = {"image", 0, "the reply is not a picture"};
                if (result.bytes) response = net::HttpResponse{.status = 200, .body = *result.bytes, .json = {}};
            }
            if (*block) (*block)(true, request, response, ui::Image(), error);
        });
}

void QVImageView::setImage(ui::Image image) {
    ++loadGeneration_;
    ui::ImageView::setImage(std::move(image));
}

void QVImageView::tapAction(ui::GestureRecognizer&) {
    // The locked pointer keeps the block alive for the whole call, even if the block makes its
    // owner let go of it. The inner test matters because calling an empty std::function throws.
    if (auto block = clickBlock_.lock())
        if (*block) (*block)(tag(), userInfo_);
}
