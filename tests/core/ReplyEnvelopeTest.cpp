// The reply envelope as callers test it, the composers' upload form, and the digests that
// name uploaded photos and the avatar file.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/APIClient.h"
#include "core/ImageUploadForm.h"
#include "core/NSString+MD5.h"
#include "core/ReplyEnvelope.h"
#include "core/SessionStore.h"
#include "foundation/Crypto.h"
#include "foundation/Json.h"
#include "foundation/Strings.h"
#include "net/HttpErrors.h"
#include "tests/core/ServerTest.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

// Checks how a server reply is judged, how photos travel with a composer's JSON, and how text and
// files are digested. The envelope tests parse reply texts and read back the verdict, the words of
// a refusal, and the record or list inside. The form tests go a longer way: ImageUploadForm builds
// a request, send() passes it through the shared client to a stub server, and the parts recorded
// there are compared in order. The tables trace their rows, so a failure names the one that broke.
class ReplyEnvelopeTest : public tolvane::test::TolvaneTest {};

// The code must equal the string "00000" exactly, so the number 0 and "00000 " with its trailing
// space are refusals. A refusal without a desc names its code, and a dictionary with neither a
// visible code nor words gets kMalformedText. What is not a dictionary at all fails without a
// prompt.
TEST_F(ReplyEnvelopeTest, OnlyTheStringCodeOfSuccessPasses) {
    struct Case {
        const char* reply;
        bool success;
        const char* prompt;  // nullptr: no prompt
    };
    const std::vector<Case> cases{
        {R"({"code":"00000","desc":"whatever"})", true, nullptr},
        {R"({"code":"00000"})", true, nullptr},
        {R"({"code":0,"desc":"数字不算"})", false, "数字不算"},
        {R"({"code":"20150","desc":"该话题已被删除"})", false, "该话题已被删除"},
        {R"({"code":"00000 ","desc":"x"})", false, "x"},
        {R"({"code":null,"desc":null})", false, ReplyEnvelope::kMalformedText},
        {R"({"code":" \u200b"})", false, ReplyEnvelope::kMalformedText},
        {R"({"code":10001})", false, "服务器错误代码:10001"},
        {R"({"desc":"no code"})", false, "no code"},
        {R"(["code","00000"])", false, nullptr},
        {R"("00000")", false, nullptr},
        {"null", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The last prompt is kept for the whole app: without this, the rows that expect none would
        // find the warning of the row before.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        const Value reply = foundation::parseJson(c.reply);
        EXPECT_EQ(ReplyEnvelope::test(reply), c.success);
        const auto* shown = widgets::ProgressPrompt::lastAppPrompt();
        if (c.prompt) {
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->kind, widgets::AppPromptKind::Warning);
            EXPECT_EQ(shown->text, c.prompt);
        } else {
            EXPECT_EQ(shown, nullptr);
        }
    }
}

// What a request answered is a dictionary with a code; a refusal always has words to show.
TEST_F(ReplyEnvelopeTest, AnEnvelopeHasACodeAndARefusalAlwaysHasWords) {
    const std::pair<const char*, const char*> refusals[] = {
        {R"({"code":"10001","desc":"没有权限"})", "没有权限"},
        {R"({"code":"10001","desc":""})", "服务器错误代码:10001"},
        {R"({"code":10001})", "服务器错误代码:10001"},
        {R"({"code":"10001","desc":{"x":1}})", "服务器错误代码:10001"},
    };
    for (const auto& [reply, words] : refusals) {
        SCOPED_TRACE(reply);
        const ReplyEnvelope envelope(foundation::parseJson(reply));
        EXPECT_TRUE(envelope.isEnvelope());
        EXPECT_EQ(envelope.refusalText(), words);
    }
    // Either there is no dictionary or its code has nothing to show: true, {} and [] are no codes,
    // and spaces, a line break or zero-width marks count as empty. The last row shows that a desc
    // does not make up for it.
    for (const char* reply :
         {"{}", R"({"desc":"x"})", R"([{"code":"00000"}])", R"("00000")", "null", "<html>", R"({"code":null})",
          R"({"code":""})", R"({"code":{}})", R"({"code":[]})", R"({"code":true})", R"({"code":"  "})",
          R"({"code":"\n"})", R"({"code":"\u200b"})", R"({"code":"\u200b\u2069 \t","desc":"x"})"}) {
        SCOPED_TRACE(reply);
        EXPECT_FALSE(ReplyEnvelope(foundation::parseJson(reply)).isEnvelope());
    }
}

