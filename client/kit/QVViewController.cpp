#include "kit/QVViewController.h"

#include "kit/TextInputTaps.h"
#include "ui/GeometryValue.h"
#include "ui/Keyboard.h"
#include "ui/View.h"

namespace {

// A screen's background picture is a screen of pixels (some 2.8 MB at scale 2): it is held
// only while the screen's view is in a window, so a screen covered by another (under a
// pushed screen, a tab not chosen, the landing screen under the tabs) keeps none, and it is
// asked for again when the screen comes back into the window, before that is drawn. A
// picture handed over by setBackgroundImage is the caller's and stays.
class ScreenBackdropView : public ui::ImageView {
  public:
    std::function<ui::Image()> picture;  // empty: the picture was handed over

    void didMoveToWindow() override {
        ui::ImageView::didMoveToWindow();
        if (!picture) return;
        if (!window()) {
            if (!image().isNull()) setImage({});
        } else if (image().isNull()) {
            if (ui::Image shown = picture(); !shown.isNull()) setImage(shown);
        }
    }
};

}  // namespace

QVViewController::~QVViewController() = default;

void QVViewController::setUp() {
    ui::ViewController::setUp();
    initParams();
}

void QVViewController::keyboardWillShowWithSize(ui::Size, double) {}
void QVViewController::keyboardWillHideWithSize(ui::Size, double) {}

void QVViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    preparedBackgroundImage();
    if (isSetUpForDismissKeyboard()) setUpForDismissKeyboard();
    initLoadedView();
}

void QVViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    willAppear();
}

void QVViewController::preparedBackgroundImage() {
    auto host = view();
    auto backdrop = ui::make<ScreenBackdropView>();
    std::weak_ptr<QVViewController> weak = std::static_pointer_cast<QVViewController>(shared_from_this());
    backdrop->picture = [weak] {
        auto self = weak.lock();
        return self ? self->backgroundImage() : ui::Image();
    };
    backgroundImageView_ = backdrop;
    backgroundImageView_->setImage(backgroundImage());
    backgroundImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    host->addSubview(backgroundImageView_);
    // Pinned to the view's four edges, whatever size the view takes later.
    backgroundImageView_->makeLayoutRule([](const ui::Rect& superviewBounds) {
        return ui::Rect{0, 0, superviewBounds.size.width, superviewBounds.size.height};
    });
    backgroundImageView_->applyLayoutRule();
}

void QVViewController::setBackgroundImage(const ui::Image& image) {
    if (!backgroundImageView_) return;
    static_cast<ScreenBackdropView&>(*backgroundImageView_).picture = nullptr;
    backgroundImageView_->setImage(image);
}

void QVViewController::setUpForDismissKeyboard() {
    singleTapGR_ = std::make_shared<ui::TapGestureRecognizer>();
    singleTapFilter_ = text_input_taps::leaveToTextInputs();
    singleTapGR_->setDelegate(singleTapFilter_);
    std::weak_ptr<QVViewController> weak = std::static_pointer_cast<QVViewController>(shared_from_this());
    singleTapGR_->addTarget([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->tapAnyWhereToDismissKeyboard();
    });
    addObserver<QVViewController>(
        ui::kKeyboardWillShowNotification,
        [](QVViewController& self, const foundation::Notification& n) { self.handleKeyboardWillShow(n); });
    addObserver<QVViewController>(
        ui::kKeyboardWillHideNotification,
        [](QVViewController& self, const foundation::Notification& n) { self.handleKeyboardWillHide(n); });
}

void QVViewController::handleKeyboardWillShow(const foundation::Notification& note) { handleKeyboard(note, true); }

void QVViewController::handleKeyboardWillHide(const foundation::Notification& note) { handleKeyboard(note, false); }

void QVViewController::handleKeyboard(const foundation::Notification& note, bool show) {
    const ui::Rect end = ui::GeometryValue::rectValue(note.userInfo.objectForKey(ui::kKeyboardFrameEndUserInfoKey));
    ui::Rect converted = end;
    if (isViewLoaded()) converted = view()->convertRectToView(end, nullptr);
    const double duration = note.userInfo.objectForKey(ui::kKeyboardAnimationDurationUserInfoKey).doubleValue();
    if (show) {
        keyboardWillShowWithSize(converted.size, duration);
        if (singleTapGR_ && isViewLoaded()) view()->addGestureRecognizer(singleTapGR_);
    } else {
        keyboardWillHideWithSize(converted.size, duration);
        if (singleTapGR_ && isViewLoaded()) view()->removeGestureRecognizer(singleTapGR_.get());
    }
}

void QVViewController::tapAnyWhereToDismissKeyboard() {
    if (isViewLoaded()) view()->endEditing(true);
}

void QVViewController::removeObserverOfKeyEvent() { observers_.clear(); }

void QVViewController::teardown() {
    if (tornDown_) return;
    tornDown_ = true;
    if (isSetUpForDismissKeyboard()) {
        removeObserverOfKeyEvent();
    } else {
        removeNotification();
    }
}

bool QVViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    return o == ui::InterfaceOrientation::Portrait;
}
