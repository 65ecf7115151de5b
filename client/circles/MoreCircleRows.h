#pragma once
// What the more-circles lists and their rows share: the lists taken from a reply, the join
// button's two looks, the cover and the join-or-quit request a row sends by itself.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/GGgetMoreCircleImformation.h"
#include "foundation/ValueDecl.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/ImageView.h"

namespace more_circles {

inline constexpr const char* kJoinPath = "circle/joinCircle.do";
inline constexpr const char* kJoinTitle = "加入";
inline constexpr const char* kQuitTitle = "退出";
inline constexpr const char* kJoinImage = "btn_join";
inline constexpr const char* kQuitImage = "btn_back";
inline constexpr const char* kCoverPlaceholder = "placeholder_header_student";
inline constexpr const char* kTeachersOnly = "只有老师可进入";
inline constexpr ui::Color kJoinColor = ui::Color::rgb255(56, 205, 158);
inline constexpr ui::Color kQuitColor = ui::Color::rgb255(151, 151, 151);
inline constexpr ui::Color kHighlightColor = ui::Color::rgb255(236, 236, 236);

using Circles = std::vector<std::shared_ptr<GGgetMoreCircleImformation>>;
// A list whose key ("moreCircleList", "hotTeacherCircleList") holds an array in `reply` is
// replaced by its records; an absent key or one that is no array leaves its list.
void takeLists(const foundation::Value& reply, Circles& moreCircle, Circles& moreTeacherCircle);

// "加入" on green with the join picture, or "退出" on grey with the back picture.
void showJoinState(const std::shared_ptr<ui::Button>& button, const std::shared_ptr<ui::ImageView>& image, bool joined);
// The server base followed by `path`; only the placeholder while there is no path.
void loadImage(const std::shared_ptr<ui::ImageView>& view, const foundation::Value& path);
// "%@" of a value, "0" when there is none.
std::string countText(const foundation::Value& value);
// Joins (joined false) or quits the circle at once. `succeeded` runs after a successful
// reply; a refusal shows the reply's desc as a warning. Offline, on a failed request
// and for a row on no screen nothing happens.
void joinOrQuit(const ui::View& row, const std::string& circleID, bool joined, std::function<void()> succeeded);

}  // namespace more_circles
