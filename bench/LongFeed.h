#pragma once
// The long campus feed the window benchmarks scroll: one page of short topics (a title, a
// line of content, the class, the author), and the authors' pictures as the server sends
// them. One builder, so that the frame and memory benchmarks scroll the same bytes.

#include <fmt/format.h>

#include <string>

#include "foundation/ValueDecl.h"
#include "ui/Color.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"

namespace bench {

// `topics` topics written by `authors` authors in turn, each author with a picture of their
// own at "upload/avatar/<n>.jpg"; with no authors, each topic has its own author and no
// picture.
inline std::string longFeedReply(int topics, int authors) {
    std::string rows;
    for (int i = 0; i < topics; ++i) {
        if (i) rows += ",";
        const int author = authors > 0 ? i % authors : i;
        rows += fmt::format(
            R"({{"id":"t{}","title":"三年级二班春游通知 第{}条","content":"请家长为孩子准备好午餐和饮用水，穿运动鞋。",)"
            R"("type":0,"source":0,"time":{},"updateTime":{},"existsImage":{},"amountNewReply":{},)"
            R"("className":"初一(3)班","user":{{"uId":"u{}","name":"王老师","role":1{}}}}})",
            i, i, 1426640000000LL - i * 60000LL, 1426640000000LL - i * 60000LL, i % 3 == 0 ? 1 : 0, i % 7, author,
            authors > 0 ? fmt::format(R"(,"imageUrl":"upload/avatar/{}.jpg")", author) : std::string());
    }
    return R"({"code":"00000","status":[)" + rows + "]}";
}

// Author `i`'s picture: a 100 x 100 JPEG with some detail, so it is not a trivial decode.
inline std::string authorPicture(int i) {
    auto ctx = ui::GraphicsContext::bitmap({100, 100}, 1.0, true);
    ctx->setFillColor(ui::Color::rgb255(40 + i % 200, 120, 200 - i % 150));
    ctx->fillRect({0, 0, 100, 100});
    ctx->setFillColor(ui::Color::rgb255(250, 230, 120));
    ctx->fillRect({static_cast<double>(i % 60), 20, 30, 60});
    const foundation::Bytes jpeg = ctx->image().jpegData(0.8);
    return std::string(jpeg.begin(), jpeg.end());
}

}  // namespace bench
