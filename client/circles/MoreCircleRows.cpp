/*
 * Holds the helpers behind the more-circles lists and rows. Replies are turned into records that
 * replace the contents of the caller's vectors, and single values become button looks, cover
 * addresses and count texts. The join-or-quit request is sent on behalf of the screen holding the
 * row and reports back only through the callback.
 */
#include "circles/MoreCircleRows.h"

#include <fmt/format.h>

#include "core/OutsideText.h"
#include "core/ReplyEnvelope.h"
#include "core/ServerAddress.h"
#include "core/ViewImageLoader.h"
#include "kit/ScreenRequest.h"
#include "widgets/ProgressPrompt.h"

namespace more_circles {

void showJoinState(const std::shared_ptr<ui::Button>& button, const std::shared_ptr<ui::ImageView>& image,
                   bool joined) {
    if (button) {
        button->setSelected(joined);
        button->setTitle(std::string(joined ? kQuitTitle : kJoinTitle), ui::ControlState::Normal);
        button->setBackgroundColor(joined ? kQuitColor : kJoinColor);
    }
    if (image) image->setImage(ui::Image::named(joined ? kQuitImage : kJoinImage));
}

void loadImage(const std::shared_ptr<ui::ImageView>& view, const foundation::Value& path) {
    // A missing path stays a nil value, so the server base alone is never requested as a picture.
    // Otherwise the two texts are joined as they are, with no separator added.
    const foundation::Value url =
        path.isNilOrNull() ? foundation::Value() : foundation::Value(ServerAddress::base() + path.description());
    ViewImageLoader::setImageForView(view, url, foundation::Value(kCoverPlaceholder));
}

void takeLists(const foundation::Value& reply, Circles& moreCircle, Circles& moreTeacherCircle) {
    for (auto [key, list] :
         {std::pair{"moreCircleList", &moreCircle}, std::pair{"hotTeacherCircleList", &moreTeacherCircle}}) {
        if (!reply[key].isArray()) continue;
        auto records = GGgetMoreCircleImformation::createArrayByArray(reply[key]);
        // The elements are copied into the caller's vector, so references to the vector itself
        // stay valid, while iterators into its old contents do not.
        list->assign(records->begin(), records->end());
    }
}

std::string countText(const foundation::Value& value) {
    const std::string count = outside_text::text(value);
    return count.empty() ? "0" : count;
}

void joinOrQuit(const ui::View& row, const std::string& circleID, bool joined, std::function<void()> succeeded) {
    // The row sends for the screen that shows it; the flag follows the server whoever listens.
    auto screen = screenHolding(row);
    // Without a screen the request is not sent and `succeeded` is not called.
    if (!screen) return;
    // The id travels as an array of one element. The type names the action wanted, not the present
    // state: a joined circle sends "0" to quit, another sends "1" to join.
    const foundation::Value parameters{{"circleId", foundation::Value(foundation::Array{foundation::Value(circleID)})},
                                       {"type", foundation::Value(joined ? "0" : "1")}};
    ScreenRequest::post(kJoinPath, parameters)
        .engineRoad()
        .heardAfterClose()
        .send(*screen, [succeeded = std::move(succeeded)](ReplyEnvelope&) {
            if (succeeded) succeeded();
        });
}

}  // namespace more_circles
