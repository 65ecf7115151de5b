#pragma once
// Role codes of a user, as the server sends them in `role`.

#include <string_view>

enum UserRole : int {
    UserRoleParent = 0,
    UserRoleTeacher = 1,
    UserRoleGradeHead = 2,
    UserRolePrincipal = 3,
    UserRoleCounsellor = 4,
    UserRoleClassTeacher = 5,
};

// What is appended to the name of a user of that role; empty for parents and for codes
// the client does not know.
inline std::string_view userRoleSuffix(long long role) {
    switch (role) {
        case UserRoleTeacher: return "老师";
        case UserRoleGradeHead: return "级长";
        case UserRolePrincipal: return "校长";
        case UserRoleCounsellor: return "辅导员";
        case UserRoleClassTeacher: return "班主任";
        default: return "";
    }
}