// A server's words in a prompt stay a few lines, however long they came: cut at a whole
// character and ended with "…"; a desc with nothing visible is no desc.
TEST_F(ReplyEnvelopeTest, ARefusalsWordsAreBounded) {
    const std::string digits(3000, '7');
    const std::string longDesc = std::string(239, 'x') + "家";
    // A flag is two letters of two UTF-16 units each: 14 whole ones fit before the "…".
    const std::string flag = "\U0001F1E8\U0001F1F3";
    std::string flags, fourteen;
    for (int i = 0; i < 40; ++i) flags += flag;
    for (int i = 0; i < 14; ++i) fourteen += flag;
    struct Case {
        std::string reply;
        std::string words;
    };
    // Each expected text fits in 60 UTF-16 units, the "…" being one of them. The row of digits has
    // 8 units of words, 51 digits and the "…": 8 + 51 + 1 = 60. A flag takes 4 units, so 14 flags
    // and the "…" make 57, while a fifteenth would make 61 and is dropped whole. The last row has
    // exactly 60 units and stays uncut.
    const std::vector<Case> cases{
        {R"({"code":")" + digits + R"("})", "服务器错误代码:" + std::string(51, '7') + "…"},
        {R"({"code":"10001","desc":")" + longDesc + R"("})", std::string(59, 'x') + "…"},
        {R"({"code":"10001","desc":")" + flags + R"("})", fourteen + "…"},
        {R"({"code":"10001","desc":" \u200b "})", "服务器错误代码:10001"},
        {R"({"code":"10001","desc":")" + std::string(60, 'y') + R"("})", std::string(60, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 80));
        const ReplyEnvelope envelope(foundation::parseJson(c.reply));
        ASSERT_TRUE(envelope.isEnvelope());
        EXPECT_EQ(envelope.refusalText(), c.words);
        EXPECT_LE(foundation::utf16Length(envelope.refusalText()), ReplyEnvelope::kPromptUnits);
    }
}

// A record is there when it names what it is: its id, with something visible in it.
TEST_F(ReplyEnvelopeTest, ARecordCarriesItsId) {
    // A number serves as an id as well as text does, but a list holding the id does not, nor does
    // a list holding the record. Each row has the success code, so only the id decides.
    const std::pair<const char*, bool> cases[] = {
        {R"({"code":"00000","user":{"uId":"u1","name":"李"}})", true},
        {R"({"code":"00000","user":{"uId":42}})", true},
        {R"({"code":"00000","user":{}})", false},
        {R"({"code":"00000","user":{"name":"李"}})", false},
        {R"({"code":"00000","user":{"uId":""}})", false},
        {R"({"code":"00000","user":{"uId":" \u200b"}})", false},
        {R"({"code":"00000","user":{"uId":null}})", false},
        {R"({"code":"00000","user":{"uId":["u1"]}})", false},
        {R"({"code":"00000","user":[{"uId":"u1"}]})", false},
        {R"({"code":"00000"})", false},
    };
    for (const auto& [reply, present] : cases) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(ReplyEnvelope(foundation::parseJson(reply)).hasRecord("user", "uId"), present);
    }
}

