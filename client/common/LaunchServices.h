#pragma once
// What the features need of the launch object, which lives in the shell above them: the
// badge counts of the me tab, the tab bar's hiding, the outside platform's hand-backs, push
// registration and the version check. The shell answers these (shell/LaunchServices.cpp)
// from the launch object, made on first use.

#include <functional>
#include <string>

#include "foundation/Value.h"

namespace LaunchServices {

// --- The me tab's badges ---
bool isGroupChatHasMore();
void didReadGroupChat();
void groupChatHasMoreInfomation();
bool isMeetingHasMore();
void didReadMeeting();
int getMessageCount();
void didReadMessage();
void initMyBadgeBehavior();

// --- The tab bar, hidden while a list scrolls down ---
void hideTabbarCompletion(std::function<void()> completion);
void showTabbarCompletion(std::function<void()> completion);

// --- The outside school platform ---
void popToZEZ();
void shareToZEZWithParams(const foundation::Value& params);

// --- Push, version and the signed-in user's marks ---
void registPushNotificationServer();
void unRegistPushNotificationServer();
bool isEnterpriseApp();
std::string currentChannel();
void enterpriseVersionCheckResult(const foundation::Value& reply, std::function<void(bool)> complete);
void setCurrentUserHadSetNickname(const foundation::Value& nickName);

}  // namespace LaunchServices
