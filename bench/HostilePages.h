#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>

// Pages that cost the page reader most for their size, opened by both the page benchmarks and
// the hostile-inputs benchmark so that both measure the same page.
namespace bench {

// Tables each in a cell of the one around it, two columns to a table, `depth` deep: each
// table measures its cells twice before it lays them out.
inline std::string nestedTablesPage(int depth) {
    std::string page = "<html><head><title>课程表</title></head><body><h1>本学期课程安排</h1>";
    for (int level = 1; level <= depth; ++level)
        page += fmt::format(
            "<table border=\"1\" cellpadding=\"3\" width=\"100%\"><tr><th>第 {} 层</th><th>说明</th></tr>"
            "<tr><td>周一到周五的课程，请家长留意孩子的作息。</td><td>",
            level);
    page += "最里面的一格：放学时间下午四点半。";
    for (int level = 1; level <= depth; ++level) page += "</td></tr></table>";
    return page + "</body></html>";
}

// Paragraphs that mix scripts, among them ones no font here holds (Thai, Devanagari,
// cuneiform, private use: drawn as boxes), up to `bytes`.
inline std::string mixedScriptsPage(std::size_t bytes) {
    static const char* const kParts[] = {"家长您好，本周五下午三点召开家长会。",
                                         "The library opens on Saturday. ",
                                         "مرحبا بكم في المدرسة ",
                                         "שלום לכולם ",
                                         "สวัสดีครับ ผู้ปกครอง ",
                                         "नमस्ते अभिभावक ",
                                         "안녕하세요 학부모님 ",
                                         "こんにちは、保護者の皆様。",
                                         "😀🎉👍🏽 ",
                                         "\U00012000\U00012001\U00012002 ",
                                         "\uE000\uE001\uE002 ",
                                         "\U00010000\U00010001 "};
    std::string page = "<html><body>";
    for (int i = 0; page.size() < bytes; ++i) {
        page += "<p>";
        for (int k = 0; k < 12; ++k) page += kParts[(i + k * 5) % 12];
        page += "</p>";
    }
    return page + "</body></html>";
}

}  // namespace bench
