#pragma once
// The campus feed page the JSON benchmarks read: an envelope around posts of ~15 fields
// each, mixed Chinese and ASCII texts, numbers, nulls and small nested lists. One builder,
// so that every benchmark measures the same bytes.

#include <cstddef>
#include <string>

#include "foundation/Json.h"
#include "foundation/ValueDecl.h"

namespace bench {

inline foundation::Value feedItem(int i) {
    using foundation::Array;
    using foundation::Value;
    static const char* const kTitles[] = {"今天下午三点召开家长会，请各位家长准时参加", "三年级二班春游通知",
                                          "本周食谱：周一红烧鸡腿，周二番茄炒蛋", "Math homework: pages 12-14",
                                          "运动会报名截止到本周五"};
    static const char* const kNames[] = {"王老师", "李明妈妈", "张校长", "Chen Wei", "刘晓红"};
    Value item;
    item.set("id", 100000 + i);
    item.set("uid", 9007199254740993LL + i);
    item.set("title", kTitles[i % 5]);
    item.set("content",
             std::string(kTitles[(i + 2) % 5]) + "。" + kTitles[(i + 3) % 5] + "，详情请见附件。谢谢配合！😀");
    item.set("nickname", kNames[i % 5]);
    item.set("avatar", "http://img.example.com/avatar/" + std::to_string(i) + "_100x100.jpg");
    item.set("created", 1400000000LL + i * 37);
    item.set("score", 4.5 + (i % 10) / 10.0);
    item.set("isTop", i % 17 == 0);
    item.set("praiseCount", i % 23);
    item.set("commentCount", i % 7);
    item.set("location", i % 3 == 0 ? Value::null() : Value("北京市海淀区"));
    item.set("extra", Value::null());
    Array images;
    for (int k = 0; k < i % 4; ++k) {
        images.push_back(Value({{"url", "http://img.example.com/p/" + std::to_string(i * 10 + k) + ".jpg"},
                                {"thumb", "http://img.example.com/t/" + std::to_string(i * 10 + k) + ".jpg"},
                                {"w", 640},
                                {"h", 480.0 + k}}));
    }
    item.set("images", std::move(images));
    item.set("tags", Array{"通知", "班级", i % 2 ? Value("活动") : Value::null()});
    return item;
}

// The page as JSON text: items are added until the text reaches `minBytes` or the page
// holds `maxItems`, whichever comes first.
inline std::string feedReply(std::size_t minBytes, int maxItems) {
    using foundation::Array;
    using foundation::Value;
    Array list;
    std::size_t approx = 0;
    for (int i = 0; approx < minBytes && i < maxItems; ++i) {
        Value item = feedItem(i);
        approx += foundation::toJson(item).value_or("").size() + 1;
        list.push_back(std::move(item));
    }
    Value data;
    data.set("list", std::move(list));
    data.set("hasMore", true);
    data.set("next", "cursor_abcdef");
    const Value reply({{"code", 0}, {"msg", "成功"}, {"data", std::move(data)}});
    return foundation::toJson(reply, true).value_or("");
}

}  // namespace bench
