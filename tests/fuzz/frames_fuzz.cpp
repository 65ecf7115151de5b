// libFuzzer target: frames drawn over the last one against the same frames drawn plainly. The
// bytes build a view tree (plain views, labels plain and attributed, image views with
// pictures drawn at other sizes, buttons with background pictures, scroll views, progress
// bars; layers with borders, shadows, round corners and contents; alpha, transforms, tint,
// clipping, bounds origins) and then change it setter by setter, a frame drawn after each
// change or still spell, over the last one: through the frame bitmaps or into a window's own
// pixels, at scale 1, 2 or 3. The frame check is on and a difference aborts: its reference is
// every view drawn in order, whole, into a clear bitmap, with none of the frame's plan, cover,
// occluders, background cut or kept pictures, so a setter that leaves a view's old pixels in
// the frame, or a renderer that leaves out or cuts what shows, is a finding.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/AttributedString.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/FrameCheck.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/ProgressView.h"
#include "ui/Rendering.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace {

using namespace ui;

// The input, read a byte at a time; past its end every read is zero.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    unsigned byte() { return at_ < size_ ? data_[at_++] : 0; }
    unsigned below(unsigned n) { return n == 0 ? 0 : byte() % n; }
    bool flag() { return byte() & 1; }
    // A length in quarter points, from `from` up to `from + 63.75`.
    double quarters(double from) { return from + byte() / 4.0; }
    // A place or size over a whole frame, on every quarter of a point a few steps apart: from
    // `from` up to `from + 191.25`.
    double across(double from) { return from + byte() * 0.75; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A picture with detail in every pixel, so that one resampled, cut or moved shows: `w` x `h`
// pixels at `scale`, opaque or with see-through stripes.
Image detailed(int w, int h, double scale, bool seeThrough) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t alpha = seeThrough && (x + y) % 3 == 0 ? 0x80 : 0xFF;
            const std::uint32_t r = (x * 37 + y * 11) % 256 * alpha / 255, g = (x * 5 + y * 53) % 256 * alpha / 255,
                                b = (x * y * 7) % 256 * alpha / 255;
            row[x] = alpha << 24 | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    Image picture = Image::fromSurface(surface, scale);
    cairo_surface_destroy(surface);
    return picture;
}

const std::vector<Image>& pictures() {
    static const std::vector<Image> all = [] {
        std::vector<Image> made;
        made.push_back(Image());
        made.push_back(detailed(7, 5, 1, false));
        made.push_back(detailed(16, 16, 2, false));
        made.push_back(detailed(23, 9, 1, true));
        made.push_back(detailed(12, 12, 1, false).resizable({4, 4, 4, 4}));
        made.push_back(detailed(10, 14, 2, true).resizable({3, 2, 3, 2}, ImageResizingMode::Stretch));
        made.push_back(detailed(9, 9, 1, false).stretchable(4, 4));
        made.push_back(Image::filled({1, 1}, Color{0.2, 0.5, 0.9, 1}));
        return made;
    }();
    return all;
}

const Image& picture(Input& in) { return pictures()[in.below(pictures().size())]; }

std::optional<Color> colour(Input& in) {
    static const Color opaque[] = {Color::white(), Color::black(), Color{0.9, 0.2, 0.1, 1}, Color{0.1, 0.6, 0.3, 1},
                                   Color{0.25, 0.5, 0.75, 1}};
    switch (in.below(4)) {
        case 0: return std::nullopt;
        case 1: return Color{0.3, 0.1, 0.8, 0.5};
        default: return opaque[in.below(5)];
    }
}

Color solid(Input& in) { return colour(in).value_or(Color{0, 0, 0, 0}); }

std::string text(Input& in) {
    static const char* texts[] = {"",
                                  "Hi",
                                  "通知 notice",
                                  "第 3 条 notice, a longer line that wraps across the label",
                                  "Z\u0302\u0302\u0302 a\u0327\u0327 ygq",
                                  "一二三四五六七八九十一二三四五六七八九十",
                                  "W\nW\nW"};
    return texts[in.below(sizeof texts / sizeof *texts)];
}

