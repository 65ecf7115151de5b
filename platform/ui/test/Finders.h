#pragma once
// Finders over a view tree (the key window's by default). Only views that show count:
// hidden views, views at alpha below 0.01 and their subviews are skipped. Results come in
// drawing order (back to front); the single finders for text answer the front-most match.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/View.h"

namespace ui::test {

// Reads the text a view shows, or nullopt for views without text.
using TextReader = std::function<std::optional<std::string>(const View&)>;
// Readers for more view types. Labels, buttons (current title; a button's title label
// counts as the button), text fields (text, or the placeholder while empty) and text views
// are known; registered readers are asked first, newest first.
void registerTextReader(TextReader reader);
std::optional<std::string> textOf(const View& view);

// Every visible view in the tree, in drawing order. root nullptr: the key window.
std::vector<std::shared_ptr<View>> visibleViews(const std::shared_ptr<View>& root = nullptr);

std::vector<std::shared_ptr<View>> findAllByText(const std::string& text, const std::shared_ptr<View>& root = nullptr);
// The front-most view showing exactly `text`.
std::shared_ptr<View> findByText(const std::string& text, const std::shared_ptr<View>& root = nullptr);
// The front-most view whose text contains `part`.
std::shared_ptr<View> findByTextContaining(const std::string& part, const std::shared_ptr<View>& root = nullptr);
bool isTextShown(const std::string& text, const std::shared_ptr<View>& root = nullptr);
// Every text shown, in drawing order (for failure messages).
std::vector<std::string> shownTexts(const std::shared_ptr<View>& root = nullptr);

// By tag: the first visible one in drawing order.
std::shared_ptr<View> findByTag(int tag, const std::shared_ptr<View>& root = nullptr);

// By type.
template <class T>
std::vector<std::shared_ptr<T>> findAll(const std::shared_ptr<View>& root = nullptr) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& v : visibleViews(root))
        if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
    return out;
}
// The first visible one in drawing order.
template <class T>
std::shared_ptr<T> find(const std::shared_ptr<View>& root = nullptr) {
    auto all = findAll<T>(root);
    return all.empty() ? nullptr : all.front();
}
// The front-most visible one.
template <class T>
std::shared_ptr<T> findFrontMost(const std::shared_ptr<View>& root = nullptr) {
    auto all = findAll<T>(root);
    return all.empty() ? nullptr : all.back();
}

}  // namespace ui::test
