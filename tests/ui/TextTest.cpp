#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ReferencePicture.h"
#include "tests/ui/CoreUiFixture.h"
#include "ui/AttributedString.h"
#include "ui/DisplayChanges.h"
#include "ui/Font.h"
#include "ui/GraphicsContext.h"
#include "ui/Label.h"
#include "ui/Rendering.h"
#include "ui/TextLayout.h"
#include "ui/internal/TextEngine.h"

using namespace ui;
using tolvane::test::samePixels;
using uitest::CoreUiTest;

namespace {

const std::string kLong =
    "The school trip leaves at eight from the east gate; bring water and a hat. 明天早上八点在东门集合。";

TextStyle style(double size, int lines = 0, LineBreakMode mode = LineBreakMode::WordWrap) {
    TextStyle s;
    s.font = Font::systemFont(size);
    s.numberOfLines = lines;
    s.lineBreakMode = mode;
    return s;
}

int darkPixels(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.pixelHeight(); ++y)
        for (int x = 0; x < img.pixelWidth(); ++x)
            if (img.pixelAt(x, y).a > 0.3) ++n;
    return n;
}

// The lines of `laid` that show, drawn by Pango's own renderer, the first line's top at `origin`.
void drawThroughPango(cairo_t* cr, const internal::LaidOutText& laid, Point origin) {
    PangoLayoutIter* iter = pango_layout_get_iter(internal::pangoLayout(laid));
    int index = 0;
    double top = 0;
    do {
        if (index >= laid.visibleLines) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        if (index == 0) top = double(y0) / PANGO_SCALE;
        const double baseline = double(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
        cairo_move_to(cr, origin.x + double(logical.x) / PANGO_SCALE, origin.y + baseline - top);
        pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
        ++index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

// A laid-out text drawn twice (a line apart) by the kept glyphs' road (`showLines`) and by
// Pango's own drawing of the layout, at three origins, scales 1 and 2, turned where the origin
// is off the grid, in a see-through colour (over a see-through backdrop where asked): every
// pixel must be the same, with some ink.
void expectShowLinesAsPango(const internal::LaidOutText& laid, bool backdrop) {
    auto picture = [backdrop](double scale, bool turned, const std::function<void(cairo_t*)>& draw) {
        beginImageContext({300, 120}, false, scale);
        cairo_t* cr = GraphicsContext::current()->cairo();
        if (backdrop) {
            cairo_set_source_rgba(cr, 0.95, 0.9, 0.6, 0.7);
            cairo_paint(cr);
        }
        cairo_set_source_rgba(cr, 0.1, 0.2, 0.7, 0.9);
        if (turned) {
            cairo_rotate(cr, 0.05);
            cairo_scale(cr, 1.1, 0.93);
        }
        draw(cr);
        Image img = imageFromCurrentImageContext();
        endImageContext();
        return img;
    };
    const Point origins[] = {{0, 0}, {3.3, 7.7}, {10.25, 0.5}};
    for (double scale : {1.0, 2.0}) {
        for (Point origin : origins) {
            const bool turned = origin.x > 5;
            const Image kept = picture(scale, turned, [&](cairo_t* cr) {
                internal::showLines(cr, laid, origin);
                internal::showLines(cr, laid, {origin.x, origin.y + 60});
            });
            const Image pango = picture(scale, turned, [&](cairo_t* cr) {
                drawThroughPango(cr, laid, origin);
                drawThroughPango(cr, laid, {origin.x, origin.y + 60});
            });
            EXPECT_TRUE(samePixels(kept, pango)) << "scale " << scale << " at " << origin.x << "," << origin.y;
            EXPECT_GT(darkPixels(kept), 20);
        }
    }
}

// Where the `lines`-th line of a text laid out with no height ends (all its lines: 0).
double bottomOfLine(const std::string& text, const AttributedString* attributed, const TextStyle& style, double width,
                    int lines) {
    const auto laid = internal::layoutText(text, attributed, style, {width, 0});
    PangoLayoutIter* iter = pango_layout_get_iter(internal::pangoLayout(laid));
    int index = 0, y0 = 0, y1 = 0;
    do pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    while (++index != lines && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return double(y1) / PANGO_SCALE;
}

// A height a text is given: to the end of one of its lines (all: 0), and some more or less;
// none at all where `lines` < 0.
struct HeightFromLines {
    int lines = 0;
    double more = 0;
    double in(const std::string& text, const AttributedString* attributed, const TextStyle& style, double width) const {
        return lines < 0 ? 0 : bottomOfLine(text, attributed, style, width, lines) + more;
    }
};

// A text whose first line has a larger font than the lines after it, in two colours.
AttributedString tallFirstLine() {
    AttributedString as(kLong);
    as.addFont(Font::systemFont(26), Range{0, 10});
    as.addForegroundColor(Color::blue(), Range{0, 20});
    return as;
}

}  // namespace

class TextTest : public CoreUiTest {};

TEST_F(TextTest, FontsMapToTheInstalledCjkFace) {
    Font yahei = Font::withName("MicrosoftYaHei", 16);
    EXPECT_EQ(yahei.fontName(), "MicrosoftYaHei");
    EXPECT_EQ(yahei.layoutFamily(), "WenQuanYi Micro Hei");
    EXPECT_EQ(Font::systemFont(16).layoutFamily(), "WenQuanYi Micro Hei");
    EXPECT_TRUE(Font::boldSystemFont(15).isBold());
    // Metrics scale with the size and hold together.
    Font f = Font::systemFont(17);
    EXPECT_GT(f.lineHeight(), 17 * 0.9);
    EXPECT_LT(f.lineHeight(), 17 * 1.6);
    EXPECT_GT(f.ascender(), 0);
    EXPECT_LT(f.descender(), 0);
    EXPECT_NEAR(Font::systemFont(34).lineHeight(), 2 * f.lineHeight(), 0.6);
    // A CJK line has the same height as a Latin one (one face for both).
    EXPECT_DOUBLE_EQ(measureText("汉字", style(17), {0, 0}).size.height,
                     measureText("Ag", style(17), {0, 0}).size.height);
}

// Emoji in posts and replies (👍 🎉 😀) come from the colour emoji face that Pango falls back
// to: in colour, not as boxes of hex digits or black outlines.
TEST_F(TextTest, EmojiAreDrawnInColourFromTheEmojiFace) {
    auto label = make<Label>(Rect{0, 0, 200, 40});
    label->setBackgroundColor(Color::white());
    label->setTextColor(Color::black());
    label->setFont(Font::systemFont(24));
    label->setText("赞👍🎉😀");
    window->addSubview(label);
    const Image picture = tolvane::test::expectMatchesReference(*label, "emoji-label");
    // Each emoji, on its own, shows colour somewhere (a black glyph or a box has none).
    const double emojiWidth = measureText("👍", style(24), {0, 0}).size.width;
    const double start = measureText("赞", style(24), {0, 0}).size.width;
    const double scale = picture.pixelWidth() / label->bounds().width();
    for (int k = 0; k < 3; ++k) {
        int coloured = 0;
        const int x0 = static_cast<int>((start + k * emojiWidth) * scale);
        const int x1 = std::min(picture.pixelWidth(), static_cast<int>((start + (k + 1) * emojiWidth) * scale));
        for (int y = 0; y < picture.pixelHeight(); ++y)
            for (int x = x0; x < x1; ++x) {
                const Color c = picture.pixelAt(x, y);
                if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.35) ++coloured;
            }
        EXPECT_GT(coloured, 40) << "emoji " << k << " has no colour";
    }
}

TEST_F(TextTest, BoldIsEmboldenedWhereTheFaceHasNoBold) {
    // Drawn bold text covers more pixels than regular text of the same size.
    auto draw = [](const Font& font) {
        ImageContext ctx({200, 40}, false, 1);
        ctx.context().drawText("Bold 粗体", Point{2, 2}, font, Color::black());
        return darkPixels(ctx.image());
    };
    EXPECT_GT(draw(Font::boldSystemFont(20)), draw(Font::systemFont(20)) * 11 / 10);
}

TEST_F(TextTest, WrappingGrowsTheHeightAndLimitsTheLines) {
    double line = measureText("x", style(15), {0, 0}).size.height;
    TextMetrics one = measureText(kLong, style(15), {0, 0});
    EXPECT_EQ(one.lineCount, 1);
    TextMetrics wrapped = measureText(kLong, style(15), {120, 0});
    EXPECT_GT(wrapped.lineCount, 3);
    EXPECT_LE(wrapped.size.width, 120);
    EXPECT_NEAR(wrapped.size.height, wrapped.lineCount * line, 1.0);
    // Two lines at most, the second truncated.
    TextMetrics two = measureText(kLong, style(15, 2, LineBreakMode::TruncateTail), {120, 0});
    EXPECT_EQ(two.lineCount, 2);
    EXPECT_TRUE(two.truncated);
    EXPECT_NEAR(two.size.height, 2 * line, 1.0);
    // A height limit keeps only the lines that fit.
    TextMetrics band = measureText(kLong, style(15), {120, line * 3 + 1});
    EXPECT_EQ(band.lineCount, 3);
    // Character wrap fills lines at least as well as word wrap.
    EXPECT_LE(measureText(kLong, style(15, 0, LineBreakMode::CharWrap), {120, 0}).lineCount, wrapped.lineCount);
    EXPECT_EQ(numberOfLines(kLong, style(15), 120), wrapped.lineCount);
}

// Chinese lines break by Chinese rules in every wrapping mode: no line starts with "，" or
// "。", none ends with "【", at whatever width.
TEST_F(TextTest, ChineseLinesNeverStartWithAClosingMark) {
    const std::string text =
        "【班级】由同班的老师和学生家长组成，加入后您可以在这里向家长发布信息和分享心得，并且获得班级家长通讯录和同校老"
        "师通讯录。";
    for (LineBreakMode mode : {LineBreakMode::CharWrap, LineBreakMode::WordWrap}) {
        for (double width = 120; width <= 320; width += 1) {
            auto laid = internal::layoutText(text, nullptr, style(19, 0, mode), {width, 0}, false);
            const int lines = pango_layout_get_line_count(internal::pangoLayout(laid));
            for (int i = 0; i < lines; ++i) {
                PangoLayoutLine* line = pango_layout_get_line_readonly(internal::pangoLayout(laid), i);
                const std::string shown =
                    text.substr(static_cast<std::size_t>(line->start_index), static_cast<std::size_t>(line->length));
                SCOPED_TRACE(::testing::Message() << "width " << width << " line " << i << ": " << shown);
                EXPECT_NE(shown.rfind("，", 0), 0u);
                EXPECT_NE(shown.rfind("。", 0), 0u);
                EXPECT_FALSE(shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "【") == 0);
            }
        }
    }
}

TEST_F(TextTest, TruncationKeepsOneLineWithinTheWidth) {
    TextMetrics m = measureText(kLong, style(15, 1, LineBreakMode::TruncateTail), {78, 0});
    EXPECT_TRUE(m.truncated);
    EXPECT_LE(m.size.width, 78);
    EXPECT_EQ(m.lineCount, 1);
    EXPECT_FALSE(measureText("short", style(15, 1, LineBreakMode::TruncateTail), {78, 0}).truncated);
}

TEST_F(TextTest, BoundingRectAndOlderSizeAgreeWithTheEngine) {
    Font f = Font::systemFont(14);
    Rect r = boundingRect(kLong, {200, 10000}, DrawingOptions::UsesLineFragmentOrigin, f);
    TextMetrics m = measureText(kLong, style(14), {200, 0});
    EXPECT_DOUBLE_EQ(r.size.height, m.size.height);
    EXPECT_EQ(r.origin, (Point{0, 0}));
    // Without the line-fragment option the text counts as one line.
    Rect single = boundingRect(kLong, {200, 10000}, DrawingOptions::None, f);
    EXPECT_GT(single.size.width, 200);
    Size s = sizeWithFont(kLong, f, {200, 10000});
    EXPECT_EQ(s.height, std::ceil(m.size.height));
    EXPECT_EQ(s.width, std::ceil(m.size.width));
    EXPECT_EQ(measureText("", style(14), {0, 0}).size, (Size{0, 0}));
}

TEST_F(TextTest, LabelsMeasureWithTheSameEngine) {
    auto label = make<Label>(Rect{0, 0, 100, 20});
    label->setFont(Font::systemFont(16));
    label->setText(kLong);
    // One line reports its whole width.
    Size one = label->sizeThatFits({100, 0});
    EXPECT_EQ(one.width, std::ceil(measureText(kLong, style(16), {0, 0}).size.width));
    label->setNumberOfLines(0);
    Size many = label->sizeThatFits({100, 0});
    TextMetrics m = measureText(kLong, style(16), {100, 0});
    EXPECT_EQ(many, (Size{std::ceil(m.size.width), std::ceil(m.size.height)}));
    label->setFrame({0, 0, 100, 0});
    label->sizeToFit();
    EXPECT_EQ(label->frame().size, many);
    // Attributed text measures its runs; the plain string reads back.
    AttributedString a("今天 10 条");
    a.addFont(Font::systemFont(10), Range{3, 2});
    label->setAttributedText(a);
    EXPECT_EQ(label->text(), "今天 10 条");
    label->setNumberOfLines(1);
    Size mixed = label->sizeThatFits({0, 0});
    label->setText("今天 10 条");
    EXPECT_LT(mixed.width, label->sizeThatFits({0, 0}).width);
    EXPECT_FALSE(label->attributedText());
    EXPECT_FALSE(label->isUserInteractionEnabled());
}

TEST_F(TextTest, LabelDrawsInTheRectItsSubclassGives) {
    class Inset : public Label {
      public:
        void drawTextInRect(GraphicsContext& ctx, const Rect& rect) override {
            Label::drawTextInRect(ctx, insetRect(rect, {0, 60, 0, 0}));
        }
    };
    auto label = make<Inset>(Rect{0, 0, 120, 30});
    label->setText("Hi");
    label->setTextColor(Color::black());
    Image img = renderView(*label, 1);
    int left = 0, right = 0;
    for (int y = 0; y < img.pixelHeight(); ++y)
        for (int x = 0; x < img.pixelWidth(); ++x)
            if (img.pixelAt(x, y).a > 0.3) (x < 60 ? left : right)++;
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 10);
}