AttributedString attributed(Input& in) {
    AttributedString s(text(in) + " " + text(in));
    const std::size_t length = s.length();
    TextAttributes a;
    a.foregroundColor = colour(in);
    if (in.flag()) a.font = Font::boldSystemFont(8 + in.below(16));
    if (in.flag()) a.backgroundColor = colour(in);
    if (in.flag()) a.underlineStyle = 1;
    if (in.flag()) a.kern = static_cast<int>(in.below(5)) - 2;
    s.addAttributes(a, Range{in.below(static_cast<unsigned>(length) + 1), in.below(static_cast<unsigned>(length) + 1)});
    return s;
}

AffineTransform transform(Input& in) {
    switch (in.below(5)) {
        case 0: return AffineTransform::identity();
        case 1: return AffineTransform::makeScale(0.25 + in.below(8) / 4.0, 0.25 + in.below(8) / 4.0);
        case 2: return AffineTransform::makeRotation((static_cast<int>(in.below(9)) - 4) * 0.2);
        case 3: return AffineTransform::makeTranslation(in.quarters(-16), in.quarters(-16));
        default: return AffineTransform::makeScale(-1, 1);
    }
}

bool holds(const View& outer, const View& inner) {
    for (const View* at = &inner; at != nullptr;) {
        if (at == &outer) return true;
        auto up = at->superview();
        at = up.get();
    }
    return false;
}

struct Scene {
    std::shared_ptr<View> root;
    std::vector<std::shared_ptr<View>> views;  // the root first

    View& pick(Input& in) { return *views[in.below(views.size())]; }
};

// One setter of what `view` is (its kind's own, then every view's and its layer's), with
// values from the input.
void change(Scene& scene, View& view, Input& in) {
    if (auto* label = dynamic_cast<Label*>(&view); label && in.flag()) {
        switch (in.below(10)) {
            case 0: return label->setText(text(in));
            case 1: return label->setAttributedText(attributed(in));
            case 2: return label->setTextColor(solid(in));
            case 3: return label->setFont(in.flag() ? Font::systemFont(6 + in.below(20)) : Font::italicSystemFont(13));
            case 4: return label->setTextAlignment(static_cast<TextAlignment>(in.below(5)));
            case 5: return label->setNumberOfLines(static_cast<int>(in.below(4)));
            case 6: return label->setLineBreakMode(static_cast<LineBreakMode>(in.below(6)));
            case 7: return label->setShadowColor(colour(in));
            case 8: return label->setHighlighted(in.flag());
            default: return label->setEnabled(in.flag());
        }
    }
    if (auto* imageView = dynamic_cast<ImageView*>(&view); imageView && in.flag()) {
        switch (in.below(3)) {
            case 0: return imageView->setImage(picture(in));
            case 1: return imageView->setHighlightedImage(picture(in));
            default: return imageView->setHighlighted(in.flag());
        }
    }
    if (auto* button = dynamic_cast<Button*>(&view); button && in.flag()) {
        const unsigned state =
            in.below(8) & (ControlState::Highlighted | ControlState::Selected | ControlState::Disabled);
        switch (in.below(9)) {
            case 0: return button->setTitle(text(in), state);
            case 1: return button->setTitleColor(colour(in), state);
            case 2: return button->setImage(picture(in), state);
            case 3: return button->setBackgroundImage(picture(in), state);
            case 4: return button->setEnabled(in.flag());
            case 5: return button->setSelected(in.flag());
            case 6: return button->setHighlighted(in.flag());
            case 7: return button->setContentEdgeInsets({in.quarters(0), in.quarters(0), 0, 0});
            default: return button->setAttributedTitle(attributed(in), state);
        }
    }
    if (auto* scroll = dynamic_cast<ScrollView*>(&view); scroll && in.flag()) {
        switch (in.below(3)) {
            case 0: return scroll->setContentOffset({in.quarters(-8), in.quarters(-8)});
            case 1: return scroll->setContentSize({in.quarters(0) * 4, in.quarters(0) * 4});
            default: return scroll->setContentInset({in.quarters(0), 0, in.quarters(0), 0});
        }
    }
    if (auto* progress = dynamic_cast<ProgressView*>(&view); progress && in.flag()) {
        switch (in.below(5)) {
            case 0: return progress->setProgress(in.below(11) / 10.0);
            case 1: return progress->setProgressTintColor(colour(in));
            case 2: return progress->setTrackTintColor(colour(in));
            case 3: return progress->setProgressImage(picture(in));
            default: return progress->setTrackImage(picture(in));
        }
    }
    Layer& layer = view.layer();
    // The root keeps its size: the frame's pixels are made for it.
    const bool root = &view == scene.root.get();
    switch (in.below(17)) {
        case 0:
            if (root) return;
            return view.setFrame({in.across(-16), in.across(-16), in.across(0), in.across(0)});
        case 1: {
            Rect b = view.bounds();
            b.origin = {in.quarters(-16), in.quarters(-16)};
            return view.setBounds(b);
        }
        case 2: return view.setBackgroundColor(colour(in));
        case 3: return view.setAlpha(in.below(5) / 4.0);
        case 4: return view.setHidden(in.below(4) == 0);
        case 5: return view.setTransform(transform(in));
        case 6: return view.setTintColor(colour(in));
        case 7: return view.setClipsToBounds(in.flag());
        case 8: return layer.setCornerRadius(in.below(4) * 3.5);
        case 9: layer.setBorderWidth(in.below(4) * 1.25); return layer.setBorderColor(solid(in));
        case 10:
            layer.setShadowOpacity(in.below(3) * 0.4);
            layer.setShadowRadius(in.below(4) * 1.5);
            layer.setShadowOffset({in.quarters(-4) / 4, in.quarters(-4) / 4});
            return layer.setShadowColor(colour(in));
        case 11: return view.setContentMode(static_cast<ContentMode>(in.below(13)));
        case 12: return layer.setContents(picture(in));
        case 13: return layer.setContentsGravity(static_cast<ContentsGravity>(in.below(12)));
        case 14: {
            // Moved to another holder, or to the front or back of its own.
            View& holder = scene.pick(in);
            if (root || holds(view, holder)) return;
            if (in.flag()) return holder.addSubview(view.self());
            auto up = view.superview();
            if (!up) return;
            return in.flag() ? up->bringSubviewToFront(&view) : up->sendSubviewToBack(&view);
        }
        case 15: return view.setNeedsDisplay();
        default: return view.setCenter({in.across(-16), in.across(-16)});
    }
}

