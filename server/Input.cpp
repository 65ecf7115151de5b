/*
 * Turns a request's query and body into one JSON object of parameters plus a list of uploaded
 * files, and refuses input that is malformed or too large. readParams merges the sources; a JSON
 * body is first scanned as plain text, so that an excessive one is refused before the parser
 * builds anything. Texts are not checked there: checkInput walks the finished object for encoding,
 * length and nesting, and has to run before the values are relied on. The code after a call to
 * refuse counts on it not returning.
 */
#include "Input.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>

#include "Http.h"

namespace tolvane_server {

// Takes one code point per turn: the lead byte gives the number of continuation bytes and the top
// bits, and each continuation adds six. e4 b8 ad gives 4, then 0x138, then 0x4e2d. Empty text is
// valid.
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
        // Well-placed bytes are not enough: e0 80 80 spells 0 in an overlong form, and f4 90 80 80
        // comes to 0x110000, beyond Unicode. Surrogates have no UTF-8 form.
        if (point < smallest[extra] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
        i += extra + 1;
    }
    return true;
}

bool isPhoneNumber(std::string_view text) {
    return text.size() == 11 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

size_t utf16Length(std::string_view text) {
    size_t units = 0;
    for (unsigned char byte : text) {
        // Every byte but a continuation starts a code point, so the count is right only for valid
        // UTF-8: a three-byte Chinese character counts 1, a four-byte emoji 2.
        if ((byte & 0xc0) != 0x80) ++units;
        if (byte >= 0xf0) ++units;  // a code point above U+FFFF is a surrogate pair
    }
    return units;
}

namespace {

enum class Shape { ok, tooDeep, tooMany, tooLarge, tooManyValues };

// Whether the integer written from `at` (digits after an optional "-") fits a signed 64-bit
// one; `end` is set past the number, fraction and exponent included. The parser reads a larger
// one as a float, where no later check knows it was written as an integer.
bool integerFits(std::string_view text, size_t at, size_t& end) {
    bool negative = text[at] == '-';
    size_t first = at + negative;
    end = first;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    std::string_view digits = text.substr(first, end - first);
    bool integer = end == text.size() || (text[end] != '.' && text[end] != 'e' && text[end] != 'E');
    while (end < text.size() && std::string_view("0123456789.eE+-").find(text[end]) != std::string_view::npos) ++end;
    if (!integer) return true;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    std::string_view most = negative ? "9223372036854775808" : "9223372036854775807";
    // Without leading zeros, digit strings of equal length compare as numbers do:
    // 9223372036854775808 has 19 digits like the bound and is greater by its last, so it fits only
    // with a minus.
    return digits.size() < most.size() || (digits.size() == most.size() && digits <= most);
}

// Whether JSON text nests at most `cap` arrays and objects deep, holds at most kMaxElements
// in each and kMaxJsonValues in all (every key, value, array and object) and writes no integer
// beyond a signed 64-bit one; read without building anything, so a hostile text costs one pass.
Shape shapeOf(std::string_view text, int cap) {
    int depth = 0;
    // One count per open level, so an inner array leaves its parent's count as it was. n elements
    // have n - 1 commas, so reaching kMaxElements commas means one element too many.
    size_t commas[kMaxJsonDepth + 1] = {};
    size_t values = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (inString) {
            if (ch == '\\') ++i;
            else if (ch == '"') inString = false;
            continue;
        }
        bool starts =
            ch == '"' || ch == '{' || ch == '[' || ch == '-' || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z');
        // {"a":[1,2]} counts 5: the object, the key, the array and two numbers.
        if (starts && ++values > kMaxJsonValues) return Shape::tooManyValues;
        if (ch == '"') {
            inString = true;
        } else if (ch >= 'a' && ch <= 'z') {
            // A word (true, false, null) is one value, however it is spelt.
            while (i + 1 < text.size() && text[i + 1] >= 'a' && text[i + 1] <= 'z') ++i;
        } else if (ch == '{' || ch == '[') {
            if (++depth > cap) return Shape::tooDeep;
            // Stray closing brackets in malformed text can take depth below zero; the test keeps
            // such a depth from being an index.
            if (depth > 0) commas[depth] = 0;
        } else if (ch == '}' || ch == ']') {
            --depth;
        } else if (ch == ',' && depth > 0 && ++commas[depth] >= kMaxElements) {
            return Shape::tooMany;
        } else if (ch == '-' || (ch >= '0' && ch <= '9')) {
            size_t end;
            if (!integerFits(text, i, end)) return Shape::tooLarge;
            i = end - 1;
        }
    }
    return Shape::ok;
}

void refuseShape(Shape shape, const std::string& key) {
    // Every reader takes an integer as a signed 64-bit one.
    if (shape == Shape::tooLarge) refuse(codes::badParams, (key.empty() ? "请求数据" : "参数" + key) + "超出范围");
    if (shape == Shape::tooDeep) refuse(codes::badParams, (key.empty() ? "请求数据" : "参数" + key) + "嵌套过深");
    if (shape == Shape::tooMany) {
        refuse(codes::badParams,
               (key.empty() ? "请求数据" : "参数" + key) + "的项目过多，最多" + std::to_string(kMaxElements) + "项");
    }
    if (shape == Shape::tooManyValues) {
        refuse(codes::badParams, (key.empty() ? "请求数据" : "参数" + key) + "的数据项过多，最多" +
                                     std::to_string(kMaxJsonValues) + "项");
    }
}

// Fields whose value is a JSON text of its own (the composers' forms).
bool carriesJson(const std::string& key) {
    return key == "topic" || key == "pm" || key == "publishCirclePost" || key == "postReply";
}

// What each screen lets a person type, in UTF-16 units; a field not named here is capped at
// kDefaultCap. Lists of ids may be long: a group of a whole school.
constexpr size_t kDefaultCap = 1000;
constexpr size_t kListCap = 100'000;

// An entry for path and key wins over one for the key alone: name is capped at 8 in
// user/baseInfo/update.do and at 20 where no path entry exists. Paths are matched without a
// leading slash.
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
    // This comes first because utf16Length counts correctly only on valid UTF-8.
    if (!strictUtf8(text)) refuse(codes::badParams, "参数" + key + "不是有效的UTF-8文本");
    if (text.find('\0') != std::string::npos) refuse(codes::badParams, "参数" + key + "含有不允许的字符");
    if (utf16Length(text) > capOf(path, key)) {
        refuse(codes::badParams, "参数" + key + "过长，最多" + std::to_string(capOf(path, key)) + "个字");
    }
}

