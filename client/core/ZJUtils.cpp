/*
 * Turns a one-based grade number into its name through a fixed table; 12 reads the last entry,
 * index 11.
 */
#include "core/ZJUtils.h"

#include <string_view>

std::string ZJUtils::createGradeNameWithGradeIndex(long long index) {
    static constexpr std::string_view kNames[] = {
        "小一年级", "小二年级", "小三年级", "小四年级", "小五年级", "小六年级",
        "初一年级", "初二年级", "初三年级", "高一年级", "高二年级", "高三年级",
    };
    if (index < 1 || index > 12) return {};
    return std::string(kNames[index - 1]);
}
