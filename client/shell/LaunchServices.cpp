#include "common/LaunchServices.h"

#include "shell/ZJLaunchProgress.h"

namespace LaunchServices {

namespace {
ZJLaunchProgress* launchObject() { return ZJLaunchProgress::sharedInstance().get(); }
}  // namespace

bool isGroupChatHasMore() { return launchObject() && launchObject()->isGroupChatHasMore(); }
void didReadGroupChat() {
    if (launchObject()) launchObject()->didReadGroupChat();
}
void groupChatHasMoreInfomation() {
    if (launchObject()) launchObject()->groupChatHasMoreInfomation();
}
bool isMeetingHasMore() { return launchObject() && launchObject()->isMeetingHasMore(); }
void didReadMeeting() {
    if (launchObject()) launchObject()->didReadMeeting();
}
int getMessageCount() { return launchObject() ? launchObject()->getMessageCount() : 0; }
void didReadMessage() {
    if (launchObject()) launchObject()->didReadMessage();
}
void initMyBadgeBehavior() {
    if (launchObject()) launchObject()->initMyBadgeBehavior();
}

void hideTabbarCompletion(std::function<void()> completion) {
    if (launchObject()) launchObject()->hideTabbarCompletion(std::move(completion));
}
void showTabbarCompletion(std::function<void()> completion) {
    if (launchObject()) launchObject()->showTabbarCompletion(std::move(completion));
}

void popToZEZ() { ZJLaunchProgress::popToZEZ(); }
void shareToZEZWithParams(const foundation::Value& params) { ZJLaunchProgress::shareToZEZWithParams(params); }

void registPushNotificationServer() { ZJLaunchProgress::registPushNotificationServer(); }
void unRegistPushNotificationServer() { ZJLaunchProgress::unRegistPushNotificationServer(); }
bool isEnterpriseApp() { return ZJLaunchProgress::isEnterpriseApp(); }
std::string currentChannel() { return ZJLaunchProgress::currentChannel(); }
void enterpriseVersionCheckResult(const foundation::Value& reply, std::function<void(bool)> complete) {
    if (launchObject()) launchObject()->enterpriseVersionCheckResult(reply, std::move(complete));
}
void setCurrentUserHadSetNickname(const foundation::Value& nickName) {
    ZJLaunchProgress::setCurrentUserHadSetNickname(nickName);
}

}  // namespace LaunchServices