std::shared_ptr<View> makeView(Input& in) {
    const Rect frame{in.across(-16), in.across(-16), in.quarters(4), in.quarters(4)};
    switch (in.below(7)) {
        case 0: return make<Label>(frame);
        case 1: {
            auto label = make<Label>(frame);
            label->setAttributedText(attributed(in));
            return label;
        }
        case 2: return make<ImageView>(frame);
        case 3: return make<Button>(frame);
        case 4: return make<ScrollView>(frame);
        case 5: return make<ProgressView>(frame);
        default: return make<View>(frame);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool checking = [] {
        setFrameCheck(true);
        setFrameCheckFailureHandler([](const std::string& report) {
            std::fprintf(stderr, "%s\n", report.c_str());
            std::abort();
        });
        return true;
    }();
    (void)checking;
    Input in(data, size);
    const double scale = 1 + in.below(3);
    const bool intoPixels = in.flag();
    Scene scene;
    scene.root = make<View>(Rect{0, 0, 80.0 + in.below(161), 80.0 + in.below(161)});
    // An opaque root lets a frame go unwiped; without one the frame wipes what it draws over.
    switch (in.below(3)) {
        case 0: scene.root->setBackgroundColor(Color::white()); break;
        case 1: scene.root->setBackgroundColor(Color{0.9, 0.9, 0.8, 0.5}); break;
        default: break;
    }
    scene.views.push_back(scene.root);
    const unsigned count = 1 + in.below(12);
    for (unsigned i = 0; i < count; ++i) {
        auto view = makeView(in);
        scene.pick(in).addSubview(view);
        scene.views.push_back(view);
        for (unsigned k = in.below(4); k > 0; --k) change(scene, *view, in);
    }
    const Rect b = scene.root->bounds();
    const int w = static_cast<int>(b.width() * scale), h = static_cast<int>(b.height() * scale);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    auto frame = [&] {
        if (intoPixels) {
            if (!renderViewInto(*scene.root, scale, reinterpret_cast<unsigned char*>(pixels.data()), w, h, w * 4, true))
                std::abort();
        } else {
            (void)renderView(*scene.root, scale);
        }
    };
    frame();
    // Changes, each followed by a frame over the last one; a still frame (a zero) lets the
    // still subtrees be kept as pictures.
    for (int frames = 0; frames < 24 && in.more(); ++frames) {
        for (unsigned k = in.below(3); k > 0; --k) change(scene, scene.pick(in), in);
        frame();
    }
    return 0;
}
