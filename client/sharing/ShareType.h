#pragma once
// The share targets. The numbers are the social-sharing kit's network numbers, except SMS
// (19), which never reaches the kit: the app composes the text message itself.
//
// The share sheet shows five targets, always in the same order; every sheet user turns a
// tapped position into its target through the one table below.

#include <array>
#include <string_view>

using ShareType = int;

inline constexpr ShareType ShareTypeSinaWeibo = 1;
inline constexpr ShareType ShareTypeTencentWeibo = 2;
inline constexpr ShareType ShareTypeSMS = 19;
inline constexpr ShareType ShareTypeWeChatSession = 22;
inline constexpr ShareType ShareTypeWeChatTimeline = 23;
inline constexpr ShareType ShareTypeQQ = 24;

// One entry of the share sheet: its target, item title and icon image name.
struct ShareSheetEntry {
    ShareType type;
    std::string_view title;
    std::string_view iconName;
};

// The sheet's entries in position order (Tencent Weibo is reached only by screens that
// offer it with a button of their own).
inline constexpr std::array<ShareSheetEntry, 5> kShareSheetEntries{{
    {ShareTypeWeChatSession, "微信好友", "icon_weixin"},
    {ShareTypeWeChatTimeline, "微信朋友圈", "icon_pengyou"},
    {ShareTypeQQ, "QQ好友", "icon_qq"},
    {ShareTypeSinaWeibo, "新浪微博", "icon_weibo"},
    {ShareTypeSMS, "短信", "icon_sms"},
}};

// The target at a sheet position; a position outside the sheet is passed on unchanged.
constexpr ShareType ShareTypeForSheetPosition(int position) {
    if (position < 0 || position >= static_cast<int>(kShareSheetEntries.size())) return position;
    return kShareSheetEntries[static_cast<std::size_t>(position)].type;
}

// The sheet entry at a position, or nullptr outside the sheet.
constexpr const ShareSheetEntry* ShareSheetEntryAt(int position) {
    if (position < 0 || position >= static_cast<int>(kShareSheetEntries.size())) return nullptr;
    return &kShareSheetEntries[static_cast<std::size_t>(position)];
}