TEST_F(ReplyEnvelopeTest, ParticularCodesAndPayloads) {
    const ReplyEnvelope deleted(Value{{"code", "20150"}, {"desc", "gone"}});
    EXPECT_TRUE(deleted.hasCode(ReplyEnvelope::kDeletedCode));
    EXPECT_FALSE(deleted.isSuccess());
    EXPECT_TRUE(ReplyEnvelope(Value{{"code", "20301"}}).isIdentityCheckFailure());
    EXPECT_TRUE(ReplyEnvelope(Value{{"code", "20300"}}).isIdentityCheckFailure());
    // Codes are compared as strings: "20300" is an identity failure, the number 20300 is not.
    EXPECT_FALSE(ReplyEnvelope(Value{{"code", 20300}}).isIdentityCheckFailure());

    const ReplyEnvelope counters(Value{{"code", "00000"}, {"messageCount", 4}});
    // A payload keeps its own kind, here the number 4. A key the reply lacks gives nil, and so
    // does a reply that is no dictionary, so a caller need not test for one first.
    EXPECT_EQ(counters.payload("messageCount"), Value(4));
    EXPECT_TRUE(counters.payload("user").isNil());
    EXPECT_EQ(ReplyEnvelope(Value{{"desc", 12}}).desc(), "12");
    EXPECT_TRUE(ReplyEnvelope(Value(3)).payload("code").isNil());
}

// A success's list read from the reply's text is the list the tree holds, as it stands in
// the text, and there only when the parsed reply is a success with that list: a text broken
// anywhere (after the list too) gives no list from either.
TEST_F(ReplyEnvelopeTest, TheSuccessListOfTheTextIsTheTreesOwn) {
    struct Case {
        std::string reply;
        std::optional<std::string> list;  // as it stands in the text
    };
    // The "]" inside a string and the list inside a row would end the list early for a reader that
    // stopped at the first bracket. The space after the comma shows that the text is handed back
    // as it came.
    const std::string rows = R"([{"id":"t1"}, {"id":"t2","n":[1,{"a":"]"}]}])";
    // With "status" given twice the last one wins, [2] here, in the text as in the parsed tree,
    // since the two readings have to agree.
    const std::vector<Case> cases{
        {R"({"code":"00000","status":)" + rows + "}", rows},
        {R"({"status": )" + rows + R"( ,"desc":"好","code":"00000"})", rows},
        {R"({"code":"00000","status":[]})", "[]"},
        {R"({"code":"00000","status":[1],"status":[2]})", "[2]"},
        // Broken after the list, or in it where a bracket count sees nothing wrong.
        {R"({"code":"00000","status":)" + rows + R"(,"desc":tru})", std::nullopt},
        {R"({"code":"00000","status":[{"id":"t1"},{"id":"t2"},]})", std::nullopt},
        {R"({"code":"00000","status":[{"id":"t1"}{"id":"t2"}]})", std::nullopt},
        {R"({"code":"00000","status":[{"id":"t1"}],"x":")" + std::string("\xff") + R"("})", std::nullopt},
        {R"({"code":"00000","status":[1]} {})", std::nullopt},
        // Refusals, and successes without a list.
        {R"({"code":"10001","status":)" + rows + "}", std::nullopt},
        {R"({"code":0,"status":)" + rows + "}", std::nullopt},
        {R"({"code":"00000","status":{"a":[1]}})", std::nullopt},
        {R"({"code":"00000","data":[1]})", std::nullopt},
        {R"([{"code":"00000","status":[1]}])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto fromText = ReplyEnvelope::successList(c.reply, "status");
        EXPECT_EQ(fromText ? std::optional<std::string>(*fromText) : std::nullopt, c.list);
        Value tree = foundation::parseJsonStreaming(c.reply);
        const Value* fromTree = ReplyEnvelope::successList(tree, "status");
        // An assertion, because the comparison below reads c.list, which holds a value only if the
        // tree gave a list too.
        ASSERT_EQ(fromTree != nullptr, c.list.has_value());
        if (fromTree) {
            EXPECT_EQ(*fromTree, foundation::parseJson(*c.list));
        }
    }
    // The tree's list is the reply's own: rows taken from it leave the reply.
    Value reply = foundation::parseJson(R"({"code":"00000","status":[1,2]})");
    // The pointer leads into reply itself, not to a copy. Emptying what it points at empties
    // reply["status"], which is what lets the rows be taken out without copying them.
    Value* list = ReplyEnvelope::successList(reply, "status");
    ASSERT_TRUE(list);
    Value taken = std::exchange(*list, Value());
    EXPECT_EQ(taken.count(), 2u);
    EXPECT_TRUE(reply["status"].isNil());
}

