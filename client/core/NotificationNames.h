#pragma once
// The names of the notifications the subsystems post to each other, declared once.
// The texts are the wire names (typos included); every poster and observer uses these.

inline constexpr const char* NOTI_LOGIN_SUCCESS = "NOTI_LOGIN_SUCCESS";
inline constexpr const char* NOTI_LOGOUT_ACTION = "NOTI_LOGOUT_ACTION";
inline constexpr const char* NOTI_REFRESH_USER_INFO = "NOTI_REFRESH_USER_INFO";
inline constexpr const char* NOII_RELOAD_USER_INFO = "NOII_RELOAD_USER_INFO";
inline constexpr const char* NOTI_SUCCEES_POST_TOPIC = "NOTI_SUCCEES_POST_TOPIC";
inline constexpr const char* NOTI_RELOAD_TOPIC_LIST = "NOTI_RELOAD_TOPIC_LIST";
inline constexpr const char* NOTI_LOAD_TOPIC_DETAIL = "NOTI_LOAD_TOPIC_DETAIL";
// Posted with a boolean object: whether the circles tab must reload from the server.
inline constexpr const char* NOTI_CIRCLE_MAINVIEW_REFRESH = "NOTI_CIRCLE_MAINVIEW_REFRESH";
inline constexpr const char* NOTI_CIRCLE_LISTVIEW_REFRESH = "NOTI_CIRCLE_LISTVIEW_REFRESH";
inline constexpr const char* NOTI_STAY_CIRCLE_MAIN = "NOTI_STAY_CIRCLE_MAIN";
inline constexpr const char* NOTI_STAY_CIRCLE_LIST = "NOTI_STAY_CIRCLE_LIST";
inline constexpr const char* NOTI_RELOAD_GROUP_LIST = "NOTI_RELOAD_GROUP_LIST";
inline constexpr const char* NOTI_RELOAD_SCHOOL = "NOTI_RELOAD_SCHOOL";
inline constexpr const char* NOTI_REFRESH_ASK = "NOTI_REFRESH_ASK";
inline constexpr const char* NOTI_RECIVE_NEW_MESSAGE = "NOTI_RECIVE_NEW_MESSAGE";
inline constexpr const char* NOTI_RECIVE_NEW_IMAGE = "NOTI_RECIVE_NEW_IMAGE";
