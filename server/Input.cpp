#include "Input.h"

#include <map>

namespace tolvane_server {

bool strictUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t point;
        if (byte >= 0xc2 && byte <= 0xdf) {
            extra = 1, point = byte & 0x1f;
        } else if (byte >= 0xe0 && byte <= 0xef) {
            extra = 2, point = byte & 0x0f;
        } else if (byte >= 0xf0 && byte <= 0xf4) {
            extra = 3, point = byte & 0x07;
        } else {
            return false;  // a continuation byte first, an overlong lead (c0, c1) or beyond f4
        }
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            point = (point << 6) | (next & 0x3f);
        }
        static constexpr uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (point < smallest[extra] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
        i += extra + 1;
    }
    return true;
}

size_t utf16Length(std::string_view text) {
    size_t units = 0;
    for (unsigned char byte : text) {
        if ((byte & 0xc0) != 0x80) ++units;
        if (byte >= 0xf0) ++units;  // a code point above U+FFFF is a surrogate pair
    }
    return units;
}

namespace {

// Fields whose value is a JSON text of its own (the composers' forms).
bool carriesJson(const std::string& key) {
    return key == "topic" || key == "pm" || key == "publishCirclePost" || key == "postReply";
}

// What each screen lets a person type, in UTF-16 units; a field not named here is capped at
// kDefaultCap. Lists of ids may be long: a group of a whole school.
constexpr size_t kDefaultCap = 1000;
constexpr size_t kListCap = 100'000;

size_t capOf(const std::string& path, const std::string& key) {
    static const std::map<std::string, size_t> byPath = {
        {"theme/answer.do content", 200},    {"theme/ask.do content", 200},    {"circle/publishPost.do title", 20},
        {"groupChat/create.do name", 20},    {"groupChat/update.do name", 20}, {"user/baseInfo/update.do name", 8},
        {"user/teacher/setInfo.do name", 8},
    };
    static const std::map<std::string, size_t> byKey = {
        {"name", 20},         {"nickName", 8},   {"title", 40},       {"cityName", 20},  {"phone", 11},
        {"teacherPhone", 11}, {"password", 64},  {"newPassword", 64}, {"validCode", 8},  {"signature", 60},
        {"uId", kListCap},    {"sId", kListCap}, {"uids", kListCap},  {"ids", kListCap}, {"circleId", kListCap},
    };
    if (auto it = byPath.find(path + " " + key); it != byPath.end()) return it->second;
    if (auto it = byKey.find(key); it != byKey.end()) return it->second;
    return kDefaultCap;
}

void checkText(const std::string& path, const std::string& key, const std::string& text) {
    if (!strictUtf8(text)) refuse(codes::badParams, "参数" + key + "不是有效的UTF-8文本");
    if (text.find('\0') != std::string::npos) refuse(codes::badParams, "参数" + key + "含有不允许的字符");
    if (utf16Length(text) > capOf(path, key)) {
        refuse(codes::badParams, "参数" + key + "过长，最多" + std::to_string(capOf(path, key)) + "个字");
    }
}

void checkValue(const std::string& path, const std::string& key, const json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (!carriesJson(key)) return checkText(path, key, text);
        if (!strictUtf8(text) || text.find('\0') != std::string::npos) {
            refuse(codes::badParams, "参数" + key + "不是有效的UTF-8文本");
        }
        json inner = json::parse(text, nullptr, false);
        if (!inner.is_discarded()) checkTexts(path, inner);
    } else if (value.is_object()) {
        for (auto& [name, item] : value.items()) {
            checkText(path, "key", name);
            checkValue(path, name, item);
        }
    } else if (value.is_array()) {
        size_t total = 0;
        for (auto& item : value) {
            checkValue(path, key, item);
            if (item.is_string()) total += item.get_ref<const std::string&>().size();
        }
        if (total > kListCap) refuse(codes::badParams, "参数" + key + "过长");
    }
}

}  // namespace

int64_t Ctx::num(const std::string& key, int64_t lowest, int64_t highest) const {
    int64_t value = num(key);
    if (value < lowest || value > highest) refuse(codes::badParams, "参数" + key + "超出范围");
    return value;
}

int64_t Ctx::optNum(const std::string& key, int64_t fallback, int64_t lowest, int64_t highest) const {
    int64_t value = optNum(key, fallback);
    if (value != fallback && (value < lowest || value > highest)) refuse(codes::badParams, "参数" + key + "超出范围");
    return value;
}

void checkTexts(const std::string& path, const json& value) { checkValue(path, "", value); }

void checkInput(const std::string& path, const json& params) { checkValue(path, "", params); }

}  // namespace tolvane_server