TEST_F(ReplyEnvelopeTest, MD5CoversEveryUtf8Byte) {
    EXPECT_EQ(MD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5Hash("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
    // The length is given because a C string would end at the NUL: the digest has to cover all
    // three bytes, not just the "a".
    EXPECT_EQ(MD5Hash(std::string("a\0b", 3)), foundation::md5Hex(std::string("a\0b", 3)));

    const auto empty = tempDir() / "empty.bin";
    std::ofstream(empty).close();
    const auto text = tempDir() / "abc.txt";
    std::ofstream(text) << "abc";
    EXPECT_EQ(stringWithMD5OfFile(empty), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(stringWithMD5OfFile(text), "900150983cd24fb0d6963f7d28e17f72");
    // A missing file and a folder give no digest at all; the digest of nothing, as for empty.bin,
    // would pass them off as empty files.
    EXPECT_EQ(stringWithMD5OfFile(tempDir() / "missing.bin"), std::nullopt);
    EXPECT_EQ(stringWithMD5OfFile(tempDir()), std::nullopt);
}

// Sends finished forms to a stub server that answers with success, so the tests look at the parts
// as they arrived and not as the form holds them.
class ImageUploadFormTest : public tolvane::test::ServerTest {
  protected:
    ImageUploadFormTest() {
        server.setFallback([](const RecordedRequest&) { return StubReply::json(Value{{"code", "00000"}}); });
    }

    static ui::Image photo(const ui::Color& c) { return ui::Image::filled({8, 8}, c); }

    // Waits for either block, since a failure has to end the wait too, then returns what the
    // server recorded last. Requests must go one at a time, or that may be another's.
    RecordedRequest send(net::HttpRequest request) {
        bool done = false;
        net::HttpCallbacks blocks;
        blocks.success = [&](const net::HttpResponse&) { done = true; };
        blocks.failure = [&](const foundation::Error&) { done = true; };
        APIClient::sharedClient().send(std::move(request), blocks);
        EXPECT_TRUE(pump([&] { return done; }));
        return server.lastRequest();
    }

    const std::string url1 = "assets-library://asset/asset.JPG?id=1";
    const std::string url2 = "assets-library://asset/asset.JPG?id=2";
};

TEST_F(ImageUploadFormTest, DirectWritersSendTheJsonAsAParameterBeforeThePhotos) {
    ASSERT_TRUE(
        SessionStore::storeSignIn(foundation::Value{{"user", foundation::Value{{"uId", 7}}}, {"accessToken", "tok"}}));
    ImageUploadForm form({url1, url2}, {photo(ui::Color::red()), photo(ui::Color::blue())});
    // The writer's own path and field win over the arguments: "ignored.do" and the empty field
    // name give way to pm/publish.do and "pm".
    auto request = form.makeRequest(*ImageUploadForm::writer("GGPostMeetingViewController"), "ignored.do",
                                    Value{{"fromZez", "false"}, {"zezId", ""}}, "", Value{{"title", "家长会"}});
    ASSERT_TRUE(request) << request.error().message;
    const RecordedRequest r = send(std::move(*request));
    EXPECT_EQ(r.path, "/pm/publish.do");
    EXPECT_EQ(r.header("accessToken"), "tok");
    EXPECT_EQ(r.header("channel"), "elseiOS");
    std::vector<std::string> names;
    for (const auto& part : r.parts) names.push_back(part.name);
    // The JSON joins the parameters and takes its place in key order, so "pm" falls between
    // "fromZez" and "zezId"; the two photos follow under one shared name.
    EXPECT_EQ(names, (std::vector<std::string>{"fromZez", "pm", "zezId", "images", "images"}));
    EXPECT_EQ(foundation::parseJson(r.parts[1].bytes), (Value{{"title", "家长会"}}));
    // The first name is written out and the second is computed, so a change in how names are made
    // from addresses fails here instead of changing both sides alike.
    EXPECT_EQ(r.parts[3].fileName, "2b1c4c0ef8a30c2980de46fdab281a1c.jpg");
    EXPECT_EQ(r.parts[4].fileName, ImageUploadForm::photoFileName(url2));
    for (int i : {3, 4}) {
        EXPECT_EQ(r.parts[i].contentType, "image/jpeg");
        EXPECT_TRUE(ui::Image::fromData(foundation::Bytes(r.parts[i].bytes.begin(), r.parts[i].bytes.end())));
    }
}

TEST_F(ImageUploadFormTest, KitWritersPutTheJsonLastAndSendAnEmptyTokenWhenSignedOut) {
    ImageUploadForm form;
    form.addPhoto(url1, photo(ui::Color::green()));
    // This writer has neither a path nor a field of its own, so the ones passed in are used, and
    // its JSON follows the photo.
    auto request = form.makeRequest(*ImageUploadForm::writer("QVPhotoAlbumViewController"), "circle/x.do",
                                    Value{{"circleId", "9"}}, "reply", Value{{"content", "hi"}});
    ASSERT_TRUE(request);
    const RecordedRequest r = send(std::move(*request));
    EXPECT_EQ(r.path, "/circle/x.do");
    EXPECT_EQ(r.header("accessToken"), "");
    ASSERT_EQ(r.parts.size(), 3u);
    EXPECT_EQ(r.parts[0].name, "circleId");
    EXPECT_EQ(r.parts[1].name, "images");
    EXPECT_EQ(r.parts[2].name, "reply");
    EXPECT_FALSE(r.parts[2].fileName);
    EXPECT_EQ(foundation::parseJson(r.parts[2].bytes), (Value{{"content", "hi"}}));
}

TEST_F(ImageUploadFormTest, MismatchedPhotoListsAreRefusedAndNothingIsSent) {
    ImageUploadForm form({url1, url2, "assets-library://3"}, {photo(ui::Color::red()), photo(ui::Color::red())});
    for (const auto& writer : ImageUploadForm::writers()) {
        SCOPED_TRACE(writer.name);
        const auto request = form.makeRequest(writer, "x.do", {}, "k", Value{{"a", 1}});
        EXPECT_FALSE(request);
        EXPECT_EQ(request.error().domain, net::kDomainRequest);
        // A refused form leaves the caller's parts empty, not holding two photos out of three, so
        // the mismatch has to be found before the first part is added.
        net::MultipartForm parts;
        EXPECT_FALSE(form.appendPhotoParts(parts, 0.5));
        EXPECT_TRUE(parts.empty());
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ImageUploadFormTest, TheWritersTable) {
    struct Expect {
        const char* name;
        const char* path;
        const char* field;
        ImageUploadForm::JsonPlacement json;
        double quality;
    };
    using enum ImageUploadForm::JsonPlacement;
    // Two rows have no path and no field: those writers depend on what the caller passes to
    // makeRequest.
    const std::vector<Expect> expected{
        {"GGPostViewController", "topic/publish.do", "topic", AsParameter, 0.5},
        {"ZJCirclePostController", "circle/publishPost.do", "publishCirclePost", AfterPhotos, 0.8},
        {"GGPostCircleViewController", "circle/publishPost.do", "publishCirclePost", AsParameter, 0.5},
        {"GGGroupReplyViewController", "circle/postReply.do", "postReply", AfterPhotos, 0.8},
        {"GGPostMeetingViewController", "pm/publish.do", "pm", AsParameter, 0.5},
        {"GGPhotoViewController", "", "", AfterPhotos, 0.5},
        {"QVPhotoAlbumViewController", "", "", AfterPhotos, 0.8},
    };
    // The loop below looks up only the names listed here; the size is what catches a writer added
    // to the table without a row.
    EXPECT_EQ(ImageUploadForm::writers().size(), expected.size());
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        const auto* w = ImageUploadForm::writer(e.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->path, e.path);
        EXPECT_EQ(w->jsonField, e.field);
        EXPECT_EQ(w->json, e.json);
        EXPECT_EQ(w->quality, e.quality);
    }
    EXPECT_EQ(ImageUploadForm::writer("Nobody"), nullptr);
}

}  // namespace
