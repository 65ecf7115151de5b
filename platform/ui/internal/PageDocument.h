#pragma once
// Internal: one web page as the web view shows it: read within fixed bounds (HtmlReader),
// laid out and drawn by the embedded HTML/CSS renderer through a container on the UI's own
// drawing and text (Cairo, Pango, the app's font). No script runs. The page asks for its
// pictures by absolute URL and gets them when they arrive; a tap answers the link under it.
//
// Building a page holds the main loop, so it has a budget of work, counted as it is done (not
// timed, so that what a page shows never depends on how busy the machine is): the words of
// its text, the characters shaped, the elements made, styled and laid out (each time one is)
// and the cells of its tables. A page that would take more stops there (or as soon as its
// tags tell that it and the least its first layout takes could not fit) and is read again with
// a quarter of the reader's bounds, and so on a few times: it shows its start, cut with the
// reader's note. One that still takes more (its few elements laid out
// many times over) shows a short notice in its place, that it could not be shown. Tables
// within the cells of tables two deep are laid out as blocks (a table lays each cell out three
// times), so that pages of tables within tables show whole, their cells wide enough to read.
//
// A frame costs by what it paints, not by the page: what the renderer paints is recorded once
// per layout, and a frame paints only the pieces that meet the rectangle it redraws, each
// clipped to it, leaving out those a later opaque piece hides. Its budget bounds the pieces
// it paints and the area they cover, so that a page built in time cannot hold each frame
// for long.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/Geometry.h"
#include "ui/Image.h"

namespace ui {
class GraphicsContext;
}

namespace ui::internal {

// A run of page text as the renderer places it: the words, which are never split across
// lines, and each white-space character between them. Words end where Pango, told the text's
// language, may break a line, so a line never starts with "。" or "，".
void splitPageText(std::string_view text, const std::function<void(const std::string&)>& onWord,
                   const std::function<void(const std::string&)>& onSpace);

class PageDocument {
  public:
    // An absolute picture URL the page shows (asked once per URL).
    using ImageRequest = std::function<void(const std::string& url)>;

    struct Budget {
        // A page within the reader's 2,000 elements that lays them out many times over (cells
        // within cells) stops here. An element counts a step, and a part of one for each of its
        // words and spaces.
        std::size_t layoutSteps = 30000;
        std::size_t tableCells = 100000;
        // The words and the spaces between them, each an element of its own.
        std::size_t textPieces = 50000;
        // All the work of building a page, from reading it to the end of its first layout, in
        // units of about a tenth of a microsecond of an optimised build on a quiet machine:
        // the page read, the elements made and their styles read, the words and spaces, the
        // characters shaped, the elements laid out (each time one is). Counted, not timed, so
        // that a page shows the same on a busy machine as on a quiet one. The first reading has
        // half of it; a page past that is read again with a quarter of the reader's bounds
        // and half of what is left, and so on, so that the readings together stay within it:
        // with the reader's own work and the first frame, well within a tenth of a second.
        std::size_t work = 600000;
        // What one frame may paint (words, fills, border sides, pictures, markers, each
        // one), and the area they may cover, in times the rectangle it redraws (what a later
        // opaque piece hides costs nothing): a page of more in view shows what fits.
        std::size_t frameOperations = 4096;
        double frameCoverage = 16;
    };
    // For tests (the test resets restore the usual one).
    static void setBudget(Budget budget);

    PageDocument(std::string_view page, const std::string& baseURL, ImageRequest imageRequest);
    ~PageDocument();
    PageDocument(const PageDocument&) = delete;
    PageDocument& operator=(const PageDocument&) = delete;

    // Lays the page out for a view of this size; answers the page's size (at least the
    // view's width).
    Size layout(Size viewport);
    Size size() const;
    void draw(GraphicsContext& ctx, const Rect& clip);
    // The link under a tap at `point` (page coordinates), resolved against the page's
    // address; nullopt when there is none.
    std::optional<std::string> linkAt(Point point);
    // A picture the page asked for arrived; lay out again to give it its size.
    void setImage(const std::string& url, const Image& image);
    const std::string& title() const;
    // Whether the page passed its budget, so that the notice shows instead.
    bool refused() const;
    // The pieces the last frame painted.
    std::size_t lastFrameOperations() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui::internal