// A text whose right-to-left letters stand inside an isolate (a name from outside drawn
// apart) is a paragraph of the app's direction: a left-aligned label puts it at its left
// edge as it does a Latin or a Chinese one. Only letters of the paragraph's own, outside
// any isolate, turn it right to left (and a left alignment with it).
TEST_F(TextTest, ALabelTakesItsDirectionFromTheLettersOutsideItsIsolates) {
    const auto firstInkedColumn = [](const std::string& text) {
        auto label = make<Label>(Rect{0, 0, 240, 30});
        label->setFont(Font::systemFont(17));
        label->setTextColor(Color::black());
        label->setText(text);
        const Image img = renderView(*label, 1);
        for (int x = 0; x < img.pixelWidth(); ++x)
            for (int y = 0; y < img.pixelHeight(); ++y)
                if (img.pixelAt(x, y).a > 0.3) return x;
        return -1;
    };
    const int latin = firstInkedColumn("Anna");
    ASSERT_GE(latin, 0);
    ASSERT_LT(latin, 4);
    struct Case {
        const char* name;
        std::string text;
        bool atLeft;
    };
    const Case cases[] = {
        {"Chinese", "王芳", true},
        {"Hebrew isolated", "\u2068\u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF\u2069", true},
        {"Arabic isolated with digits", "\u2068\u0645\u062D\u0645\u062F 123\u2069", true},
        {"an isolate, then the app's word", "\u2068\u05D3\u05D5\u05D3\u2069老师", true},
        {"an unclosed isolate", "\u2067\u05D3\u05D5\u05D3", true},
        {"Hebrew of the paragraph's own", "\u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF", false},
        {"Hebrew, then an isolate", "\u05D3\u05D5\u05D3 \u2068abc\u2069", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int first = firstInkedColumn(c.text);
        ASSERT_GE(first, 0);
        if (c.atLeft) {
            EXPECT_LE(std::abs(first - latin), 3);
        } else {
            EXPECT_GT(first, 120);
        }
    }
}

TEST_F(TextTest, AttributedRangesAreUtf16AndEqualityComparesRuns) {
    // "😀" is two UTF-16 units.
    AttributedString s("a😀bc");
    EXPECT_EQ(s.length(), 5u);
    s.addForegroundColor(Color::red(), Range{1, 2});
    s.addFont(Font::systemFont(10), Range{2, 10});  // clipped to the end
    Range effective;
    TextAttributes at = s.attributesAt(1, &effective);
    EXPECT_EQ(at.foregroundColor, Color::red());
    EXPECT_FALSE(at.font);
    EXPECT_EQ(effective, (Range{1, 1}));
    TextAttributes both = s.attributesAt(2, &effective);
    EXPECT_TRUE(both.font && both.foregroundColor);
    EXPECT_EQ(s.runs().size(), 4u);

    AttributedString t("a😀bc");
    t.addForegroundColor(Color::red(), Range{1, 1});
    t.addForegroundColor(Color::red(), Range{2, 1});
    t.addFont(Font::systemFont(10), Range{2, 3});
    EXPECT_TRUE(s == t);
    t.addForegroundColor(Color::blue(), Range{4, 1});
    EXPECT_FALSE(s == t);

    ParagraphStyle p;
    p.alignment = TextAlignment::Center;
    p.lineSpacing = 4;
    AttributedString u("x");
    u.addParagraphStyle(p, Range{0, 1});
    u.append(AttributedString("y"));
    EXPECT_EQ(u.string(), "xy");
    EXPECT_FALSE(u.attributesAt(1).paragraphStyle);
    u.replaceCharacters(Range{0, 1}, "zz");
    EXPECT_EQ(u.string(), "zzy");
    EXPECT_EQ(u.attributesAt(1).paragraphStyle, p);
}

TEST_F(TextTest, LineSpacingAddsBetweenLines) {
    AttributedString plain(kLong);
    plain.addFont(Font::systemFont(15), Range{0, plain.length()});
    AttributedString spaced = plain;
    ParagraphStyle p;
    p.lineSpacing = 6;
    spaced.addParagraphStyle(p, Range{0, spaced.length()});
    TextMetrics a = measureText(plain, style(15), {120, 0});
    TextMetrics b = measureText(spaced, style(15), {120, 0});
    ASSERT_EQ(a.lineCount, b.lineCount);
    EXPECT_NEAR(b.size.height - a.size.height, 6.0 * (a.lineCount - 1), 1.0);
}

TEST_F(TextTest, WrappedCentredLabelStaysInsideItsTextRect) {
    auto root = make<View>(Rect{0, 0, 200, 120});
    root->setBackgroundColor(Color::white());
    auto label = make<Label>(Rect{20, 10, 160, 100});
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::systemFont(15));
    label->setText(kLong);
    root->addSubview(label);
    tolvane::test::expectMatchesReference(*root, "core-text-label");
    Image img = renderView(*root, 1);
    Rect text = label->textRectForBounds(label->bounds(), 0).offsetBy(20, 10);
    int inside = 0, outside = 0;
    for (int y = 0; y < img.pixelHeight(); ++y)
        for (int x = 0; x < img.pixelWidth(); ++x)
            if (img.pixelAt(x, y).r < 0.5)
                (text.insetBy(-1, -1).contains(Point{x + 0.5, y + 0.5}) ? inside : outside)++;
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    // Vertically centred: the block's middle is the label's.
    EXPECT_NEAR(text.midY(), 60, 1);
}

