#pragma once
// Where every push payload goes: at launch by a push and whenever one arrives. Every push
// with a `type` refreshes the unread counts behind the me tab's badge; one that reaches
// the app while it is not active (the user tapped it) also opens the screen it names, in
// a navigation controller of its own presented over the tabs. The screens come from
// FeatureRoutes; a road whose feature is not part of the app opens nothing.
//
// Route table by the integer value of a text `type`:
//   1, 11 message list · 13, 19, 20 topic detail · 15-18, 21 meeting detail ·
//   23, 24, 26, 27 circle post · anything else (or a `type` that is no text) nothing.

#include <functional>
#include <memory>

#include "foundation/ValueDecl.h"
#include "ui/ViewController.h"

class ZJResivedAnalysis {
  public:
    enum class Route { None, MessageList, TopicDetail, MeetingDetail, CirclePost };
    static constexpr const char* kPushEvent = "pushmsg";

    // `payload` is the push's dictionary, or nil when the app was not started by a push.
    static void doAnalysisWithNotificationDictionary(const foundation::Value& payload);
    static bool isApplicationActive();
    static void showControllerWhenInactiveWithMess(const foundation::Value& payload);
    // The root screen fetches the unread counts again.
    static void doWarningWhenActiveWithMess(const foundation::Value& payload);
    static void resivedDestinationToMessageViewController(const foundation::Value& payload);
    static void resivedDestinationToMeetingDetailViewController(const foundation::Value& payload);
    static void resivedDestinationToCircleDetailViewController(const foundation::Value& payload);
    static void resivedDestinationToZJCircleDetailViewController(const foundation::Value& payload);
    // Presents `screen` as the root of a new kit navigation controller (cross-dissolve)
    // from the top-most controller presented over the tabs; nothing while the tabs are
    // not shown (nobody signed in) or without a screen.
    static void handleNotificationWithViewController(const std::shared_ptr<ui::ViewController>& screen);
    // The screen matching `isKind` on top of the selected tab, else on top of what the root
    // navigation controller presents; otherwise what it presents is dismissed (unless it
    // holds an unsent draft) and nullptr answered.
    static std::shared_ptr<ui::ViewController> judgeCurrentStorehouseTopMasking(
        const std::function<bool(const ui::ViewController&)>& isKind);

    // The route of a payload: none for a missing or non-text `type`.
    static Route routeOfPayload(const foundation::Value& payload);
    static Route routeOfType(long type);
};
