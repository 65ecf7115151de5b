// The app-wide prompt of ProgressPrompt: one shared overlay in the key window that the
// client's fixed prompts reuse, and the record of what it showed.

#include <mutex>

#include "foundation/RunLoop.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/ProgressPromptIconView.h"

namespace widgets {

namespace {

class AppPromptObserver;

// The state owns the observer because a prompt keeps its delegate only as a weak pointer; without
// this owner the observer would die at once and finished hides would go unnoticed.
struct AppPromptState {
    std::shared_ptr<ProgressPrompt> overlay;
    std::shared_ptr<AppPromptObserver> observer;
    std::vector<AppPromptRecord> log;
    // Index in `log` of the record the overlay shows now.
    std::optional<std::size_t> current;
};

void dropAppPrompts();

AppPromptState& appState() {
    static AppPromptState state;
    static std::once_flag registered;
    std::call_once(registered, [] { foundation::registerTestReset(dropAppPrompts); });
    return state;
}

// The shared reset: the overlay leaves its window quietly and the record starts empty.
void dropAppPrompts() {
    auto& st = appState();
    if (st.overlay) {
        // The delegate goes first, so a hide that ends later cannot reach the observer and touch
        // the fresh state.
        st.overlay->setDelegate({});
        st.overlay->removeFromSuperview();
    }
    st.overlay.reset();
    st.log.clear();
    st.current.reset();
}

// Stamps the end time on the current record once and then forgets the index, so a second call
// changes nothing. It runs when a hide finishes, and also when a new prompt replaces the one
// showing.
void closeCurrentRecord() {
    auto& st = appState();
    if (st.current && *st.current < st.log.size() && !st.log[*st.current].hiddenAt) {
        st.log[*st.current].hiddenAt = foundation::RunLoop::main().now();
    }
    st.current.reset();
}

class AppPromptObserver : public ProgressPromptDelegate {
  public:
    void hudWasHidden(ProgressPrompt& hud) override {
        auto& st = appState();
        if (st.overlay.get() != &hud) return;
        closeCurrentRecord();
        // Moving the pointer to a local empties the shared state before the view is removed, yet
        // keeps the overlay alive until this method returns.
        auto overlay = std::move(st.overlay);
        st.overlay.reset();
        overlay->removeFromSuperview();
    }
};

}  // namespace

// Shows all four kinds through one reused overlay. A success at 10 s followed by an error at 11 s
// closes the first record at 11, and the error asks for its own hide at 13.
void ProgressPrompt::showApp(AppPromptKind kind, const std::string& text, bool gradientMask) {
    auto& st = appState();
    closeCurrentRecord();
    if (!st.observer) st.observer = std::make_shared<AppPromptObserver>();

    std::shared_ptr<ui::View> host = ui::Window::keyWindow();
    if (!st.overlay) {
        // With no key window the overlay takes the screen's bounds and is still configured and
        // recorded; a later call that finds a window adds it there.
        st.overlay = host ? forView(host) : ui::make<ProgressPrompt>(ui::Screen::main().bounds());
        st.overlay->setDelegate(st.observer);
        st.overlay->setAnimationType(Animation::Fade);
        // A sentence too long for one line wraps inside the panel instead of being cut.
        if (auto label = st.overlay->label()) {
            label->setNumberOfLines(0);
            label->setLineBreakMode(ui::LineBreakMode::WordWrap);
        }
    }
    auto& overlay = *st.overlay;
    if (host) {
        if (overlay.superview() != host) overlay.setFrame(host->bounds());
        host->addSubview(st.overlay);  // on top of everything in the window
    }

    const bool spinner = kind == AppPromptKind::Spinner;
    if (spinner) {
        overlay.setMode(Mode::Indeterminate);
    } else {
        // The icon's kind is fixed when it is built, so each text prompt gets a new view.
        overlay.setCustomView(std::make_shared<ProgressPromptIconView>(kind));
        overlay.setMode(Mode::CustomView);
    }
    overlay.setLabelText(text);
    overlay.setDetailsLabelText("");
    overlay.setDimBackground(spinner && gradientMask);
    // Only the spinner takes touches; the text prompts let them through to the views below.
    overlay.setUserInteractionEnabled(spinner);
    overlay.show(true);
    if (!spinner) overlay.hide(true, kAppPromptDuration);

    AppPromptRecord record;
    record.kind = kind;
    record.text = text;
    record.blocksTouches = spinner;
    record.gradientMask = spinner && gradientMask;
    record.shownAt = foundation::RunLoop::main().now();
    st.log.push_back(std::move(record));
    // An index stays valid when the log grows, where a pointer into the vector might not.
    st.current = st.log.size() - 1;
}

void ProgressPrompt::showSpinner(const std::string& text, bool gradientMask) {
    showApp(AppPromptKind::Spinner, text, gradientMask);
}

void ProgressPrompt::showSuccess(const std::string& text) { showApp(AppPromptKind::Success, text, false); }

void ProgressPrompt::showWarning(const std::string& text) { showApp(AppPromptKind::Warning, text, false); }

void ProgressPrompt::showError(const std::string& text) { showApp(AppPromptKind::Error, text, false); }

// The record stays open until the hide finishes and the observer closes it. The local copy keeps
// the overlay alive even if that happens inside the call.
void ProgressPrompt::dismiss() {
    auto overlay = appState().overlay;
    if (overlay) overlay->hide(true);
}

std::shared_ptr<ProgressPrompt> ProgressPrompt::appPrompt() { return appState().overlay; }

bool ProgressPrompt::isAppPromptVisible() {
    auto overlay = appState().overlay;
    return overlay && overlay->isVisible();
}

const std::vector<AppPromptRecord>& ProgressPrompt::appPromptLog() { return appState().log; }

// The pointer refers into the log, so use it before the next prompt or reset.
const AppPromptRecord* ProgressPrompt::lastAppPrompt() {
    const auto& log = appState().log;
    return log.empty() ? nullptr : &log.back();
}

void ProgressPrompt::resetAppPrompts() { dropAppPrompts(); }

}  // namespace widgets
