/*
 * Keeps the subject table in static storage and hands out views into it, so callers get spans that
 * stay valid and copy nothing.
 */
#include "core/SubjectCodes.h"

#include <array>

namespace {

// forSchoolType cuts a prefix off this table, so the ten primary subjects must stay first.
constexpr std::array<Subject, 19> kSubjects{{
    {"01", "语文"}, {"02", "数学"},     {"03", "英语"}, {"04", "自然"},     {"05", "社会"},
    {"06", "音乐"}, {"07", "美术"},     {"08", "体育"}, {"09", "思想品德"}, {"10", "劳动"},
    {"11", "地理"}, {"12", "生物"},     {"13", "化学"}, {"14", "物理"},     {"15", "历史"},
    {"16", "政治"}, {"17", "信息技术"}, {"18", "俄语"}, {"19", "日语"},
}};

}  // namespace

namespace subjects {

std::span<const Subject> all() { return kSubjects; }

std::span<const Subject> forSchoolType(const std::string* schoolType) {
    if (!schoolType) return kSubjects;
    const std::string& type = *schoolType;
    // Tested before '1' so that a mixed type such as "12" gets the whole table.
    if (type.find('2') != std::string::npos || type.find('3') != std::string::npos) return kSubjects;
    if (type.find('1') != std::string::npos) return std::span<const Subject>(kSubjects).first(kPrimaryCount);
    return kSubjects;
}

}  // namespace subjects