// Men joined by U+200D that no font draws as one picture are drawn side by side, one character
// wider than the label: it wraps between its code points inside the label (one line cuts it with
// "…"), and a measure at the label's width stays within it.
TEST_F(TextTest, ACharacterWiderThanALabelWrapsInsideIt) {
    auto men = [](int count) {
        std::string joined = "\U0001F468";
        for (int i = 1; i < count; ++i) joined += "\u200D\U0001F468";
        return joined;
    };
    for (const std::string& text : {men(36), "X" + men(43) + "Y"}) {
        for (const int lines : {0, 1}) {
            SCOPED_TRACE(testing::Message() << text.size() << " bytes, " << lines << " lines");
            auto root = make<View>(Rect{0, 0, 320, 160});
            root->setBackgroundColor(Color::white());
            auto label = make<Label>(Rect{10, 10, 290, 140});
            label->setNumberOfLines(lines);
            label->setFont(Font::systemFont(16));
            label->setText(text);
            root->addSubview(label);
            const Image img = renderView(*root, 1);
            int inside = 0, outside = 0;
            for (int y = 0; y < img.pixelHeight(); ++y)
                for (int x = 0; x < img.pixelWidth(); ++x) {
                    const Color c = img.pixelAt(x, y);
                    if (c.r + c.g + c.b < 2.7) (label->frame().contains(Point{x + 0.5, y + 0.5}) ? inside : outside)++;
                }
            EXPECT_GT(inside, 0);
            EXPECT_EQ(outside, 0);
            TextStyle style;
            style.font = Font::systemFont(16);
            style.numberOfLines = lines;
            const TextMetrics measured = measureText(text, style, {290, 0});
            EXPECT_LE(measured.size.width, 290);
            if (lines == 0) {
                EXPECT_GT(measured.size.height, 2 * std::ceil(style.font.lineHeight()));
            }
        }
    }
}

TEST_F(TextTest, ALabelDrawnBeforeDrawsEveryChangeAsANewLabelWould) {
    // A label keeps its text layout between frames; after each change it must draw exactly
    // what a label made with the final settings draws.
    AttributedString twoColours("红色 and blue");
    twoColours.addForegroundColor(Color::red(), Range{0, 2});
    twoColours.addForegroundColor(Color::blue(), Range{7, 4});
    struct Case {
        const char* name;
        std::function<void(Label&)> change;
    };
    const Case cases[] = {
        {"text", [](Label& l) { l.setText("换一条 new text"); }},
        {"font", [](Label& l) { l.setFont(Font::boldSystemFont(12)); }},
        {"narrower",
         [](Label& l) {
             l.setFrame({0, 0, 90, 50});
         }},
        {"taller",
         [](Label& l) {
             l.setFrame({0, 0, 200, 80});
         }},
        {"lines", [](Label& l) { l.setNumberOfLines(0); }},
        {"line break", [](Label& l) { l.setLineBreakMode(LineBreakMode::TruncateHead); }},
        {"alignment", [](Label& l) { l.setTextAlignment(TextAlignment::Right); }},
        {"fitting",
         [](Label& l) {
             l.setAdjustsFontSizeToFitWidth(true);
             l.setMinimumScaleFactor(0.5);
         }},
        {"attributed", [&](Label& l) { l.setAttributedText(twoColours); }},
        {"plain again, same string",
         [&](Label& l) {
             l.setAttributedText(twoColours);
             l.setText(twoColours.string());
         }},
        {"attributed shadow",
         [&](Label& l) {
             l.setAttributedText(twoColours);
             l.setShadowColor(Color::gray());
             l.setShadowOffset({1, 1});
         }},
        {"colour", [](Label& l) { l.setTextColor(Color::green()); }},
        {"disabled", [](Label& l) { l.setEnabled(false); }},
    };
    auto made = [](bool drawnBefore, const Case& c) {
        auto label = make<Label>(Rect{0, 0, 200, 50});
        label->setFont(Font::systemFont(15));
        label->setText(kLong);
        if (drawnBefore) (void)renderView(*label, 2);
        c.change(*label);
        return renderView(*label, 2);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image again = made(true, c);
        EXPECT_TRUE(samePixels(again, made(false, c)));
        EXPECT_GT(darkPixels(again), 20);
    }
}