// Fields that carry a list of ids, as an array or as one text joined by ",".
bool carriesList(const std::string& key) {
    return key == "uId" || key == "sId" || key == "uids" || key == "ids" || key == "circleId";
}

void tooMany(const std::string& key) {
    refuse(codes::badParams, "参数" + key + "的项目过多，最多" + std::to_string(kMaxElements) + "项");
}

// Walks the value recursively. Array items are checked under the array's key, object members under
// their own name, so the caps of capOf apply inside nested values too. depth grows by one at each
// step, also into JSON held in a string.
void checkValue(const std::string& path, const std::string& key, const json& value, int depth) {
    if (depth > kMaxJsonDepth) refuse(codes::badParams, "请求数据嵌套过深");
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // Ids joined by commas: "1,2,3" has two commas and three ids, so kMaxElements commas are
        // one id too many.
        if (carriesList(key) && static_cast<size_t>(std::count(text.begin(), text.end(), ',')) >= kMaxElements) {
            tooMany(key);
        }
        if (!carriesJson(key)) return checkText(path, key, text);
        if (!strictUtf8(text) || text.find('\0') != std::string::npos) {
            refuse(codes::badParams, "参数" + key + "不是有效的UTF-8文本");
        }
        // The text inside is held to the same depth as the body around it.
        refuseShape(shapeOf(text, kMaxJsonDepth - depth), key);
        json inner = json::parse(text, nullptr, false);
        // Members inside are checked under their own names: a title within a topic is held to the
        // same cap as a title parameter on that path.
        if (!inner.is_discarded()) checkValue(path, "", inner, depth + 1);
    } else if (value.is_object()) {
        if (value.size() > kMaxElements) tooMany(key);
        for (auto& [name, item] : value.items()) {
            checkText(path, "key", name);
            checkValue(path, name, item, depth + 1);
        }
    } else if (value.is_array()) {
        if (value.size() > kMaxElements) tooMany(key);
        size_t total = 0;
        for (auto& item : value) {
            checkValue(path, key, item, depth + 1);
            if (item.is_string()) total += item.get_ref<const std::string&>().size();
        }
        // Each item has passed its own cap, but the sum needs a bound too: two uids texts of
        // 60,000 letters pass alone and are refused together. This total is in bytes, not UTF-16
        // units.
        if (total > kListCap) refuse(codes::badParams, "参数" + key + "过长");
    } else if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t{INT64_MAX}) {
        // Every reader takes an integer as a signed 64-bit one, where 2^64 - 1 would be -1.
        refuse(codes::badParams, "参数" + key + "超出范围");
    }
}

}  // namespace

