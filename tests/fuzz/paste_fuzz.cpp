// libFuzzer target: arbitrary bytes on the desktop's clipboard, pasted with Ctrl+V into a
// one-line field and into a text view being edited, a character typed after them, the caret
// walked to either end and back, the paste taken back and made again, then pasted again into
// what it holds and taken back, each drawn as a frame.
// Whatever the clipboard holds (up to its most: a page of one long line, or of 131,072 short
// ones), nothing crashes, the field keeps one line, every step takes bounded time and a length
// limit cuts it between characters, as the pasteboard cuts what is past its most.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/Strings.h"
#include "ui/FrameCheck.h"
#include "ui/Pasteboard.h"
#include "ui/Rendering.h"
#include "ui/TextBoundaries.h"
#include "ui/TextField.h"
#include "ui/TextKeys.h"
#include "ui/TextView.h"
#include "ui/Window.h"

namespace {

std::string& clipboard() {
    static std::string text;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool desktop = [] {
        ui::Pasteboard::setDesktopClipboard({[] { return clipboard(); }, [](const std::string&) {}});
        // Each frame is drawn over the last one: it must be what drawing it afresh gives.
        ui::setFrameCheck(true);
        ui::setFrameCheckFailureHandler([](const std::string& report) {
            std::fprintf(stderr, "%s\n", report.c_str());
            std::abort();
        });
        return true;
    }();
    (void)desktop;
    clipboard().assign(reinterpret_cast<const char*>(data), size);

    auto window = ui::make<ui::Window>();
    window->makeKeyAndVisible();
    auto field = ui::make<ui::TextField>(ui::Rect{10, 40, 300, 30});
    auto view = ui::make<ui::TextView>(ui::Rect{10, 100, 300, 200});
    window->addSubview(field);
    window->addSubview(view);
    for (ui::TextInput* input : {static_cast<ui::TextInput*>(field.get()), static_cast<ui::TextInput*>(view.get())}) {
        if (!input->textInputView().becomeFirstResponder()) std::abort();
        ui::pressTextKey(*input, ui::TextKey::Paste);
        input->insertText("3");
        (void)ui::renderView(*window);
        for (ui::TextKey key : {ui::TextKey::Home, ui::TextKey::Right, ui::TextKey::Down, ui::TextKey::TextEnd,
                                ui::TextKey::Left, ui::TextKey::End, ui::TextKey::Up}) {
            ui::pressTextKey(*input, key, key == ui::TextKey::Right || key == ui::TextKey::Up);
        }
        (void)ui::renderView(*window);
        ui::pressTextKey(*input, ui::TextKey::Undo);
        ui::pressTextKey(*input, ui::TextKey::Undo);
        ui::pressTextKey(*input, ui::TextKey::Redo);
        (void)ui::renderView(*window);
        // Pasted again into what it holds, at the start of its line, and taken back at once.
        ui::pressTextKey(*input, ui::TextKey::Home);
        ui::pressTextKey(*input, ui::TextKey::Paste);
        (void)ui::renderView(*window);
        ui::pressTextKey(*input, ui::TextKey::TextEnd);
        ui::pressTextKey(*input, ui::TextKey::Undo);
        (void)ui::renderView(*window);
    }
    // A field holds one line: no line break stays in what was pasted into it.
    if (field->text().find_first_of("\r\n") != std::string::npos) std::abort();
    // Past the pasteboard's most, a valid text is cut between characters: a start of it whose end
    // splits no emoji, flag or accented letter.
    if (clipboard().size() > ui::Pasteboard::kMaxDesktopTextBytes &&
        foundation::sanitizeUtf8(clipboard()) == clipboard()) {
        const auto pasted = ui::Pasteboard::general().string();
        if (!pasted || pasted->size() > ui::Pasteboard::kMaxDesktopTextBytes ||
            clipboard().compare(0, pasted->size(), *pasted) != 0 ||
            !ui::ByteBoundaries(clipboard()).isCharacterBoundary(pasted->size()))
            std::abort();
    }
    // A length limit cuts what is pasted between characters: a start of it, within the limit.
    for (std::size_t units : {1, 2, 3, 7, 64}) {
        const std::string kept = ui::characterPrefix(clipboard(), units);
        if (clipboard().compare(0, kept.size(), kept) != 0 || foundation::utf16Length(kept) > units) std::abort();
    }
    window->setHidden(true);
    return 0;
}