TEST_F(TextTest, ALabelGivenTheTextItShowsIsNotChanged) {
    // A reused row or a reloaded banner page is given its texts and their look again: what it
    // shows must not count as changed, or a still row's kept picture and layout would go at
    // every reload.
    struct Case {
        const char* name;
        std::function<void(Label&)> same, other;
    };
    const Case cases[] = {
        {"text", [](Label& l) { l.setText("李明妈妈"); }, [](Label& l) { l.setText("王老师"); }},
        {"font", [](Label& l) { l.setFont(Font::boldSystemFont(26)); },
         [](Label& l) { l.setFont(Font::boldSystemFont(24)); }},
        {"alignment", [](Label& l) { l.setTextAlignment(TextAlignment::Center); },
         [](Label& l) { l.setTextAlignment(TextAlignment::Right); }},
        {"lines", [](Label& l) { l.setNumberOfLines(2); }, [](Label& l) { l.setNumberOfLines(0); }},
        {"line break", [](Label& l) { l.setLineBreakMode(LineBreakMode::TruncateTail); },
         [](Label& l) { l.setLineBreakMode(LineBreakMode::TruncateHead); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = make<Label>(Rect{0, 0, 200, 50});
        for (const Case& each : cases) each.same(*label);
        const std::uint64_t marked = markChangeStamps();
        c.same(*label);
        EXPECT_LT(label->changeStamp(), marked);
        c.other(*label);
        EXPECT_GT(label->changeStamp(), marked);
    }
}

namespace {
// Where the first line of a laid-out text is drawn from, in Pango units.
int lineStart(const internal::LaidOutText& laid) {
    PangoLayoutIter* iter = pango_layout_get_iter(internal::pangoLayout(laid));
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    pango_layout_iter_free(iter);
    return logical.x + laid.lineShift;
}
}  // namespace

TEST_F(TextTest, AKeptLayoutServesAnotherSizeOnlyWhereItDrawsTheSame) {
    // A label measured on one line draws with that layout in its own width; any layout kept
    // for another width must draw exactly what a fresh one would, and must not serve where
    // the width moves or cuts the text.
    auto drawn = [](const internal::LaidOutText& laid) {
        beginImageContext({320, 160}, false, 2);
        GraphicsContext::current()->drawText(laid, {4, 4}, Color::black());
        Image img = imageFromCurrentImageContext();
        endImageContext();
        return img;
    };
    const Size unbounded{0, 0};
    struct Case {
        const char* name;
        std::string text;
        TextAlignment alignment;
        Size made, wanted;
        TextStyle wantedStyle;
        bool serves;
    };
    const TextStyle oneLine = style(15, 1, LineBreakMode::TruncateTail);
    const Case cases[] = {
        {"short, measured then drawn",
         "三年级二班 家长会通知 第 12 条",
         TextAlignment::Left,
         unbounded,
         {280, 20},
         oneLine,
         true},
        {"short, drawn then measured",
         "Notice 12: parents' meeting",
         TextAlignment::Left,
         {280, 20},
         unbounded,
         style(15, 0, LineBreakMode::Clip),
         true},
        {"two widths it fits", "Notice 12", TextAlignment::Left, {200, 0}, {280, 20}, style(15), true},
        // Fifteen-point Han characters are fifteen points wide each.
        {"exactly as wide as the width", "王老师", TextAlignment::Left, unbounded, {45, 20}, oneLine, true},
        {"a fraction wider than the width", "王老师", TextAlignment::Left, unbounded, {44.9, 20}, oneLine, false},
        {"too long", kLong, TextAlignment::Left, unbounded, {280, 20}, oneLine, false},
        // A line aligned right or centred is drawn where Pango places it in the wanted width.
        {"centred", "Notice 12", TextAlignment::Center, unbounded, {280, 20}, oneLine, true},
        {"right-aligned", "3月18日 12:30", TextAlignment::Right, unbounded, {280, 20}, oneLine, true},
        {"right-aligned, drawn then measured",
         "3月18日 12:30",
         TextAlignment::Right,
         {280, 20},
         unbounded,
         style(15, 0, LineBreakMode::Clip),
         true},
        {"centred, two widths it fits", "Notice 12", TextAlignment::Center, {200, 0}, {281.3, 20}, style(15), true},
        {"right-aligned, trailing space", "Notice 12 ", TextAlignment::Right, unbounded, {280, 20}, oneLine, true},
        // Both widths on whole points: Pango rounds the centred line's place to a whole point.
        {"centred on whole points, rounded", "王老师", TextAlignment::Center, unbounded, {60, 20}, oneLine, true},
        {"centred on whole points", "班主任", TextAlignment::Center, unbounded, {51, 16}, oneLine, true},
        {"centred, exactly as wide", "王老师", TextAlignment::Center, unbounded, {45, 20}, oneLine, true},
        {"right-aligned, a fraction too narrow", "王老师", TextAlignment::Right, unbounded, {44.9, 20}, oneLine, false},
        {"centred, too long", kLong, TextAlignment::Center, unbounded, {280, 20}, oneLine, false},
        {"right-aligned, two paragraphs", "one\ntwo", TextAlignment::Right, unbounded, {280, 20}, oneLine, false},
        {"right to left", "مرحبا بالعالم", TextAlignment::Left, unbounded, {280, 20}, oneLine, false},
        {"right to left, right-aligned", "مرحبا بالعالم", TextAlignment::Right, unbounded, {280, 20}, oneLine, false},
        {"two paragraphs", "one\ntwo", TextAlignment::Left, unbounded, {280, 20}, oneLine, false},
        {"the height leaves a paragraph out",
         "one\ntwo",
         TextAlignment::Left,
         {280, 20},
         unbounded,
         style(15, 0, LineBreakMode::TruncateTail),
         false},
        {"another font", "Notice 12", TextAlignment::Left, unbounded, {280, 20}, style(16, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextStyle madeStyle = c.wantedStyle;
        madeStyle.font = Font::systemFont(15);
        madeStyle.alignment = c.alignment;
        TextStyle wantedStyle = c.wantedStyle;
        wantedStyle.alignment = c.alignment;
        const auto made = internal::layoutText(c.text, nullptr, madeStyle, c.made);
        const internal::LayoutSettings wanted = internal::layoutSettings(wantedStyle, c.wanted);
        const bool serves = internal::layoutServes(made, internal::layoutSettings(madeStyle, c.made), wanted);
        EXPECT_EQ(serves, c.serves);
        if (serves) {
            const auto fresh = internal::layoutText(c.text, nullptr, wantedStyle, c.wanted);
            const auto served = internal::servedFor(made, wanted);
            EXPECT_TRUE(samePixels(drawn(served), drawn(fresh)));
            // To the Pango unit, not only where a pixel shows it.
            EXPECT_EQ(lineStart(served), lineStart(fresh));
        }
    }

    // The same width with and without a height or a line limit to cut the text at: the lines
    // kept serve only where neither cuts any of them. Where one does, Pango lays the text out
    // otherwise (a line that ends in an ellipsis, a paragraph left out).
    struct HeightCase {
        const char* name;
        std::string text;
        const AttributedString* attributed;
        TextStyle madeStyle;
        HeightFromLines made;
        TextStyle wantedStyle;
        HeightFromLines wanted;
        bool serves;
        bool drawsOtherwise;  // were the kept lines drawn instead
    };
    const double width = 200;
    const TextStyle cutting = style(15, 0, LineBreakMode::TruncateTail);
    TextStyle centred = cutting;
    centred.alignment = TextAlignment::Center;
    const std::string rightToLeft = "مرحبا بالعالم، هذا نص طويل يلتف على عدة أسطر في التسمية";
    const std::string paragraphs = "Parents' meeting\non Friday at eight";
    const AttributedString tall = tallFirstLine();
    const HeightFromLines none{-1};
    const HeightCase heightCases[] = {
        {"measured, then drawn where its lines fit", kLong, nullptr, cutting, none, cutting, {0, 0}, true, false},
        {"drawn with room to spare", kLong, nullptr, cutting, none, cutting, {0, 20.5}, true, false},
        {"a fraction past the last line", kLong, nullptr, cutting, none, cutting, {0, 0.3}, true, false},
        // The last line no longer fits: Pango lays the one before out as the last.
        {"a fraction short of the last line", kLong, nullptr, cutting, none, cutting, {0, -0.3}, false, true},
        {"a pixel short of the last line", kLong, nullptr, cutting, none, cutting, {0, -1}, false, true},
        {"cut at a line's edge", kLong, nullptr, cutting, none, cutting, {2, 0}, false, true},
        {"cut within a line", kLong, nullptr, cutting, none, cutting, {2, 7.5}, false, true},
        {"centred, fits", kLong, nullptr, centred, none, centred, {0, 0}, true, false},
        {"centred, cut", kLong, nullptr, centred, none, centred, {1, 0.5}, false, true},
        {"right to left, fits", rightToLeft, nullptr, cutting, none, cutting, {0, 0}, true, false},
        {"right to left, cut", rightToLeft, nullptr, cutting, none, cutting, {1, 1}, false, true},
        {"a line limit each paragraph fills", paragraphs, nullptr, style(15), none,
         style(15, 1, LineBreakMode::TruncateTail), none, true, false},
        {"a line limit that cuts", kLong, nullptr, style(15), none, style(15, 2, LineBreakMode::TruncateTail), none,
         false, true},
        {"the height ends the first paragraph", paragraphs, nullptr, cutting, none, cutting, {1, 3}, false, false},
        // Pango weighs the room left against the line before: after a tall line it cuts the
        // next one although every line fits the height.
        {"a taller first line, all lines fit", kLong, &tall, cutting, none, cutting, {0, 0}, false, true},
        {"a taller first line, room to spare", kLong, &tall, cutting, none, cutting, {0, 40}, true, false},
        {"drawn with room to spare, then measured", kLong, nullptr, cutting, {0, 45}, cutting, none, true, false},
        // One line shows whatever the height: a box shorter than the line cuts nothing.
        {"one line, a box shorter than it", "王老师", nullptr, cutting, none, cutting, {0, -5}, true, false},
    };
    for (const HeightCase& c : heightCases) {
        SCOPED_TRACE(c.name);
        const double madeHeight = c.made.in(c.text, c.attributed, c.madeStyle, width);
        const double wantedHeight = c.wanted.in(c.text, c.attributed, c.wantedStyle, width);
        const auto made = internal::layoutText(c.text, c.attributed, c.madeStyle, {width, madeHeight});
        const bool serves = internal::layoutServes(made, internal::layoutSettings(c.madeStyle, {width, madeHeight}),
                                                   internal::layoutSettings(c.wantedStyle, {width, wantedHeight}));
        EXPECT_EQ(serves, c.serves);
        internal::LaidOutText kept = internal::shared(made);
        internal::countVisibleLines(kept, c.wantedStyle.numberOfLines, wantedHeight);
        const auto fresh = internal::layoutText(c.text, c.attributed, c.wantedStyle, {width, wantedHeight});
        const bool same = samePixels(drawn(kept), drawn(fresh));
        if (c.serves) {
            EXPECT_TRUE(same);
            // What a label sizes itself by is counted again as the new layout counts it.
            EXPECT_EQ(kept.visibleLines, fresh.visibleLines);
            EXPECT_EQ(kept.width, fresh.width);
            EXPECT_EQ(kept.height, fresh.height);
            EXPECT_EQ(kept.truncated, fresh.truncated);
        }
        if (c.drawsOtherwise) {
            EXPECT_FALSE(same);
        }
        EXPECT_GT(darkPixels(drawn(fresh)), 20);
    }
}

TEST_F(TextTest, ALabelMeasuredBeforeDrawsWhatAnUnmeasuredOneDraws) {
    // A label draws with the layout it was measured with where that serves, and measures with
    // the one it drew with.
    struct Case {
        const char* name;
        std::string text;
        int lines;
        TextAlignment alignment;
    };
    const Case cases[] = {
        {"one line that fits", "三年级二班 家长会通知 第 12 条", 1, TextAlignment::Left},
        {"one line cut", kLong, 1, TextAlignment::Left},
        {"wrapped", kLong, 0, TextAlignment::Left},
        {"right to left", "مرحبا بالعالم", 1, TextAlignment::Left},
        {"centred", "Notice 12", 1, TextAlignment::Center},
        {"centred on whole points", "王老师", 1, TextAlignment::Center},
        {"right-aligned", "3月18日 12:30", 1, TextAlignment::Right},
        {"right-aligned, cut", kLong, 1, TextAlignment::Right},
        {"two paragraphs", "one\ntwo", 1, TextAlignment::Left},
    };
    auto label = [](const Case& c) {
        auto label = make<Label>(Rect{0, 0, 240, 60});
        label->setFont(Font::systemFont(15));
        label->setNumberOfLines(c.lines);
        label->setTextAlignment(c.alignment);
        label->setText(c.text);
        return label;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto measured = label(c);
        const Size whole = measured->sizeThatFits({0, 0}), wrapped = measured->sizeThatFits({240, 0});
        const Image picture = renderView(*measured, 2);
        EXPECT_TRUE(samePixels(picture, renderView(*label(c), 2)));
        EXPECT_GT(darkPixels(picture), 20);
        // And measured again once drawn, it measures as before.
        EXPECT_EQ(measured->sizeThatFits({0, 0}), whole);
        EXPECT_EQ(measured->sizeThatFits({240, 0}), wrapped);
        EXPECT_TRUE(samePixels(renderView(*measured, 2), picture));
    }

    // A row's date and role mark: measured on one line, given the width they measured (and
    // some room), then drawn aligned in it.
    struct Fitted {
        const char* name;
        std::string text;
        TextAlignment alignment;
        double room;
    };
    const Fitted fitted[] = {
        {"date", "3月18日", TextAlignment::Right, 0},
        {"mark", "班主任", TextAlignment::Center, 6},
        {"mark, odd room", "级长", TextAlignment::Center, 5},
        {"digits, a fraction of room", "12:30", TextAlignment::Center, 3.3},
    };
    for (const Fitted& c : fitted) {
        SCOPED_TRACE(c.name);
        auto label = [&c] {
            auto label = make<Label>(Rect{0, 0, 100, 16});
            label->setFont(Font::systemFont(12));
            label->setTextAlignment(c.alignment);
            label->setText(c.text);
            return label;
        };
        auto measured = label();
        const Rect frame{0, 0, measured->sizeThatFits({1e9, 16}).width + c.room, 16};
        measured->setFrame(frame);
        auto unmeasured = label();
        unmeasured->setFrame(frame);
        const Image picture = renderView(*measured, 2);
        EXPECT_TRUE(samePixels(picture, renderView(*unmeasured, 2)));
        EXPECT_GT(darkPixels(picture), 20);
    }

    // Several lines in a rect of some height. Measured first or not, the label draws what
    // Pango lays out afresh for its rect and then for the text block's height.
    struct Block {
        const char* name;
        std::string text;
        std::optional<AttributedString> attributed;
        int lines;
        LineBreakMode mode;
        TextAlignment alignment;
        HeightFromLines height;
    };
    using LB = LineBreakMode;
    using TA = TextAlignment;
    AttributedString spaced(kLong);
    ParagraphStyle spacing;
    spacing.lineSpacing = 3.5;
    spaced.addParagraphStyle(spacing, Range{0, spaced.length()});
    spaced.addForegroundColor(Color::red(), Range{4, 6});
    const std::string rightToLeft = "مرحبا بالعالم، هذا نص طويل يلتف على عدة أسطر في التسمية";
    const Block blocks[] = {
        {"fits", kLong, {}, 0, LB::TruncateTail, TA::Left, {0, 0}},
        {"fits, rounded up", kLong, {}, 0, LB::TruncateTail, TA::Left, {0, 0.6}},
        {"a fraction short", kLong, {}, 0, LB::TruncateTail, TA::Left, {0, -0.3}},
        {"cut by one pixel", kLong, {}, 0, LB::TruncateTail, TA::Left, {0, -1}},
        {"cut at a line's edge", kLong, {}, 0, LB::TruncateTail, TA::Left, {2, 0}},
        {"cut at the head", kLong, {}, 0, LB::TruncateHead, TA::Left, {2, 4.25}},
        {"line limit", kLong, {}, 2, LB::TruncateTail, TA::Left, {0, 0}},
        {"line limit, paragraphs", "Parents' meeting\non Friday at eight", {}, 1, LB::TruncateTail, TA::Left, {0, 0}},
        {"the height ends a paragraph",
         "Parents' meeting\non Friday at eight",
         {},
         0,
         LB::TruncateTail,
         TA::Left,
         {1, 3}},
        {"wrapped by characters", kLong, {}, 0, LB::CharWrap, TA::Left, {0, 0}},
        {"wrapped by characters, cut", kLong, {}, 0, LB::CharWrap, TA::Left, {2, 3}},
        {"attributed, a taller first line", kLong, tallFirstLine(), 0, LB::TruncateTail, TA::Left, {0, 0}},
        {"attributed, room to spare", kLong, tallFirstLine(), 0, LB::TruncateTail, TA::Left, {0, 40}},
        {"attributed, line spacing", kLong, spaced, 0, LB::TruncateTail, TA::Left, {0, 0}},
        {"attributed, line spacing, cut", kLong, spaced, 0, LB::TruncateTail, TA::Left, {0, -1}},
        {"right to left", rightToLeft, {}, 0, LB::TruncateTail, TA::Left, {0, 0}},
        {"right to left, cut", rightToLeft, {}, 0, LB::TruncateTail, TA::Left, {1, 2}},
        {"centred", kLong, {}, 0, LB::TruncateTail, TA::Center, {0, 0}},
        {"centred, cut", kLong, {}, 0, LB::TruncateTail, TA::Center, {0, -1}},
        {"emoji",
         "好 😀 ok, the trip leaves at eight from the east gate 🎉 bring water",
         {},
         0,
         LB::TruncateTail,
         TA::Left,
         {0, 0}},
    };
    const double width = 200;
    for (const Block& c : blocks) {
        SCOPED_TRACE(c.name);
        const AttributedString* attributed = c.attributed ? &*c.attributed : nullptr;
        TextStyle textStyle = style(15, c.lines, c.mode);
        textStyle.alignment = c.alignment;
        const Size size{width, c.height.in(c.text, attributed, textStyle, width)};
        auto label = [&] {
            auto label = make<Label>(Rect{0, 0, size.width, size.height});
            label->setFont(Font::systemFont(15));
            label->setNumberOfLines(c.lines);
            label->setLineBreakMode(c.mode);
            label->setTextAlignment(c.alignment);
            if (attributed) label->setAttributedText(*attributed);
            else label->setText(c.text);
            return label;
        };
        // Pango's layout for the rect, then for the height of the lines that show in it.
        const auto inRect = internal::layoutText(c.text, attributed, textStyle, size);
        const double shown = std::min(inRect.height, size.height);
        const auto block = internal::layoutText(c.text, attributed, textStyle, {width, shown + 0.5});
        beginImageContext(size, false, 2);
        cairo_set_source_rgba(GraphicsContext::current()->cairo(), 0, 0, 0, 1);
        drawThroughPango(GraphicsContext::current()->cairo(), block, {0, std::max(0.0, (size.height - shown) / 2)});
        const Image pango = imageFromCurrentImageContext();
        endImageContext();

        auto measured = label();
        const Size measure = measured->sizeThatFits({width, 0});
        const Image picture = renderView(*measured, 2);
        EXPECT_TRUE(samePixels(picture, pango));
        EXPECT_TRUE(samePixels(renderView(*label(), 2), pango));
        EXPECT_GT(darkPixels(picture), 20);
        // A layout pass measures it again once drawn, and draws it again.
        EXPECT_EQ(measured->sizeThatFits({width, 0}), measure);
        EXPECT_TRUE(samePixels(renderView(*measured, 2), pango));
    }
}

TEST_F(TextTest, KeptGlyphsDrawTheSamePixelsAsPango) {
    // A plain text's glyphs go to Cairo straight from the kept layout; every pixel must be the
    // one Pango's own drawing of the layout gives, at any origin, scale and line placement.
    struct Case {
        const char* name;
        std::string text;
        TextStyle style;
        Size constraint;
    };
    const Case cases[] = {
        {"chinese and digits", "三年级二班 家长会通知 第 12 条", style(17, 1, LineBreakMode::TruncateTail), {280, 30}},
        {"wrapped lines", kLong, style(13), {280, 0}},
        {"cut with an ellipsis", kLong, style(15, 2, LineBreakMode::TruncateMiddle), {200, 0}},
        {"bold",
         "Parents' meeting 家长会",
         [] {
             TextStyle s = style(15);
             s.font = Font::boldSystemFont(15);
             return s;
         }(),
         {0, 0}},
        {"centred",
         "Notice 12\nsecond line",
         [] {
             TextStyle s = style(14);
             s.alignment = TextAlignment::Center;
             return s;
         }(),
         {250, 0}},
        {"right to left", "مرحبا بالعالم hello", style(16), {250, 0}},
        {"marks and tabs", "e\u0301te\u0301\tcafe\u0301 ก่อน", style(16), {0, 0}},
        {"emoji", "好 😀 ok", style(16), {0, 0}},
        {"missing glyph", "box \uE000 here", style(16), {0, 0}},
        {"line spacing",
         kLong,
         [] {
             TextStyle s = style(12);
             s.lineSpacing = 3.5;
             return s;
         }(),
         {220, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectShowLinesAsPango(internal::layoutText(c.text, nullptr, c.style, c.constraint), false);
    }
}

TEST_F(TextTest, AttributedGlyphsDrawTheSamePixelsAsPango) {
    // An attributed text whose runs differ only in colour has its glyphs blended straight in
    // each run's colour; one with lines or a background beside its glyphs is drawn by Pango.
    // Either way every pixel must be the one Pango's own drawing gives, over a backdrop that
    // is not clear, at any origin, scale and placement.
    auto with = [](std::string text, const std::function<void(AttributedString&)>& add) {
        AttributedString as(std::move(text));
        add(as);
        return as;
    };
    struct Case {
        const char* name;
        AttributedString text;
        TextStyle style;
        Size constraint;
    };
    const Case cases[] = {
        {"a name and a link",
         with("王老师 回复 李明妈妈：周五见",
              [](AttributedString& a) {
                  a.addForegroundColor(Color{0.2, 0.4, 0.8, 1}, Range{0, 3});
                  a.addForegroundColor(Color{0.2, 0.4, 0.8, 1}, Range{7, 4});
              }),
         style(15),
         {0, 0}},
        {"several colours, some translucent",
         with("red green blue grey faint",
              [](AttributedString& a) {
                  a.addForegroundColor(Color::red(), Range{0, 3});
                  a.addForegroundColor(Color{0, 0.6, 0.1, 0.5}, Range{4, 5});
                  a.addForegroundColor(Color::blue(), Range{10, 4});
                  a.addForegroundColor(Color{0.5, 0.5, 0.5, 0.8}, Range{15, 4});
                  a.addForegroundColor(Color{0, 0, 0, 0.15}, Range{20, 5});
              }),
         style(13),
         {0, 0}},
        {"sizes and bold",
         with("小 Big 中 bold",
              [](AttributedString& a) {
                  a.addFont(Font::systemFont(10), Range{0, 1});
                  a.addFont(Font::systemFont(22), Range{2, 3});
                  a.addForegroundColor(Color{0.8, 0.3, 0.1, 1}, Range{2, 3});
                  a.addFont(Font::boldSystemFont(16), Range{8, 4});
                  a.addForegroundColor(Color{0.3, 0.3, 0.9, 0.75}, Range{8, 4});
              }),
         style(15),
         {0, 0}},
        {"wrapped, coloured across lines",
         with(kLong,
              [](AttributedString& a) {
                  a.addForegroundColor(Color{0.6, 0.1, 0.5, 1}, Range{10, 60});
              }),
         style(12),
         {260, 0}},
        {"kerned",
         with("spaced out 间距",
              [](AttributedString& a) {
                  TextAttributes k;
                  k.kern = 1.5;
                  k.foregroundColor = Color{0.1, 0.5, 0.5, 1};
                  a.addAttributes(k, Range{0, 6});
              }),
         style(15),
         {0, 0}},
        {"underlined link",
         with("see the notice here",
              [](AttributedString& a) {
                  TextAttributes link;
                  link.underlineStyle = 1;
                  link.foregroundColor = Color::blue();
                  a.addAttributes(link, Range{8, 6});
              }),
         style(15),
         {0, 0}},
        {"background",
         with("marked word here",
              [](AttributedString& a) {
                  TextAttributes mark;
                  mark.backgroundColor = Color{1, 1, 0, 0.6};
                  a.addAttributes(mark, Range{7, 4});
              }),
         style(15),
         {0, 0}},
        {"emoji in colour",
         with("好 😀 ok",
              [](AttributedString& a) {
                  a.addForegroundColor(Color::red(), Range{0, 1});
              }),
         style(16),
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectShowLinesAsPango(internal::layoutText(c.text.string(), &c.text, c.style, c.constraint), true);
    }
}

TEST_F(TextTest, APlainLineShapedWithoutALayoutIsTheLineItsLayoutHas) {
    // A plain text that is one line at its width is shaped without a Pango layout. What it
    // measures, where its line and its ink lie and every pixel it draws must be what the
    // layout Pango makes of it gives, and where Pango would break, cut or split the text
    // otherwise, it must be laid out by Pango.
    auto with = [](TextStyle s, TextAlignment alignment, bool bold = false) {
        s.alignment = alignment;
        if (bold) s.font = Font::boldSystemFont(s.font.pointSize());
        return s;
    };
    using LB = LineBreakMode;
    using TA = TextAlignment;
    struct Case {
        const char* name;
        std::string text;
        TextStyle style;
        Size constraint;
        bool shaped;
    };
    const Case cases[] = {
        {"a name, measured", "李明妈妈", style(15, 1, LB::Clip), {0, 0}, true},
        {"a date, right-aligned", "2015-03-18", with(style(12, 1), TA::Right), {60.6, 20}, true},
        {"a title that fits, cut at the end",
         "发布了【三年级二班春游通知】家长会",
         style(14, 1, LB::TruncateTail),
         {300, 24},
         true},
        {"centred", "往期回顾", with(style(20, 1, LB::TruncateTail), TA::Center), {310, 40}, true},
        {"centred on a fraction, two lines at most",
         "3个 点此回顾>",
         with(style(26, 2, LB::TruncateTail), TA::Center),
         {310.5, 60},
         true},
        {"full-width punctuation", "今天下午三点召开家长会，请各位家长准时参加！", style(14), {0, 0}, true},
        {"bold", "Parents' meeting (Friday)", with(style(15), TA::Left, true), {0, 0}, true},
        {"kana, quotes and dashes", "「こんにちは」…—“”", style(16), {0, 0}, true},
        {"exactly as wide as the width", "王老师", style(15, 1, LB::TruncateTail), {45, 20}, true},
        {"a fraction too wide", "王老师", style(15, 1, LB::TruncateTail), {44.9, 20}, false},
        {"wrapped", kLong, style(13), {280, 0}, false},
        {"cut", kLong, style(13, 1, LB::TruncateTail), {280, 0}, false},
        {"latin and han", "Notice 12 家长会", style(15), {0, 0}, false},
        {"two paragraphs", "one\ntwo", style(15), {0, 0}, false},
        {"a tab", "a\tb", style(15), {0, 0}, false},
        {"a space at the end", "Notice 12 ", with(style(15, 1), TA::Right), {200, 20}, false},
        {"right to left", "مرحبا بالعالم", style(16), {0, 0}, false},
        {"emoji", "好 😀", style(16), {0, 0}, false},
        {"a zero-width space", "王\u200B老师", style(15), {0, 0}, false},
    };
    auto picture = [](const std::function<void(cairo_t*)>& draw) {
        beginImageContext({320, 70}, false, 2);
        cairo_t* cr = GraphicsContext::current()->cairo();
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        draw(cr);
        Image img = imageFromCurrentImageContext();
        endImageContext();
        return img;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto laid = internal::layoutText(c.text, nullptr, c.style, c.constraint);
        EXPECT_EQ(laid.shaped != nullptr, c.shaped);
        PangoLayout* layout = internal::pangoLayout(laid);
        ASSERT_NE(layout, nullptr);
        internal::LaidOutText counted;
        counted.layout.reset(PANGO_LAYOUT(g_object_ref(layout)));
        internal::countVisibleLines(counted, c.style.numberOfLines, c.constraint.height);
        EXPECT_EQ(laid.width, counted.width);
        EXPECT_EQ(laid.height, counted.height);
        EXPECT_EQ(laid.totalLines, counted.totalLines);
        EXPECT_EQ(laid.visibleLines, counted.visibleLines);
        EXPECT_EQ(laid.truncated, counted.truncated);

        const Point origin{3.3, 7.7};
        const Image kept = picture([&](cairo_t* cr) { internal::showLines(cr, laid, origin); });
        EXPECT_TRUE(samePixels(kept, picture([&](cairo_t* cr) { drawThroughPango(cr, laid, origin); })));
        EXPECT_GT(darkPixels(kept), 20);
        beginImageContext({320, 70}, false, 2);
        Rect ink;
        if (internal::inkBox(GraphicsContext::current()->cairo(), laid, origin, ink)) {
            PangoRectangle pango;
            pango_layout_get_extents(layout, &pango, nullptr);
            EXPECT_EQ(ink, (Rect{origin.x + double(pango.x) / PANGO_SCALE, origin.y + double(pango.y) / PANGO_SCALE,
                                 double(pango.width) / PANGO_SCALE, double(pango.height) / PANGO_SCALE}));
        }
        endImageContext();
    }
}

TEST_F(TextTest, GlyphsBlendedIntoTheBitmapAreCairosPixelsOverAnyBackground) {
    // A plain run's glyphs are blended into the bitmap by the platform's own sums where Cairo
    // would blend them plainly: over every kind of pixel under them (opaque, see-through,
    // clear), in opaque and see-through colours, cut by clips on whole pixels, at fractional
    // origins, every pixel must be the one Cairo gives drawing the same glyphs itself.
    auto picture = [](double scale, const Color& colour, bool clipped, const std::function<void(cairo_t*)>& draw) {
        beginImageContext({300, 130}, false, scale);
        cairo_t* cr = GraphicsContext::current()->cairo();
        cairo_surface_t* target = cairo_get_target(cr);
        cairo_surface_flush(target);
        unsigned char* data = cairo_image_surface_get_data(target);
        const int stride = cairo_image_surface_get_stride(target);
        // Premultiplied pixels of every alpha, each channel at most its alpha.
        std::uint32_t seed = 12345;
        for (int y = 0; y < cairo_image_surface_get_height(target); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < cairo_image_surface_get_width(target); ++x) {
                seed = seed * 1103515245u + 12345u;
                const std::uint32_t a = (y / 9) % 3 == 0 ? 255 : (seed >> 24);
                std::uint32_t p = a << 24;
                for (int shift = 0; shift < 24; shift += 8) p |= ((seed >> (shift + 3)) % (a + 1)) << shift;
                row[x] = (y / 9) % 5 == 4 ? 0 : p;
            }
        }
        cairo_surface_mark_dirty(target);
        if (clipped) {
            cairo_rectangle(cr, 7, 5.5, 180, 37);
            cairo_rectangle(cr, 200, 0, 60, 120);
            cairo_clip(cr);
        }
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
        draw(cr);
        Image img = imageFromCurrentImageContext();
        endImageContext();
        return img;
    };
    const struct {
        const char* name;
        std::string text;
        TextStyle style;
        double width;
    } cases[] = {
        {"chinese, digits and latin", "三年级二班 家长会通知 第 12 条 Parents' meeting, 2015-03-18", style(17), 280},
        {"small wrapped lines", kLong, style(11), 250},
        {"large", "家长会 Ag", style(40), 0},
    };
    const Color colours[] = {Color::black(), Color{0.1, 0.2, 0.7, 0.9}, Color{0.6, 0.6, 0.6, 1},
                             Color{1, 0.3, 0, 0.35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto laid = internal::layoutText(c.text, nullptr, c.style, {c.width, 0});
        for (double scale : {1.0, 2.0, 3.0}) {
            for (const Color& colour : colours) {
                for (bool clipped : {false, true}) {
                    for (Point origin : {Point{0, 0}, Point{3.3, 7.75}, Point{10.5, 0.25}}) {
                        const Image blended = picture(scale, colour, clipped, [&](cairo_t* cr) {
                            internal::showLines(cr, laid, origin);
                            internal::showLines(cr, laid, {origin.x + 0.5, origin.y + 60});
                        });
                        const Image cairo = picture(scale, colour, clipped, [&](cairo_t* cr) {
                            drawThroughPango(cr, laid, origin);
                            drawThroughPango(cr, laid, {origin.x + 0.5, origin.y + 60});
                        });
                        EXPECT_TRUE(samePixels(blended, cairo))
                            << "scale " << scale << " colour " << colour.r << "," << colour.a << " clipped " << clipped
                            << " at " << origin.x << "," << origin.y;
                    }
                }
            }
        }
    }
}

// A label lays out of a long text only as much as the lines it shows reach, and shows what the
// whole text's layout shows: held against the same label given a start of the text short
// enough to be laid out whole, that still reaches past those lines.
TEST_F(TextTest, ALabelOfALongTextShowsItsStartAsTheWholeTextWouldAndLaysOutNoMore) {
    const auto repeated = [](const std::string& unit, std::size_t bytes) {
        std::string out;
        while (out.size() < bytes) out += unit;
        return out;
    };
    // A start of `text` of at most `bytes`, between two characters.
    const auto startOf = [](const std::string& text, std::size_t bytes) {
        while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
        return text.substr(0, bytes);
    };
    struct Case {
        const char* name;
        std::string text;
        int lines;
        LineBreakMode mode;
        Size size;
    };
    const std::string name = repeated("王", 100u << 10);
    const std::string mixed =
        repeated("家长您好，本周五开家长会 👨‍👩‍👧‍👦 please come at 3 pm. ", 100u << 10);
    const std::string families = repeated("👨‍👩‍👧‍👦", 100u << 10);
    const Case cases[] = {
        {"a name of 100 KB on one line, cut at its tail", name, 1, LineBreakMode::TruncateTail, {194, 16}},
        {"a name of 100 KB on one line, clipped", name, 1, LineBreakMode::Clip, {194, 16}},
        {"mixed text on three lines, cut at its tail", mixed, 3, LineBreakMode::TruncateTail, {240, 70}},
        {"mixed text wrapped within a height", mixed, 0, LineBreakMode::WordWrap, {240, 90}},
        {"families on two lines wrapped by character", families, 2, LineBreakMode::CharWrap, {200, 60}},
        {"families cut at the tail of a height", families, 0, LineBreakMode::TruncateTail, {200, 60}},
    };
    const auto label = [](const Case& c, const std::string& text) {
        auto l = make<Label>(Rect{0, 0, c.size.width, c.size.height});
        l->setFont(Font::systemFont(15));
        l->setNumberOfLines(c.lines);
        l->setLineBreakMode(c.mode);
        l->setText(text);
        return l;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = label(c, startOf(c.text, 4000));
        auto shown = label(c, c.text);
        const internal::LayoutTally before = internal::layoutTally();
        const Image picture = renderView(*shown, 2);
        // Measured with a limit of lines, it measures what it shows (one line measures its
        // whole width: see below).
        const Size fits = c.lines > 1 ? shown->sizeThatFits({c.size.width, 0}) : Size{};
        // Each layout took a start of the text far shorter than the text.
        EXPECT_LT(internal::layoutTally().bytes - before.bytes, c.text.size() / 4);
        EXPECT_GT(darkPixels(picture), 50);
        EXPECT_TRUE(samePixels(picture, renderView(*whole, 2)));
        if (c.lines > 1) {
            EXPECT_EQ(fits, whole->sizeThatFits({c.size.width, 0}));
        }
    }
    // Measured on one line, a long text reports a width past any screen, without being laid out
    // whole.
    auto one = make<Label>(Rect{0, 0, 194, 16});
    one->setText(name);
    const internal::LayoutTally before = internal::layoutTally();
    EXPECT_GT(one->sizeThatFits({0, 0}).width, 4000);
    EXPECT_LT(internal::layoutTally().bytes - before.bytes, name.size() / 4);
}

// A label cut in its middle or at its head shows a long text's start and end: it lays out those
// ends only, and shows what it shows of any text that has them.
TEST_F(TextTest, ALabelCutInItsMiddleLaysOutTheEndsItShows) {
    std::string text;
    for (int i = 0; text.size() < 100u << 10; ++i)
        text += "家长您好，第" + std::to_string(i) + "次家长会 please come. ";
    // Its first and last `bytes`, between characters.
    const auto ends = [&](std::size_t bytes) {
        std::size_t head = bytes, tail = text.size() - bytes;
        while ((static_cast<unsigned char>(text[head]) & 0xC0) == 0x80) --head;
        while ((static_cast<unsigned char>(text[tail]) & 0xC0) == 0x80) ++tail;
        return text.substr(0, head) + text.substr(tail);
    };
    struct Case {
        const char* name;
        int lines;
        LineBreakMode mode;
        Size size;
    };
    const Case cases[] = {
        {"one line cut in its middle", 1, LineBreakMode::TruncateMiddle, {240, 20}},
        {"two lines cut in the middle of the last", 2, LineBreakMode::TruncateMiddle, {207, 40}},
        {"one line cut at its head", 1, LineBreakMode::TruncateHead, {240, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto label = [&](const std::string& shown) {
            auto l = make<Label>(Rect{0, 0, c.size.width, c.size.height});
            l->setFont(Font::systemFont(15));
            l->setNumberOfLines(c.lines);
            l->setLineBreakMode(c.mode);
            l->setText(shown);
            return l;
        };
        auto whole = label(ends(1900));
        auto shown = label(text);
        const internal::LayoutTally before = internal::layoutTally();
        const Image picture = renderView(*shown, 2);
        EXPECT_LT(internal::layoutTally().bytes - before.bytes, text.size() / 16);
        EXPECT_GT(darkPixels(picture), 50);
        EXPECT_TRUE(samePixels(picture, renderView(*whole, 2)));
    }
}

namespace {

std::string repeatedTo(const std::string& unit, std::size_t bytes, const std::string& start = {}) {
    std::string out = start;
    while (out.size() < bytes) out += unit;
    return out;
}

// The text Pango was given for `laid`.
std::string laidText(const internal::LaidOutText& laid) {
    const char* text = pango_layout_get_text(internal::pangoLayout(laid));
    return text ? text : "";
}

// The runs Pango shaped for the lines of `laid` (each line's items: a change of direction or of
// script starts one).
std::size_t runsOf(const internal::LaidOutText& laid) {
    std::size_t runs = 0;
    for (const GSList* l = pango_layout_get_lines_readonly(internal::pangoLayout(laid)); l; l = l->next)
        runs += g_slist_length(static_cast<PangoLayoutLine*>(l->data)->runs);
    return runs;
}

const std::string kEllipsis = "\u2026";

}  // namespace

// A text from outside reaches Pango by many roads: a label's text or attributed text, a
// measure of either, a drawing. On each, what is laid out of 100 KB of a hostile text costs what
// a screen can afford: families and "aא" (a run a letter) are cut far shorter than Latin or
// Chinese, which cost Pango a tenth as much a byte, and the cut shows as "…".
TEST_F(TextTest, EveryRoadLaysOutOfAHostileTextOnlyWhatItAffords) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t mostBytes;  // laid out in one layout, at most
    };
    const Case cases[] = {
        {"Latin words", repeatedTo("please come at three. ", 100u << 10), 12u << 10},
        {"Chinese", repeatedTo("家长您好，本周五下午三点召开家长会。", 100u << 10), 26u << 10},
        {"families", repeatedTo("👨‍👩‍👧", 100u << 10), 3u << 10},
        {"letters that change direction at every one", repeatedTo("aא", 100u << 10), 2u << 10},
        {"mixed scripts", repeatedTo("a家אй", 100u << 10), 3u << 10},
        {"one word without a break", repeatedTo("abcdefghij", 100u << 10), 2u << 10},
    };
    const auto label = [](const std::string& text, bool attributed) {
        auto l = make<Label>(Rect{0, 0, 280, 400});
        l->setFont(Font::systemFont(15));
        l->setNumberOfLines(0);
        if (attributed) {
            AttributedString as(text);
            as.addForegroundColor(Color::blue(), Range{0, 4});
            l->setAttributedText(as);
        } else {
            l->setText(text);
        }
        return l;
    };
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> roads = {
        {"a label's text, measured and drawn",
         [&](const std::string& text) {
             auto l = label(text, false);
             l->sizeThatFits({280, 0});
             renderView(*l, 1);
         }},
        {"a label's attributed text, measured and drawn",
         [&](const std::string& text) {
             auto l = label(text, true);
             l->sizeThatFits({280, 0});
             renderView(*l, 1);
         }},
        {"a measure",
         [](const std::string& text) {
             measureText(text, style(15), {280, 0});
         }},
        {"an attributed measure",
         [](const std::string& text) {
             measureText(AttributedString(text), style(15), {280, 0});
         }},
        {"a bounding rect",
         [](const std::string& text) {
             boundingRect(text, {280, 0}, DrawingOptions::UsesLineFragmentOrigin, Font::systemFont(15));
         }},
        {"the older size",
         [](const std::string& text) {
             sizeWithFont(text, Font::systemFont(15), {280, 0});
         }},
        {"a drawing",
         [](const std::string& text) {
             beginImageContext({280, 400}, false, 1);
             GraphicsContext::current()->drawText(text, Rect{0, 0, 280, 400}, style(15), Color::black());
             endImageContext();
         }},
    };
    for (const Case& c : cases) {
        for (const auto& [road, run] : roads) {
            SCOPED_TRACE(std::string(c.name) + " by " + road);
            const internal::LayoutTally before = internal::layoutTally();
            run(c.text);
            const internal::LayoutTally after = internal::layoutTally();
            ASSERT_GT(after.layouts, before.layouts);
            EXPECT_LE(after.bytes - before.bytes, (after.layouts - before.layouts) * c.mostBytes);
        }
        SCOPED_TRACE(c.name);
        const auto laid = internal::layoutText(c.text, nullptr, style(15), {280, 0}, false, true);
        const std::string shown = laidText(laid);
        ASSERT_GT(shown.size(), kEllipsis.size());
        EXPECT_EQ(shown.substr(shown.size() - kEllipsis.size()), kEllipsis) << "the cut shows";
        EXPECT_EQ(c.text.compare(0, shown.size() - kEllipsis.size(), shown, 0, shown.size() - kEllipsis.size()), 0);
        // Pango itemises a run for each change of direction or script: those are bounded too.
        EXPECT_LT(runsOf(laid), 2000u);
    }
    // A text that costs what a screen affords is laid out whole.
    const std::string name = "王老师 (Mr Wang) שלום 👨‍👩‍👧";
    EXPECT_EQ(laidText(internal::layoutText(name, nullptr, style(15), {280, 0}, false, true)), name);
}

// Wherever a long text is cut to lay out less of it, the cut falls between two characters: a
// flag, a family, a thumb with its skin tone, a letter with its accent, a Hangul syllable of
// jamo go in whole or stay out (each text starts with one letter, so the characters do not
// line up with round byte counts).
TEST_F(TextTest, ACutToLayOutLessNeverSplitsACharacter) {
    struct Character {
        const char* name;
        std::string bytes;
    };
    const Character characters[] = {
        {"a flag", "🇨🇳"},
        {"a family", "👨‍👩‍👧"},
        {"a thumb with a skin tone", "👍🏽"},
        {"e with a combining accent", "e\u0301"},
        {"a Hangul syllable of jamo", "\u1100\u1161\u11A8"},
    };
    // Whether `part` is whole characters of `unit`.
    const auto whole = [](std::string_view part, const std::string& unit) {
        if (part.size() % unit.size() != 0) return false;
        for (std::size_t at = 0; at < part.size(); at += unit.size())
            if (part.substr(at, unit.size()) != unit) return false;
        return true;
    };
    for (const Character& c : characters) {
        SCOPED_TRACE(c.name);
        const std::string text = repeatedTo(c.bytes, 100u << 10, "x");
        // Cut to what it affords at its tail, plain and attributed.
        for (bool attributed : {false, true}) {
            const AttributedString as(text);
            const auto laid = internal::layoutText(text, attributed ? &as : nullptr, style(15), {280, 0}, false, true);
            const std::string shown = laidText(laid);
            ASSERT_GT(shown.size(), 1 + kEllipsis.size());
            EXPECT_EQ(shown.substr(shown.size() - kEllipsis.size()), kEllipsis);
            EXPECT_TRUE(whole(std::string_view(shown).substr(1, shown.size() - 1 - kEllipsis.size()), c.bytes))
                << (attributed ? "attributed" : "plain");
        }
        // Cut in its middle: its start and end, joined by "…".
        const auto middle =
            internal::layoutText(text, nullptr, style(15, 0, LineBreakMode::TruncateMiddle), {280, 0}, false, true);
        const std::string ends = laidText(middle);
        const std::size_t join = ends.find(kEllipsis);
        ASSERT_NE(join, std::string::npos);
        EXPECT_TRUE(whole(std::string_view(ends).substr(1, join - 1), c.bytes));
        EXPECT_TRUE(whole(std::string_view(ends).substr(join + kEllipsis.size()), c.bytes));
        // What a one-line label lays out: the start of it, or the two ends it shows cut in its
        // middle.
        for (LineBreakMode mode : {LineBreakMode::TruncateTail, LineBreakMode::TruncateMiddle}) {
            const auto part = internal::layoutText(text, nullptr, style(15, 1, mode), {200, 20}, false, true);
            const std::string laidPart = laidText(part);
            std::size_t at = 1;
            for (std::size_t cut; (cut = laidPart.find(kEllipsis, at)) != std::string::npos;
                 at = cut + kEllipsis.size())
                EXPECT_TRUE(whole(std::string_view(laidPart).substr(at, cut - at), c.bytes));
            EXPECT_TRUE(whole(std::string_view(laidPart).substr(at), c.bytes));
        }
        // Where Pango puts its own ellipsis in a line, at its tail, in its middle or at its head,
        // what it leaves out is whole characters too. Pango cuts between the glyphs it shaped:
        // jamo that no face here joins into one syllable are shaped and shown apart, so its
        // ellipsis may fall between them as between letters.
        if (c.name == std::string_view("a Hangul syllable of jamo")) continue;
        const std::string line = repeatedTo(c.bytes, 60 * c.bytes.size(), "x");
        for (LineBreakMode mode :
             {LineBreakMode::TruncateTail, LineBreakMode::TruncateMiddle, LineBreakMode::TruncateHead}) {
            for (double width = 40; width < 200; width += 7) {
                const auto laid = internal::layoutText(line, nullptr, style(15, 1, mode), {width, 20}, false, true);
                PangoLayoutLine* first = pango_layout_get_line_readonly(internal::pangoLayout(laid), 0);
                // The ellipsis run spans what it leaves out; other runs may part a character
                // where its pieces come from different faces, which cuts nothing.
                int ellipses = 0;
                for (const GSList* r = first->runs; r; r = r->next) {
                    const PangoItem* item = static_cast<const PangoLayoutRun*>(r->data)->item;
                    if ((item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) == 0) continue;
                    ++ellipses;
                    for (const int edge : {item->offset, item->offset + item->length})
                        EXPECT_TRUE(edge == 0 || (edge - 1) % int(c.bytes.size()) == 0) << "width " << width;
                }
                EXPECT_EQ(ellipses, 1) << "width " << width;
            }
        }
    }
}

// A label of one or two lines lays out of a long Chinese text about the characters its lines
// hold: its guess of how far they reach counts characters (three bytes each in Chinese), and
// it shows what the whole text would, plain or attributed.
TEST_F(TextTest, ALabelOfLongChineseLaysOutAboutTheCharactersItsLinesHold) {
    const std::string text = repeatedTo("家长您好本周五下午三点召开家长会请各位家长准时参加", 100u << 10);
    struct Case {
        const char* name;
        int lines;
        Size size;
        double lineWidth;  // what its lines are laid out to fill, each
    };
    const Case cases[] = {
        {"one line", 1, {194, 20}, 194},
        {"two lines", 2, {200, 44}, 200},
    };
    for (const auto& [c, attributed] : {std::pair{cases[0], false}, std::pair{cases[1], false},
                                        std::pair{cases[0], true}, std::pair{cases[1], true}}) {
        SCOPED_TRACE(std::string(c.name) + (attributed ? ", attributed" : ""));
        const auto label = [&](const std::string& shown) {
            auto l = make<Label>(Rect{0, 0, c.size.width, c.size.height});
            l->setFont(Font::systemFont(15));
            l->setNumberOfLines(c.lines);
            if (attributed) {
                AttributedString as(shown);
                as.addForegroundColor(Color::blue(), Range{2, 6});
                as.addFont(Font::boldSystemFont(15), Range{4, 2});
                l->setAttributedText(as);
            } else {
                l->setText(shown);
            }
            return l;
        };
        auto shown = label(text);
        auto whole = label(text.substr(0, 3 * 400));
        const internal::LayoutTally before = internal::layoutTally();
        const Image picture = renderView(*shown, 2);
        const internal::LayoutTally after = internal::layoutTally();
        // A Chinese character is as wide as the font is large.
        const double held = c.lines * c.lineWidth / 15;
        EXPECT_LE(after.bytes - before.bytes, (after.layouts - before.layouts) * std::size_t(3 * 8 * held));
        EXPECT_TRUE(samePixels(picture, renderView(*whole, 2)));
    }
}
