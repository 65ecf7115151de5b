/*
 * Gives the rest of the app plain functions for the launch object's services, so that callers need
 * not include its class. Each function only forwards: those that depend on the object's state go
 * to the shared instance, the others to static methods of the class.
 */
#include "common/LaunchServices.h"

#include "shell/ZJLaunchProgress.h"

namespace LaunchServices {

namespace {
// Made on first use, so always there.
ZJLaunchProgress* launchObject() { return ZJLaunchProgress::sharedInstance().get(); }
}  // namespace

// Callers all reach the same object, so what one marks as read is read for the others too.
bool isGroupChatHasMore() { return launchObject()->isGroupChatHasMore(); }
void didReadGroupChat() { launchObject()->didReadGroupChat(); }
void groupChatHasMoreInfomation() { launchObject()->groupChatHasMoreInfomation(); }
bool isMeetingHasMore() { return launchObject()->isMeetingHasMore(); }
void didReadMeeting() { launchObject()->didReadMeeting(); }
int getMessageCount() { return launchObject()->getMessageCount(); }
void didReadMessage() { launchObject()->didReadMessage(); }
void initMyBadgeBehavior() { launchObject()->initMyBadgeBehavior(); }

// The callback is moved on to the launch object, which alone decides when it runs.
void hideTabbarCompletion(std::function<void()> completion) {
    launchObject()->hideTabbarCompletion(std::move(completion));
}
void showTabbarCompletion(std::function<void()> completion) {
    launchObject()->showTabbarCompletion(std::move(completion));
}

void popToZEZ() { ZJLaunchProgress::popToZEZ(); }
void shareToZEZWithParams(const foundation::Value& params) { ZJLaunchProgress::shareToZEZWithParams(params); }

void registPushNotificationServer() { ZJLaunchProgress::registPushNotificationServer(); }
void unRegistPushNotificationServer() { ZJLaunchProgress::unRegistPushNotificationServer(); }
bool isEnterpriseApp() { return ZJLaunchProgress::isEnterpriseApp(); }
std::string currentChannel() { return ZJLaunchProgress::currentChannel(); }
// Needs the shared instance, unlike the static channel queries above.
void enterpriseVersionCheckResult(const foundation::Value& reply, std::function<void(bool)> complete) {
    launchObject()->enterpriseVersionCheckResult(reply, std::move(complete));
}
void setCurrentUserHadSetNickname(const foundation::Value& nickName) {
    ZJLaunchProgress::setCurrentUserHadSetNickname(nickName);
}

}  // namespace LaunchServices
