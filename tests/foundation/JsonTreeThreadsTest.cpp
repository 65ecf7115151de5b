// A decoded reply's nodes are carved from its reading thread's blocks: the tree is read on
// the transfer thread, mapped and let go on the queue, while texts taken out of it live on
// in records on any thread. The thread sanitizer's run picks the suite by its name; the
// address sanitizer's tells a block freed under a living text, or one never freed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Json.h"
#include "foundation/Value.h"

namespace foundation {
namespace {

// Enough records to fill several blocks, each with a long text (its own node), a short one
// (shared across the reply) and a list.
std::string threadsReply(int records) {
    std::string text = "{\"list\":[";
    for (int i = 0; i < records; ++i) {
        if (i > 0) text += ',';
        text += "{\"id\":" + std::to_string(i) + ",\"title\":\"a title long enough for a node " + std::to_string(i) +
                "\",\"state\":\"s" + std::to_string(i % 7) + "\",\"tags\":[\"t\",\"" + std::to_string(i) + "\"]}";
    }
    return text + "]}";
}

TEST(JsonTreeThreads, TextsOutliveTheTreeAndTheThreadThatReadIt) {
    constexpr int kRecords = 3000;
    const std::string text = threadsReply(kRecords);
    // Every reader: the reply in pieces, the streaming reader, the indexed one.
    for (int road = 0; road < 3; ++road) {
        SCOPED_TRACE(road);
        Value tree;
        std::thread([&] {
            if (road == 0) {
                std::vector<Bytes> pieces;
                for (std::size_t at = 0; at < text.size(); at += 4096)
                    pieces.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(at),
                                        text.begin() + static_cast<std::ptrdiff_t>(std::min(at + 4096, text.size())));
                tree = parseJson(pieces);
            } else {
                tree = road == 1 ? parseJsonStreaming(text) : parseJson(text);
            }
        }).join();
        ASSERT_EQ(tree["list"].count(), static_cast<std::size_t>(kRecords));

        // Of every record its texts are kept, a key of it and one record whole, as a mapped
        // record keeps them; the tree goes on another thread while they are read on a third.
        std::vector<Value> titles, states;
        std::vector<SharedString> keys;
        for (const Value& record : *tree["list"].asArray()) {
            titles.push_back(record["title"]);
            states.push_back(record["state"]);
        }
        for (const auto& [key, value] : *tree["list"][kRecords / 2].asDictionary()) keys.push_back(key);
        Value kept = tree["list"][kRecords / 3];
        std::thread releaser([&] { tree = Value(); });
        std::thread reader([&] {
            for (int i = 0; i < kRecords; ++i) {
                EXPECT_EQ(titles[i].str(), "a title long enough for a node " + std::to_string(i));
                EXPECT_EQ(states[i].str(), "s" + std::to_string(i % 7));
            }
            titles.clear();
        });
        releaser.join();
        reader.join();

        ASSERT_EQ(keys.size(), 4u);
        EXPECT_EQ(keys[0], "id");
        EXPECT_EQ(keys[3], "title");
        // The kept record, alone now, changes in place; a copy of it first copies.
        Value copy = kept;
        copy.set("state", "changed");
        kept.set("id", 0);
        EXPECT_EQ(kept["id"].intValue(), 0);
        EXPECT_EQ(kept["state"].str(), "s" + std::to_string(kRecords / 3 % 7));
        EXPECT_EQ(copy["state"].str(), "changed");
        EXPECT_EQ(copy["id"].intValue(), kRecords / 3);
        // Its entries grow on a thread other than the one that read them, and go there.
        std::thread([&] {
            kept.set("added", 1);
            EXPECT_EQ(kept.count(), 5u);
            EXPECT_EQ(kept["added"].intValue(), 1);
            states.clear();
            keys.clear();
            kept = Value();
        }).join();
        EXPECT_EQ(copy["tags"][1].str(), std::to_string(kRecords / 3));
    }
}

}  // namespace
}  // namespace foundation
