/*
 * Searches a view tree for what shows in it, by text or by tag. visibleViews flattens the tree
 * into a list from back to front, and the other searches walk that list. The text searches put
 * each view in it to textOf, which asks the registered readers, shared by the whole process,
 * before its built-in rules. Results are shared pointers taken at the time of the call, so they do
 * not follow later changes to the tree.
 */
#include "ui/test/Finders.h"

#include <mutex>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

namespace ui::test {

namespace {

// Built on first use, so a reader can be registered even while other static objects are still
// being initialised.
std::vector<TextReader>& readers() {
    static std::vector<TextReader> list;
    return list;
}

std::shared_ptr<View> rootOr(const std::shared_ptr<View>& root) { return root ? root : Window::keyWindow(); }

// A parent goes in before its subviews because it is drawn behind them. Returning early drops the
// whole subtree. Alpha is tested per view and not multiplied down the tree: 0.05 inside a parent
// at 0.1 still counts.
void collect(const std::shared_ptr<View>& v, std::vector<std::shared_ptr<View>>& out) {
    if (!v || v->isHidden() || v->alpha() < 0.01) return;
    out.push_back(v);
    for (const auto& sub : v->subviews()) collect(sub, out);
}

}  // namespace

void registerTextReader(TextReader reader) { readers().push_back(std::move(reader)); }

std::optional<std::string> textOf(const View& view) {
    // A reader that answers nullopt passes the view on, while an empty string is an answer and
    // ends the search.
    for (auto it = readers().rbegin(); it != readers().rend(); ++it)
        if (auto text = (*it)(view)) return text;
    // A field reads as a person sees it: its text, or the placeholder while empty.
    if (auto* field = dynamic_cast<const TextField*>(&view)) {
        if (field->hasText()) return field->displayedText();
        return field->placeholder();
    }
    if (auto* textView = dynamic_cast<const TextView*>(&view)) return textView->text();
    if (auto* label = dynamic_cast<const Label*>(&view)) {
        // A button's title label is part of the button: the button answers for it.
        if (std::dynamic_pointer_cast<Button>(label->superview())) return std::nullopt;
        return label->text();
    }
    if (auto* button = dynamic_cast<const Button*>(&view)) {
        // An attributed title wins over the plain one.
        if (auto attributed = button->currentAttributedTitle()) return attributed->string();
        return button->currentTitle();
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<View>> visibleViews(const std::shared_ptr<View>& root) {
    std::vector<std::shared_ptr<View>> out;
    collect(rootOr(root), out);
    return out;
}

std::vector<std::shared_ptr<View>> findAllByText(const std::string& text, const std::shared_ptr<View>& root) {
    std::vector<std::shared_ptr<View>> out;
    for (auto& v : visibleViews(root))
        if (auto t = textOf(*v); t && *t == text) out.push_back(v);
    return out;
}

std::shared_ptr<View> findByText(const std::string& text, const std::shared_ptr<View>& root) {
    auto all = findAllByText(text, root);
    // The last match is the front-most. A subview that shows the same text as its parent therefore
    // wins over the parent.
    return all.empty() ? nullptr : all.back();
}

std::shared_ptr<View> findByTextContaining(const std::string& part, const std::shared_ptr<View>& root) {
    std::shared_ptr<View> found;
    // Later matches overwrite earlier ones, which leaves the front-most. An empty `part` matches
    // any view that has text, even empty text.
    for (auto& v : visibleViews(root))
        if (auto t = textOf(*v); t && t->find(part) != std::string::npos) found = v;
    return found;
}

bool isTextShown(const std::string& text, const std::shared_ptr<View>& root) {
    return findByText(text, root) != nullptr;
}

std::vector<std::string> shownTexts(const std::shared_ptr<View>& root) {
    std::vector<std::string> out;
    for (auto& v : visibleViews(root))
        if (auto t = textOf(*v); t && !t->empty()) out.push_back(*t);
    return out;
}

std::shared_ptr<View> findByTag(int tag, const std::shared_ptr<View>& root) {
    for (auto& v : visibleViews(root))
        if (v->tag() == tag) return v;
    return nullptr;
}

}  // namespace ui::test