namespace {

struct Part {
    std::string name, filename, contentType, content;
};

// The value of `key="..."` (or key=value) in a header such as Content-Disposition.
std::string headerParam(const std::string& header, const std::string& key) {
    size_t at = 0;
    while ((at = header.find(key + "=", at)) != std::string::npos) {
        // The match must begin a parameter: looking for name in form-data; filename="a"; name="b",
        // the first hit lies inside the word filename and is passed over, the second gives b.
        bool start = at == 0 || header[at - 1] == ';' || header[at - 1] == ' ' || header[at - 1] == '\t';
        at += key.size() + 1;
        if (!start) continue;
        if (at < header.size() && header[at] == '"') {
            auto close = header.find('"', at + 1);
            if (close == std::string::npos) return "";
            return header.substr(at + 1, close - at - 1);
        }
        auto close = header.find(';', at);
        return header.substr(at, close == std::string::npos ? std::string::npos : close - at);
    }
    return "";
}

// A multipart/form-data body as its parts; refused when it is not one.
std::vector<Part> multipartParts(const std::string& body, const std::string& contentType) {
    std::string boundary = headerParam(contentType, "boundary");
    if (boundary.empty()) refuse(codes::badParams, "请求格式不正确");
    const std::string delimiter = "--" + boundary;
    std::vector<Part> parts;
    size_t at = body.find(delimiter);
    if (at == std::string::npos) refuse(codes::badParams, "请求格式不正确");
    at += delimiter.size();
    for (;;) {
        // After a delimiter, "--" closes the body and a line break opens another part. at may
        // equal the body's size here; compare then sees empty text and the body is refused.
        if (body.compare(at, 2, "--") == 0) return parts;
        if (body.compare(at, 2, "\r\n") != 0) refuse(codes::badParams, "请求格式不正确");
        at += 2;
        size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string::npos) refuse(codes::badParams, "请求格式不正确");
        Part part;
        std::stringstream lines(body.substr(at, headersEnd - at));
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            auto colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon), value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
            if (strcasecmp(name.c_str(), "Content-Disposition") == 0) {
                part.name = headerParam(value, "name");
                part.filename = headerParam(value, "filename");
            } else if (strcasecmp(name.c_str(), "Content-Type") == 0) {
                part.contentType = value;
            }
        }
        size_t contentStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, not to the content, so a
        // file's last byte is kept exactly and nothing is appended to it.
        size_t next = body.find("\r\n" + delimiter, contentStart);
        if (next == std::string::npos) refuse(codes::badParams, "请求格式不正确");
        part.content = body.substr(contentStart, next - contentStart);
        parts.push_back(std::move(part));
        if (parts.size() > kMaxFormParts) refuse(codes::badParams, "表单字段过多");
        at = next + 2 + delimiter.size();
    }
}

}  // namespace

// Precedence depends on the source: the first of repeated query parameters wins, a form field does
// not replace one, a JSON body's member does. With ?id=1, a form's id=2 leaves "1" while {"id":2}
// gives 2. Uploads are appended to files, and entries already there count toward kMaxFormFiles.
json readParams(const HttpRequest& req, std::vector<Upload>& files) {
    json params = json::object();
    for (auto& [key, value] : req.query) {
        if (!params.contains(key)) params[key] = value;
    }
    if (req.method != "POST") return params;
    std::string contentType = req.header("Content-Type");
    if (contentType.rfind("multipart/form-data", 0) == 0) {
        for (auto& part : multipartParts(req.body, contentType)) {
            if (part.name.empty()) refuse(codes::badParams, "表单字段缺少名称");
            if (part.filename.empty()) {
                if (!params.contains(part.name)) params[part.name] = part.content;
            } else {
                if (files.size() == kMaxFormFiles) refuse(codes::badParams, "文件过多");
                files.push_back({part.name, part.filename, part.contentType, std::move(part.content)});
            }
        }
        return params;
    }
    if (req.body.empty()) return params;
    refuseShape(shapeOf(req.body, kMaxJsonDepth), "");
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) refuse(codes::badParams, "请求数据不是有效的JSON对象");
    for (auto& [key, value] : body.items()) params[key] = value;
    return params;
}

// Text over the limits and text that is not JSON give the same discarded value, so callers have
// one case to test and nothing is refused here.
json parseOutside(std::string_view text) {
    if (shapeOf(text, kMaxJsonDepth) != Shape::ok) return json(json::value_t::discarded);
    return json::parse(text, nullptr, false);
}

int64_t Ctx::num(const std::string& key, int64_t lowest, int64_t highest) const {
    int64_t value = num(key);
    if (value < lowest || value > highest) refuse(codes::badParams, "参数" + key + "超出范围");
    return value;
}

// A value equal to fallback passes even outside the range: with fallback 0 and a range of 1 to 50,
// 0 passes and 51 is refused.
int64_t Ctx::optNum(const std::string& key, int64_t fallback, int64_t lowest, int64_t highest) const {
    int64_t value = optNum(key, fallback);
    if (value != fallback && (value < lowest || value > highest)) refuse(codes::badParams, "参数" + key + "超出范围");
    return value;
}

// Starts one level down, so value may nest one level less than the parameters given to checkInput.
void checkTexts(const std::string& path, const json& value) { checkValue(path, "", value, 1); }

// Query and form fields meet their first text checks here, since readParams runs shapeOf only on a
// JSON body.
void checkInput(const std::string& path, const json& params) { checkValue(path, "", params, 0); }

}  // namespace tolvane_server
