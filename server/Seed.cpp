// The demo school: enough people, classes, topics, meetings, circles, chats and notices for
// every screen of the app to show real content.
#include <fstream>

#include "Crypto.h"
#include "Images.h"
#include "Model.h"
#include "Rights.h"
#include "Server.h"
#include "Sessions.h"

namespace tolvane_server {

namespace {

// demoAccounts lists this password for sign-in and Seeder::demoHash stores its hash, so the plain
// text and the ready-made hash below change together. With only one of them changed, the listed
// password would no longer match the stored accounts at the default strength.
constexpr const char* kDemoPassword = "demo1234";
// kDemoPassword hashed ahead at the default strength, so that a fresh server starts at once
// instead of spending a hash on every demo account.
constexpr const char* kDemoPasswordHash =
    "pbkdf2-sha256$100000$1e429cf37d7ccdfb9537f7e31b29b3ae$"
    "07356ad2bf948cc978ce0865af7d58772668aca0b552dfd9dc88ad3ab6b37811";
// Times in the seed are milliseconds: a minute is 60,000, an hour 3,600,000 and a day 86,400,000.
// The constants are 64-bit because an age such as 300 * kDay, 25,920,000,000, does not fit in 32
// bits.
constexpr int64_t kSeedMinute = 60 * 1000;
constexpr int64_t kSeedHour = 60 * kSeedMinute;
constexpr int64_t kDay = 24 * kSeedHour;

// Makes the missing parent directories first, since an ofstream creates the file but not its
// directory. An existing file is replaced whole. Binary mode keeps the image bytes as they are on
// platforms that translate line ends in text mode.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Seeder::picture picks from this table with % 8, so the number of entries and that divisor change
// together.
const Rgb kColours[] = {{230, 126, 34}, {52, 152, 219}, {46, 204, 113}, {155, 89, 182},
                        {241, 196, 15}, {231, 76, 60},  {26, 188, 156}, {52, 73, 94}};

// Builds the parts that the seeded objects share: ids, pictures and accounts. It keeps references
// to the store and the settings, so both have to outlive it. The demo hash and the picture count
// live in the object, which is why one Seeder serves the whole of seedDemo.
class Seeder {
  public:
    Seeder(Store& store, const Settings& settings, int64_t now) : db(store), settings(settings), now(now) {}

    Store& db;
    const Settings& settings;
    int64_t now;
    // Number of the next picture, which names its file and chooses its colours. It starts at 0 for
    // each Seeder, so a new seeding into the same directory writes over p0, p1 and so on.
    int pictures = 0;

    std::string id() { return db.nextId(); }

    // A server set to another strength hashes the demo password itself, once.
    const std::string& demoHash() {
        // An empty string means not worked out yet. At the default strength the constant is taken
        // as it is; its text carries the count 100000, so a new default in Settings needs a new
        // constant as well. At another strength hashPassword runs for the first account, and later
        // accounts reuse its result.
        if (demoHash_.empty()) {
            demoHash_ = settings.hashIterations == Settings{}.hashIterations
                            ? kDemoPasswordHash
                            : hashPassword(kDemoPassword, settings.hashIterations);
        }
        return demoHash_;
    }
    std::string demoHash_;

    // A picture drawn for the seed, stored under image/seed/, as an image record.
    json picture(int width, int height, bool jpeg = true) {
        // The count moves on with each call, so no two pictures of one Seeder share a file name,
        // whatever their size or format.
        int n = pictures++;
        // Picture 0 runs from colour 0 to colour 5, picture 1 from 1 to 0, picture 2 from 2 to 3.
        // The two indexes differ by 2n + 5, which is odd and so never a multiple of 8: a picture
        // never fades into its own colour.
        Rgb from = kColours[n % 8], to = kColours[(n * 3 + 5) % 8];
        std::string name = "p" + std::to_string(n) + (jpeg ? ".jpg" : ".png");
        // The file's place under filesDir and the url in the record are the same relative path. It
        // begins with image/, the prefix ownPicture asks of a stored picture.
        writeFile(filesDir(settings) / "image/seed" / name,
                  jpeg ? makeJpeg(width, height, from, to) : makePng(width, height, from, to));
        json image = {{"url", "image/seed/" + name}, {"width", width}, {"height", height}};
        return image;
    }

    // Draws two files, a 640 by 480 picture and a 160 by 120 one of the same shape, and nests the
    // second as "small". Each takes its own number, so the small one has other colours than the
    // large one and a photo uses up two numbers.
    json photo() {
        json image = picture(640, 480);
        json small = picture(160, 120);
        image["small"] = small;
        return image;
    }

    // Only the url is kept, as accounts and children hold their picture as a plain string and not
    // as an image record. The file is a PNG.
    std::string avatar() { return picture(120, 120, false)["url"]; }

    // Returns the account without storing it: seedDemo goes on filling its school, classes,
    // children and follows, and stores the accounts at its end. The lists start as empty arrays
    // and the school as an empty string, which schoolStaff takes as staff of no school. Among the
    // parents, fathers are given sex 0 and mothers 1.
    json user(const std::string& phone, int role, const std::string& name, int sex) {
        json u = {{"id", id()},
                  {"phone", phone},
                  {"pw", demoHash()},
                  {"role", role},
                  {"name", name},
                  {"nickName", name},
                  {"sex", sex},
                  {"imageUrl", avatar()},
                  {"signature", "用心陪伴每一个孩子"},
                  {"remark", ""},
                  {"cityName", "深圳"},
                  {"cityCode", "440300"},
                  {"subjectCode", ""},
                  {"isRegist", true},
                  {"isZEZ", false},
                  {"isActive", true},
                  {"isV", false},
                  {"schoolId", ""},
                  {"classes", json::array()},
                  {"classNew", json::array()},
                  {"classFail", json::array()},
                  {"grades", json::array()},
                  {"children", json::array()},
                  {"follows", json::array()}};
        return u;
    }

    // Stores the document as it is at this moment. A change made to the caller's json afterwards
    // stays out of the store until it is put again, which sets the order of much of seedDemo.
    void put(const char* kind, const json& doc) { db.put(kind, doc); }
};

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. It is kept by hand beside the accounts seedDemo creates: a phone, role or class changed
// there has to be changed here too, or the description misleads whoever signs in with it.
const std::vector<DemoAccount>& demoAccounts() {
    static const std::vector<DemoAccount> accounts = {
        {"13800000003", kDemoPassword, "李老师, teacher (role 1) of two classes: the demo teacher"},
        {"13800000002", kDemoPassword, "王老师, class teacher (role 5) of 初一(3)班"},
        {"13800000001", kDemoPassword, "张校长, principal (role 3)"},
        {"13800000004", kDemoPassword, "赵级长, grade head (role 2) of 初一"},
        {"13800000005", kDemoPassword, "孙辅导员, counsellor (role 4)"},
        {"13800000006", kDemoPassword, "陈老师, class teacher (role 5) of 初二(1)班"},
        {"13800000007", kDemoPassword, "周老师, teacher (role 1) of the inactive class 小五(2)班"},
        {"13900000001", kDemoPassword, "刘妈妈, parent with two children"},
        {"13900000002", kDemoPassword, "刘爸爸, parent (the other parent of 刘小明)"},
        {"13900000003", kDemoPassword, "陈妈妈, parent (only parent joined)"},
        {"13900000004", kDemoPassword, "黄爸爸, parent"},
        {"13900000005", kDemoPassword, "吴妈妈, parent without children"},
        {"13900000006", kDemoPassword, "new parent whose profile is not complete"},
        {"13700000001", kDemoPassword, "周专家, circle expert (role 6)"},
    };
    return accounts;
}

// Writes only the files that are absent, so a replaced logo or edited terms page survives the next
// call. For the same reason, new text here does not reach a server that already has its
// terms.html. It works without the store, apart from seedDemo.
void writeStaticFiles(const Settings& settings) {
    auto dir = filesDir(settings);
    // The content comes as a function, called only when the file is missing, so no image is drawn
    // and encoded just to be thrown away.
    auto ensure = [&](const char* name, const std::function<std::string()>& make) {
        if (!std::filesystem::exists(dir / name)) writeFile(dir / name, make());
    };
    ensure("image/icon/icon_logo.png", [] { return makePng(120, 120, {230, 126, 34}, {241, 196, 15}); });
    ensure("image/icon/anonymous_head.jpg", [] { return makeJpeg(120, 120, {149, 165, 166}, {127, 140, 141}); });
    // The path is also the target of the third banner in seedDemo; renaming the page means
    // changing both.
    ensure("terms.html", [] {
        return std::string(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>服务条款</title>"
            "<style>body{margin:12px 14px;color:#333;line-height:1.6}h1{font-size:20px;text-align:center}"
            "h2{font-size:16px;margin-top:18px}p,li{font-size:14px}.updated{color:#999;text-align:center;"
            "font-size:12px}</style></head><body>"
            "<h1>翎川汇服务条款</h1><p class=\"updated\">演示服务器 · 最近更新：2026年9月1日</p>"
            "<p>这是演示服务器提供的服务条款页面。使用本服务即表示您同意遵守学校与家庭"
            "沟通的基本规范，尊重他人隐私，不发布违法或不良信息。</p>"
            "<h2>一、账号</h2><ol><li>请使用本人手机号注册，并妥善保管密码。</li>"
            "<li>老师账号由学校核实身份后开通。</li></ol>"
            "<h2>二、内容</h2><ol><li>发布的话题、照片与评论仅在所在学校与班级内可见。</li>"
            "<li>请勿发布学生的住址、证件号等个人信息。</li><li>不当内容经举报核实后将被删除。</li></ol>"
            "<h2>三、隐私</h2><p>我们只为提供服务保存必要的资料，不向第三方出售。"
            "您可以随时在“设置”中退出登录。</p></body></html>");
    });
}

// Builds the objects as local json values, links them by id, and stores each once nothing more
// will be added to it; accounts go last because nearly every section adds to them. Ids are drawn
// afresh on each run and nothing looks for an earlier seed, so it is meant for a store without the
// demo. Times are counted from `now`, which keeps the running meeting running and the coming one
// ahead on whatever day it is called.
void seedDemo(Store& store, const Settings& settings, int64_t now) {
    Seeder s(store, settings, now);

    // The school and its classes.
    json school = {{"id", s.id()},
                   {"name", "翎川实验学校"},
                   {"desc", "一所九年一贯制的演示学校"},
                   {"cityCode", "440300"},
                   {"cityName", "深圳"},
                   {"districtCode", "440305"},
                   {"districtName", "南山区"},
                   {"provinceCode", "440000"},
                   {"provinceName", "广东省"},
                   {"type", "12"},
                   {"image", json::array({s.photo()})}};
    s.put("school", school);
    std::string sch = school["id"];
    // Returns the class unstored, as its teacher is not created yet. The classes name no maker, so
    // settleClasses leaves their isActive as given here. The age of 300 days does no harm to a
    // confirmed class, since goneClass looks at the age of waiting ones only.
    auto makeClass = [&](int grade, int index, const std::string& phone, bool active) {
        json cls = {{"id", s.id()},
                    {"name", gradeName(grade) + "(" + std::to_string(index) + ")班"},
                    {"grade", grade},
                    {"index", index},
                    {"schoolId", sch},
                    {"teacherUId", ""},
                    {"teacherName", ""},
                    {"teacherPhone", phone},
                    {"isActive", active},
                    {"year", 2014},
                    {"dateCreate", now - 300 * kDay},
                    {"confirmed", true}};
        return cls;
    };
    json c1 = makeClass(7, 3, "13800000002", true);
    json c2 = makeClass(8, 1, "13800000006", true);
    // Confirmed but not active, and it stays so: settleClasses opens a closed class only when it
    // has a madeBy. This is the inactive class that demoAccounts promises.
    json c3 = makeClass(5, 2, "13800000007", false);
    // The demo teacher's own, waiting for the school: the phone she gave is not its secret.
    json c4 = makeClass(7, 5, "", false);
    // With teacherPhone empty and makerPhone set, the class has the shape teacherAsksForClass
    // gives to one made without the right to open it.
    c4["confirmed"] = false;
    // confirmClass compares this with the phone staff give. If they enter the same number, the
    // demo teacher moves from classNew to classes; with another number she moves to classFail.
    c4["makerPhone"] = "13800000099";
    // Replaces the 300 days set by makeClass. A waiting class is gone after 14 days, so with the
    // old date it would be listed to nobody and erased by the next settleClasses.
    c4["dateCreate"] = now;
    // No seeded account has this phone, and no teacher is linked to the class. It serves as the
    // class the demo teacher failed to join.
    json c5 = makeClass(8, 2, "13800000098", true);

    // Staff.
    json principal = s.user("13800000001", 3, "张校长", 0);
    json head = s.user("13800000002", 5, "王老师", 1);
    json teacher = s.user("13800000003", 1, "李老师", 1);
    json gradeHead = s.user("13800000004", 2, "赵级长", 0);
    json counsellor = s.user("13800000005", 4, "孙辅导员", 1);
    json head2 = s.user("13800000006", 5, "陈老师", 0);
    json teacher3 = s.user("13800000007", 1, "周老师", 0);
    // Role 6 lies outside the 2 to 5 that operatorRole accepts, and the loop below leaves the
    // expert out, so this account belongs to no school.
    json expert = s.user("13700000001", 6, "周专家", 0);
    // Pointers let the loop change the accounts themselves and not copies. Belonging to the school
    // is not enough for rights over it: the two teachers of role 1 get the schoolId too, yet
    // schoolStaff refuses them for their role.
    for (json* staff : {&principal, &head, &teacher, &gradeHead, &counsellor, &head2, &teacher3}) {
        (*staff)["schoolId"] = sch;
    }
    head["subjectCode"] = "01";
    teacher["subjectCode"] = "02";
    teacher["isV"] = true;
    head2["subjectCode"] = "03";
    teacher3["subjectCode"] = "07";
    // tellStaffClassWaits tells a grade head only of classes in these grades. The waiting class is
    // of grade 7, so this account gets the notice along with the principal and the counsellor;
    // without the 7 only those two would.
    gradeHead["grades"] = {7};
    head["grades"] = {7};
    teacher["grades"] = {7, 8};
    head2["grades"] = {8};
    teacher3["grades"] = {5};
    expert["remark"] = "家庭教育指导师";
    expert["signature"] = "十五年家庭教育咨询经验";
    head["classes"] = {c1["id"]};
    teacher["classes"] = {c1["id"], c2["id"]};
    // The demo teacher shows the three standings at once: member of c1 and c2, waiting for c4,
    // refused by c5. confirmClass moves the maker only if the class is still in classNew, so this
    // entry and madeBy below belong together.
    teacher["classNew"] = {c4["id"]};
    // Could not be set when c4 was built, as the teacher had no id then. mayListClass shows a
    // waiting class to its maker by this field, and tellStaffClassWaits uses it to leave the maker
    // out.
    c4["madeBy"] = teacher["id"];
    teacher["classFail"] = {c5["id"]};
    head2["classes"] = {c2["id"]};
    teacher3["classes"] = {c3["id"]};
    // The link is held on both sides, in the teacher's classes and here. The name is a copy
    // written by hand, so renaming the account above does not rename it here.
    c1["teacherUId"] = head["id"];
    c1["teacherName"] = "王老师";
    c2["teacherUId"] = head2["id"];
    c2["teacherName"] = "陈老师";
    c3["teacherUId"] = teacher3["id"];
    c3["teacherName"] = "周老师";
    // Stored only now that teachers and maker are filled in. A class added to the seed has to be
    // added to this list, or accounts would hold the id of a class the store lacks.
    for (auto* cls : {&c1, &c2, &c3, &c4, &c5}) s.put("class", *cls);

    // Families.
    json liuMum = s.user("13900000001", 0, "刘妈妈", 1);
    json liuDad = s.user("13900000002", 0, "刘爸爸", 0);
    json chenMum = s.user("13900000003", 0, "陈妈妈", 1);
    json huangDad = s.user("13900000004", 0, "黄爸爸", 0);
    json wuMum = s.user("13900000005", 0, "吴妈妈", 1);
    // The account with an unfinished profile: no name, isRegist false, and no school, since the
    // loop below passes it by.
    json newcomer = s.user("13900000006", 0, "", 1);
    newcomer["isRegist"] = false;
    newcomer["nickName"] = "";
    for (json* parent : {&liuMum, &liuDad, &chenMum, &huangDad, &wuMum}) (*parent)["schoolId"] = sch;
    // A null parent is stored as an empty id, for a family where only one parent has joined. The
    // record has no "verified" field, which verifiedChild reads as verified. The child is stored
    // at once, but the parents' own "children" lists are filled separately below and have to agree
    // with it.
    auto child = [&](const std::string& name, int sex, const json& cls, const json* father, const json* mother) {
        json st = {{"id", s.id()},
                   {"name", name},
                   {"sex", sex},
                   {"imageUrl", s.avatar()},
                   {"schoolId", sch},
                   {"classId", cls["id"]},
                   {"fatherId", father ? str(*father, "id") : ""},
                   {"motherId", mother ? str(*mother, "id") : ""}};
        s.put("student", st);
        return st;
    };
    json xiaoming = child("刘小明", 0, c1, &liuDad, &liuMum);
    // Only the mother is linked here, and accordingly the father's list below holds one child
    // while hers holds two.
    json xiaohong = child("刘小红", 1, c2, nullptr, &liuMum);
    json chenxiao = child("陈晓", 1, c1, nullptr, &chenMum);
    json huangyi = child("黄毅", 0, c2, &huangDad, nullptr);
    liuMum["children"] = {xiaoming["id"], xiaohong["id"]};
    liuDad["children"] = {xiaoming["id"]};
    chenMum["children"] = {chenxiao["id"]};
    huangDad["children"] = {huangyi["id"]};
    // Grades follow from the children's classes: c1 is grade 7 and c2 grade 8, so a child in each
    // gives 7 and 8. Topics copy them from their author, so they have to be set before the topics
    // are made.
    liuMum["grades"] = {7, 8};
    liuDad["grades"] = {7};
    chenMum["grades"] = {7};
    huangDad["grades"] = {8};

    // Follows.
    liuMum["follows"] = {teacher["id"], head["id"]};
    liuDad["follows"] = {teacher["id"]};
    teacher["follows"] = {head["id"], principal["id"]};
    head["follows"] = {teacher["id"]};
    chenMum["follows"] = {teacher["id"]};

    // Class topics with photos, replies and praises.
    std::vector<json> topics;
    // Returns the topic unstored so that replies, praise and flags can still be added. An empty
    // class list makes it a topic of the whole school, which canReadTopic opens to everyone. Its
    // grades are those the author has at this moment.
    auto topic = [&](const json& author, const std::vector<json>& classes, const std::string& content, int photos,
                     int64_t age) {
        json t = {{"id", s.id()},
                  {"title", ""},
                  {"content", content},
                  {"time", now - age},
                  {"updateTime", now - age},
                  {"source", 0},
                  {"articleId", ""},
                  {"authorId", author["id"]},
                  {"classIds", json::array()},
                  {"schoolId", sch},
                  {"sId", ""},
                  {"images", json::array()},
                  {"praise", json::array()},
                  {"flag", false},
                  {"parentId", ""},
                  {"reporters", json::array()},
                  {"grades", author.value("grades", json::array())}};
        for (auto& cls : classes) t["classIds"].push_back(cls["id"]);
        for (int i = 0; i < photos; ++i) t["images"].push_back(s.photo());
        return t;
    };
    // Stores the reply at once but changes the topic only in memory, so a topic is put after its
    // last reply; put earlier, it would keep an old updateTime and count. Reply n is dated n times
    // ten minutes after the topic. An empty `parent` means the reply quotes no other.
    auto reply = [&](json& t, const json& author, const std::string& content, int index, const std::string& parent) {
        json r = {{"id", s.id()},
                  {"topicId", t["id"]},
                  {"content", content},
                  {"time", t["time"].get<int64_t>() + index * 10 * kSeedMinute},
                  {"authorId", author["id"]},
                  {"index", index},
                  {"parentId", parent},
                  {"flag", false},
                  {"reporters", json::array()}};
        // Taking the later of the two keeps updateTime from moving back if replies are added out
        // of order.
        t["updateTime"] = std::max(t["updateTime"].get<int64_t>(), r["time"].get<int64_t>());
        // The demo starts with every seeded reply seen by the topic's author.
        t["repliesSeen"] = t.value("repliesSeen", int64_t{0}) + 1;
        s.put("reply", r);
        return r;
    };
    json t1 = topic(head, {c1}, "今天的春游活动圆满结束，孩子们在植物园认识了二十多种植物，感谢各位家长的支持！", 3,
                    2 * kDay);
    json r1 = reply(t1, liuMum, "孩子回家讲了一晚上，谢谢王老师！", 1, "");
    reply(t1, teacher, "照片拍得真好。", 2, "");
    reply(t1, head, "不客气，下次活动再见。", 3, r1["id"]);
    reply(t1, chenMum, "晓晓说她最喜欢蕨类植物。", 4, "");
    t1["praise"] = {liuMum["id"], chenMum["id"], teacher["id"], liuDad["id"]};
    json t2 =
        topic(teacher, {c1, c2}, "本周数学作业：课本第45页第1至8题，周五前交。有疑问可以在这里留言。", 0, 1 * kDay);
    reply(t2, liuMum, "收到，谢谢李老师。", 1, "");
    reply(t2, huangDad, "第6题孩子不太会，明天请老师讲一讲。", 2, "");
    t2["praise"] = {head["id"]};
    json t3 = topic(liuMum, {c1}, "分享一本适合初一孩子读的书：《昆虫记》，孩子很喜欢。", 1, 6 * kSeedHour);
    // Names the author's child whom the topic concerns; the other topics leave sId empty.
    t3["sId"] = xiaoming["id"];
    reply(t3, head, "推荐得好，班级读书角也会放一本。", 1, "");
    json t4 = topic(head2, {c2}, "初二(1)班下周一开始期中复习，请家长督促孩子按时作息。", 2, 3 * kDay);
    // Eighteen replies, odd ones from one parent and even ones from another, both with a child in
    // c2. The last is dated 180 minutes after the topic, which makes updateTime three hours later
    // than its time.
    for (int i = 1; i <= 18; ++i) {
        reply(t4, i % 2 ? huangDad : liuMum, "收到，第" + std::to_string(i) + "条回复。", i, "");
    }
    // A blocked original and a repost that quotes it, a repost of a visible topic, a hot one.
    json blocked = topic(liuDad, {c1}, "这条话题已被屏蔽。", 0, 5 * kDay);
    // Set before the topic is stored, while the repost below still holds its id, so the demo has a
    // quotation whose original is blocked.
    blocked["flag"] = true;
    json repostBlocked = topic(chenMum, {c1}, "转发一下。", 0, 4 * kDay);
    repostBlocked["parentId"] = blocked["id"];
    json repost = topic(teacher, {c1}, "转发王老师的春游照片。", 0, 1 * kDay + 2 * kSeedHour);
    repost["parentId"] = t1["id"];
    json hot = topic(principal, {c1, c2}, "", 1, 8 * kSeedHour);
    hot["source"] = 3;
    hot["title"] = "如何培养孩子的阅读习惯";
    hot["content"] = "阅读是一生的财富。本文介绍五个在家培养阅读习惯的小方法。";
    json inactive = topic(teacher3, {c3}, "小五(2)班的第一条话题。", 0, 2 * kSeedHour);
    // The one place where these topics are stored. One left out would leave its replies, already
    // stored, pointing at a topic that does not exist.
    for (auto* t : {&t1, &t2, &t3, &t4, &blocked, &repostBlocked, &repost, &hot, &inactive}) s.put("topic", *t);
    // School notices from the principal (no class: the whole school).
    for (int i = 0; i < 3; ++i) {
        // Passing no classes makes the notice school-wide. The ages come to 25, 49 and 73 hours,
        // so the first title is the newest, and it alone has a photo.
        json notice = topic(principal, {}, "", i == 0 ? 1 : 0, (i + 1) * kDay + kSeedHour);
        notice["title"] = std::vector<std::string>{"关于期中考试安排的通知", "校园开放日邀请", "冬季安全提示"}[i];
        notice["content"] = "全体家长、老师：" + notice["title"].get<std::string>() + "，详情请见附件或咨询班主任。";
        s.put("topic", notice);
    }

    // Ready-made topics and meeting subjects.
    json articles[3];
    const char* articleTitles[] = {"孩子沉迷手机怎么办", "如何与青春期孩子沟通", "考试前的心理调适"};
    for (int i = 0; i < 3; ++i) {
        articles[i] = {{"id", s.id()},
                       {"articleId", "A10" + std::to_string(i + 1)},
                       {"title", articleTitles[i]},
                       {"content", std::string(articleTitles[i]) +
                                       "：专家给出的三条建议。第一，先倾听；第二，定规则；第三，做榜样。"},
                       {"time", now - (i + 2) * kDay},
                       {"grades", {7, 8, 9}},
                       {"images", json::array({s.photo()})}};
        s.put("cms", articles[i]);
    }
    const char* subjectTitles[] = {"期中考试总结", "安全教育", "青春期心理健康"};
    for (int i = 0; i < 3; ++i) {
        json subject = {{"id", s.id()},
                        {"articleId", "S20" + std::to_string(i + 1)},
                        {"title", subjectTitles[i]},
                        {"content", std::string(subjectTitles[i]) + "：家长会推荐讨论的内容与问题。"},
                        {"time", now - (i + 1) * kDay},
                        {"images", json::array({s.photo()})}};
        s.put("subject", subject);
    }

    // Meetings: running, coming, ended.
    auto meeting = [&](const json& author, const std::vector<json>& classes, const std::string& title, int64_t start,
                       int64_t end) {
        json m = {{"id", s.id()},
                  {"title", title},
                  {"content", title + "，请各位家长准时参加。"},
                  {"time", start - kDay},
                  {"startTime", start},
                  {"endTime", end},
                  {"authorId", author["id"]},
                  {"classIds", json::array()},
                  {"invitees", json::array()},
                  {"signIns", json::array()},
                  {"readers", json::array()},
                  {"themeIds", json::array()},
                  {"source", 0},
                  {"articleId", ""},
                  {"schoolId", sch}};
        for (auto& cls : classes) m["classIds"].push_back(cls["id"]);
        return m;
    };
    // Stores the theme, but only appends its id to the meeting in memory. The meeting therefore
    // has to be put after its last theme, or the store would hold themes that their meeting does
    // not list.
    auto theme = [&](json& m, const std::string& title, int photos) {
        json t = {{"id", s.id()},
                  {"pmId", m["id"]},
                  {"title", title},
                  {"content", title + "：请家长们畅所欲言。"},
                  {"time", m["time"]},
                  {"articleId", ""},
                  {"images", json::array()},
                  {"seen", json::object()}};
        for (int i = 0; i < photos; ++i) t["images"].push_back(s.photo());
        m["themeIds"].push_back(t["id"]);
        s.put("theme", t);
        return t;
    };
    auto themeReply = [&](const json& t, const json& author, const std::string& content, int64_t at) {
        s.put("treply", {{"id", s.id()},
                         {"themeId", t["id"]},
                         {"content", content},
                         {"time", at},
                         {"authorId", author["id"]},
                         {"reporters", json::array()}});
    };
    json running = meeting(head, {c1}, "初一(3)班期中家长会", now - 2 * kSeedHour, now + 2 * kDay);
    json th1 = theme(running, "期中考试成绩分析", 2);
    json th2 = theme(running, "下半学期学习计划", 1);
    json th3 = theme(running, "安全教育", 0);
    // Twenty replies, one minute apart, with the speakers in turn: 0 is the class teacher, 1 and 2
    // are the two mothers, 3 the class teacher again. Each is stored on its own and leaves the
    // theme unchanged.
    for (int i = 0; i < 20; ++i) {
        themeReply(th1, i % 3 == 0 ? head : (i % 3 == 1 ? liuMum : chenMum), "讨论第" + std::to_string(i + 1) + "条",
                   running["time"].get<int64_t>() + i * kSeedMinute);
    }
    themeReply(th2, liuDad, "希望多组织课外阅读。", running["time"].get<int64_t>() + kSeedHour);
    // Unlike replies to a theme, the answers to a question are kept inside it, so it is built
    // whole and stored once. This one has two askers and an answer half an hour after the
    // question; the next has no answer yet.
    json q1 = {{"id", s.id()},
               {"themeId", th1["id"]},
               {"content", "数学成绩下滑应该怎么帮孩子？"},
               {"time", now - kSeedHour},
               {"askers", {liuDad["id"], liuMum["id"]}},
               {"answers", json::array({{{"id", s.id()},
                                         {"uid", head["id"]},
                                         {"content", "先找出错题类型，我们一起制定计划。"},
                                         {"time", now - 30 * kSeedMinute}}})}};
    json q2 = {{"id", s.id()},
               {"themeId", th1["id"]},
               {"content", "周末作业量能否减少一点？"},
               {"time", now - 50 * kSeedMinute},
               {"askers", {chenMum["id"]}},
               {"answers", json::array()}};
    s.put("tquestion", q1);
    s.put("tquestion", q2);
    running["signIns"] = {liuMum["id"]};
    running["readers"] = {liuMum["id"], head["id"]};
    running["invitees"] = {teacher["id"]};
    json coming = meeting(teacher, {c2}, "初二(1)班数学学习交流会", now + 3 * kDay, now + 3 * kDay + 2 * kSeedHour);
    json th4 = theme(coming, "如何提高计算能力", 1);
    th4["articleId"] = "S201";
    // theme() already stored th4 with an empty articleId, so the changed copy has to be put again
    // for the link to last.
    s.put("theme", th4);
    coming["articleId"] = "S201";
    json ended = meeting(head, {c1}, "初一(3)班开学家长会", now - 40 * kDay, now - 40 * kDay + 3 * kSeedHour);
    json th5 = theme(ended, "新学期班级公约", 1);
    themeReply(th5, liuMum, "支持班级公约。", ended["startTime"].get<int64_t>() + kSeedHour);
    ended["signIns"] = {liuMum["id"], liuDad["id"], chenMum["id"]};
    json schoolWide =
        meeting(principal, {c1, c2}, "全校家长会：安全教育专题", now - 10 * kDay, now - 10 * kDay + 2 * kSeedHour);
    theme(schoolWide, "交通安全", 1);
    schoolWide["signIns"] = {liuMum["id"], huangDad["id"]};
    // Stored last so that the theme ids, sign-ins and readers gathered above are included.
    for (auto* m : {&running, &coming, &ended, &schoolWide}) s.put("meeting", *m);

    // Expert questions of the school page.
    json ask1 = {{"id", s.id()},
                 {"askerId", liuMum["id"]},
                 {"content", "孩子做作业拖拉怎么办？"},
                 {"createTime", now - 3 * kDay},
                 {"replies", json::array({{{"id", s.id()},
                                           {"replyerId", expert["id"]},
                                           {"content", "把作业分成小块，每完成一块给一点休息时间。"},
                                           {"replyTime", now - 2 * kDay}}})}};
    // The question with no answer; the other two each carry one inside their "replies", not as a
    // record of its own.
    json ask2 = {{"id", s.id()},
                 {"askerId", chenMum["id"]},
                 {"content", "初一孩子需要报课外班吗？"},
                 {"createTime", now - 1 * kDay},
                 {"replies", json::array()}};
    json ask3 = {{"id", s.id()},
                 {"askerId", huangDad["id"]},
                 {"content", "怎样让孩子愿意和我们聊学校的事？"},
                 {"createTime", now - 5 * kDay},
                 {"replies", json::array({{{"id", s.id()},
                                           {"replyerId", teacher["id"]},
                                           {"content", "每天留十分钟只听不评价。"},
                                           {"replyTime", now - 4 * kDay}}})}};
    for (auto* q : {&ask1, &ask2, &ask3}) s.put("question", *q);

    // Circles.
    auto circle = [&](const std::string& name, int type, const std::string& desc) {
        json image = s.picture(200, 200);
        json c = {{"id", s.id()},
                  {"name", name},
                  {"type", type},
                  {"desc", desc},
                  {"image", image},
                  {"image2", s.picture(640, 240)},
                  {"members", json::array()},
                  {"owners", json::array()},
                  {"experts", json::array()},
                  {"recommended", false},
                  {"defaultChecked", false},
                  {"weight", 0},
                  {"updateTime", now - kDay},
                  {"newReplayTitle", ""},
                  {"userCountFactor", 1}};
        return c;
    };
    json family = circle("家庭教育", 1, "和专家一起聊聊家庭教育的那些事。");
    json maths = circle("初中数学教研", 2, "初中数学老师的教研圈，仅限老师加入。");
    json reading = circle("亲子阅读", 1, "");
    json teen = circle("青春期心理", 1, "关注青春期孩子的心理成长。");
    family["members"] = {teacher["id"], head["id"], liuMum["id"], expert["id"], chenMum["id"]};
    // An owner is an object with a remark of its own, unlike members and experts, which are bare
    // ids. json::array states outright that the nested braces are a list holding one object, as
    // nlohmann's json otherwise chooses between array and object by the shape of the braces.
    family["owners"] = json::array({{{"uId", head["id"]}, {"remark", "本圈圈主，班主任十年"}}});
    family["experts"] = {expert["id"]};
    family["recommended"] = true;
    family["defaultChecked"] = true;
    maths["members"] = {teacher["id"], head2["id"]};
    maths["owners"] = json::array({{{"uId", teacher["id"]}, {"remark", "数学教研组长"}}});
    reading["members"] = {liuDad["id"]};
    reading["recommended"] = true;
    teen["members"] = {head["id"]};
    teen["experts"] = {expert["id"]};
    teen["recommended"] = true;
    teen["defaultChecked"] = true;

    std::vector<json> posts;
    // Changes its circle too, so circles are stored after their posts. updateTime takes the later
    // date: a post ten days old leaves the circle at one day ago. newReplayTitle simply takes the
    // title of the latest call, so the order of the calls below matters.
    auto post = [&](json& c, const json& author, const std::string& title, int type, int photos, int64_t age) {
        json p = newCirclePost(s.id(), str(c, "id"), str(author, "id"), title, title + "——欢迎大家一起讨论。", type,
                               now - age);
        p["viewCount"] = 12;
        for (int i = 0; i < photos; ++i) p["images"].push_back(s.photo());
        c["updateTime"] = std::max(c["updateTime"].get<int64_t>(), now - age);
        c["newReplayTitle"] = title;
        return p;
    };
    // The type is a sum of bits, and the titles show their use: 1 for a pinned post (1 | 8 is 9),
    // 2 for a featured one, 64 for a call for help, 128 for files. The anonymous post has 4 in
    // place of the 8.
    json pTop = post(family, head, "【置顶】圈子公约", 1 | 8, 0, 10 * kDay);
    json pEssence = post(family, teacher, "精华：十个亲子沟通的好习惯", 2 | 8, 2, 6 * kDay);
    json pHot = post(family, liuMum, "孩子玩游戏停不下来，大家怎么管？", 256 | 8, 1, 2 * kDay);
    json pHelp = post(family, chenMum, "求助：孩子不愿意上学怎么办", 64 | 8, 0, 1 * kDay);
    // creply does not count expert answers, so this is set by hand to match the one answer the
    // expert gives below.
    pHelp["expertReplyCount"] = 1;
    json pFiles = post(family, head, "家长会资料下载", 128 | 8, 0, 3 * kDay);
    pFiles["attachementId"] = s.id();
    pFiles["downloads"] = 5;
    // The downLoadName values are the names of the two files written under files/ further down; a
    // name changed in one place has to change in the other.
    pFiles["attachments"] =
        json::array({{{"fileName", "家庭教育讲座讲义"}, {"fileType", 1}, {"downLoadName", "lecture.pdf"}},
                     {{"fileName", "假期作息表"}, {"fileType", 2}, {"downLoadName", "timetable.xls"}}});
    json pVideo = post(family, teacher, "视频：如何陪孩子读书", 8, 0, 4 * kDay);
    pVideo["videoId"] = "V1001";
    pVideo["videoImage"] = s.picture(640, 360);
    json pAnon = post(family, liuMum, "匿名：我和孩子爸爸教育理念不一样", 4, 0, 5 * kDay);
    json pReported = post(family, chenMum, "被举报的帖子", 8, 0, 7 * kDay);
    // On a post the flag is a number, 0 for the reported one here and 1 for the deleted one below,
    // while a topic's flag is true or false.
    pReported["flag"] = 0;
    json pDeleted = post(family, liuMum, "已删除的帖子", 8, 0, 8 * kDay);
    pDeleted["flag"] = 1;
    json pMaths = post(maths, teacher, "初一代数教学设计交流", 8, 1, 2 * kDay);
    json pTeen = post(teen, head, "青春期的叛逆是成长的信号", 8, 0, 3 * kDay);
    // Replies across several pages, with quotes, an expert answer, an anonymous and a deleted one.
    auto creply = [&](json& p, const json& author, const std::string& content, int index, const std::string& parent,
                      int type) {
        json r = {{"id", s.id()},
                  {"postId", p["id"]},
                  {"circleId", p["circleId"]},
                  {"index", index},
                  {"content", content},
                  {"images", json::array()},
                  {"authorId", author["id"]},
                  {"type", type},
                  {"time", p["time"].get<int64_t>() + index * kSeedMinute},
                  {"parentId", parent},
                  {"reporters", json::array()}};
        p["updateTime"] = std::max(p["updateTime"].get<int64_t>(), r["time"].get<int64_t>());
        s.put("creply", r);
        return r;
    };
    // Holds the id of the first reply once the loop has made it; replies 5, 10, 15 and 20 quote
    // it.
    std::string firstReply;
    for (int i = 1; i <= 23; ++i) {
        // The remainder by 4 picks the author: reply 1 is by one mother, 2 by the other, 3 by the
        // class teacher, 4 by the demo teacher. Being a reference, it copies no account.
        const json& author = i % 4 == 0 ? teacher : i % 4 == 1 ? liuMum : i % 4 == 2 ? chenMum : head;
        json r = creply(pHot, author, "第" + std::to_string(i) + "楼：说说我们家的做法。", i,
                        i % 5 == 0 ? firstReply : "", i == 7 ? 4 : 8);
        if (i == 1) firstReply = r["id"];
        if (i == 9) {
            // The reply was stored inside creply, so the flag needs a second put. A deleted reply
            // stays in the store with its index, and the numbering of the others has no gap.
            r["flag"] = 1;
            s.put("creply", r);
        }
        if (i == 3) {
            r["images"] = json::array({s.photo()});
            s.put("creply", r);
        }
    }
    json helpAnswer = creply(pHelp, expert, "先别急着讲道理，问问孩子学校里发生了什么。", 1, "", 8);
    creply(pHelp, chenMum, "谢谢专家，我试试。", 2, helpAnswer["id"], 8);
    creply(pEssence, liuMum, "第三条特别有用。", 1, "", 8);
    for (auto* p :
         {&pTop, &pEssence, &pHot, &pHelp, &pFiles, &pVideo, &pAnon, &pReported, &pDeleted, &pMaths, &pTeen}) {
        // Stored after the replies so that each post keeps the updateTime they raised.
        s.put("post", *p);
    }
    // Stored after the last post, as post() changes the circle's updateTime and title.
    for (auto* c : {&family, &maths, &reading, &teen}) s.put("circle", *c);
    // Written without looking for an existing file, unlike the files of writeStaticFiles, so
    // seeding puts the demo content back. The PDF is a bare document without pages, enough for a
    // download.
    writeFile(filesDir(settings) / "files/lecture.pdf",
              "%PDF-1.1\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n"
              "trailer<</Root 1 0 R>>\n%%EOF\n");
    writeFile(filesDir(settings) / "files/timetable.xls", "time\tactivity\n07:00\tget up\n21:30\tsleep\n");
    // Banners of the three kinds.
    auto banner = [&](int type, const std::string& target, const std::string& name, int weight) {
        json pic = s.picture(640, 240);
        s.put("banner", {{"id", s.id()},
                         {"idOrUrl", target},
                         {"type", type},
                         {"createTime", now - kDay},
                         {"focusName", name},
                         {"weight", weight},
                         {"pic", {{"url", pic["url"]}}}});
    };
    banner(0, family["id"], "家庭教育圈", 3);
    banner(1, pEssence["id"], "十个亲子沟通的好习惯", 2);
    banner(2, "terms.html", "服务条款", 1);

    // Discussion groups with chat history, and private messages.
    json group = {{"id", s.id()},
                  {"name", "初一(3)班家委会"},
                  {"creatorId", teacher["id"]},
                  {"members", {teacher["id"], head["id"]}},
                  {"students", {xiaoming["id"], chenxiao["id"]}},
                  {"left", json::array()},
                  {"read", json::object()}};
    json group2 = {{"id", s.id()},
                   {"name", "数学备课组"},
                   {"creatorId", head2["id"]},
                   {"members", {head2["id"], teacher["id"]}},
                   {"students", json::array()},
                   {"left", json::array()},
                   {"read", json::object()}};
    s.put("group", group);
    s.put("group", group2);
    const json* speakers[] = {&teacher, &head, &liuMum, &chenMum};
    // Message i is (14 - i) times 20 minutes old: the first 280 minutes, the last 20, so they are
    // stored oldest first. The four speakers take turns.
    for (int i = 0; i < 14; ++i) {
        s.put("chat", {{"id", s.id()},
                       {"gId", group["id"]},
                       {"to", ""},
                       {"senderId", (*speakers[i % 4])["id"]},
                       {"content", "家委会讨论第" + std::to_string(i + 1) + "条：运动会的准备工作。"},
                       {"time", now - (14 - i) * 20 * kSeedMinute}});
    }
    s.put("chat", {{"id", s.id()},
                   {"gId", group2["id"]},
                   {"to", ""},
                   {"senderId", head2["id"]},
                   {"content", "下周三备课。"},
                   {"time", now - 3 * kSeedHour}});
    // A private message has an empty gId and names its receiver in "to"; a group message does the
    // reverse. Messages 0, 2 and 4 are the teacher's and 1 and 3 the mother's answers, from five
    // hours ago to one.
    for (int i = 0; i < 5; ++i) {
        bool fromTeacher = i % 2 == 0;
        s.put("chat", {{"id", s.id()},
                       {"gId", ""},
                       {"to", fromTeacher ? liuMum["id"] : teacher["id"]},
                       {"senderId", fromTeacher ? teacher["id"] : liuMum["id"]},
                       {"content", fromTeacher ? "小明最近进步很大。" : "谢谢李老师的关心！"},
                       {"time", now - (5 - i) * kSeedHour}});
    }

    // Notices of every live type, pointing at seeded objects.
    auto notice = [&](const json& to, int type, const json& sender, const std::string& contentId,
                      const std::string& content, const std::string& exContent, const std::string& remark,
                      int64_t age) {
        s.put("notice", {{"id", s.id()},
                         {"toUid", to["id"]},
                         {"type", type},
                         {"contentId", contentId},
                         {"content", content},
                         {"exContent", exContent},
                         {"time", now - age},
                         {"senderId", sender["id"]},
                         {"remark", remark},
                         {"read", false}});
    };
    std::string t2id = t2["id"], t1id = t1["id"], ask3id = ask3["id"], runId = running["id"];
    std::string hotId = pHot["id"], helpId = pHelp["id"], essenceId = pEssence["id"];
    notice(teacher, 1, liuMum, "", "李老师，小明这周身体不舒服，作业晚交两天可以吗？", "", "", 10 * kSeedMinute);
    notice(teacher, 2, liuMum, t2id, "收到，谢谢李老师。", "本周数学作业", "", 1 * kSeedHour);
    notice(teacher, 3, head, t2id, "", "本周数学作业", "", 2 * kSeedHour);
    notice(teacher, 4, expert, ask3id, "每天留十分钟只听不评价。", "怎样让孩子愿意和我们聊学校的事？", "",
           3 * kSeedHour);
    notice(teacher, 5, head, t2id, "转发了您的话题", "本周数学作业", "", 4 * kSeedHour);
    notice(teacher, 7, principal, "", "请完善您的个人资料。", "", "", 5 * kSeedHour);
    notice(teacher, 11, liuMum, "", "关注了您", "", "", 6 * kSeedHour);
    notice(teacher, 13, head, t1id, "不客气，下次活动再见。", "照片拍得真好。", "", 7 * kSeedHour);
    notice(teacher, 14, liuMum, t2id, "第6题孩子不太会。", "本周数学作业", "", 8 * kSeedHour);
    notice(teacher, 18, liuMum, runId, "讨论第2条", "期中考试成绩分析", "", 9 * kSeedHour);
    notice(teacher, 20, chenMum, t1id, "转发一下。", "春游照片", "", 10 * kSeedHour);
    notice(teacher, 21, head, runId, "@李老师 请参加家长会", "", "", 11 * kSeedHour);
    // For types 23 and 24 the remark carries the number of the reply within the post, as text.
    notice(teacher, 23, liuMum, hotId, "第1楼：说说我们家的做法。", "孩子玩游戏停不下来", "1", 12 * kSeedHour);
    notice(teacher, 24, chenMum, hotId, "第5楼", "第1楼：说说我们家的做法。", "5", 13 * kSeedHour);
    notice(teacher, 26, principal, essenceId, "您的帖子被设为精华", "", "", 14 * kSeedHour);
    notice(teacher, 27, chenMum, helpId, "孩子不愿意上学怎么办", "", "", 15 * kSeedHour);
    notice(liuMum, 16, head, runId, "请及时签到", "", "", 20 * kSeedMinute);
    notice(liuMum, 17, liuMum, runId, "已签到", "", "", 30 * kSeedMinute);
    notice(liuMum, 2, head, str(t3, "id"), "推荐得好，班级读书角也会放一本。", "分享一本书", "", 2 * kSeedHour);
    notice(head, 17, liuMum, runId, "刘妈妈已签到", "", "", 40 * kSeedMinute);

    // A hand-over grant from the outside platform, for the wake-up sign-in: it signs in once,
    // within a quarter of an hour of the seed. Kept as its hash, like every session.
    s.put("zez", {{"id", sha256Hex(kDemoHandOver)}, {"uid", teacher["id"]}, {"expires", now + kHandOverLife}});
    teacher["isZEZ"] = false;

    for (json* u : {&principal, &head, &teacher, &gradeHead, &counsellor, &head2, &teacher3, &expert, &liuMum, &liuDad,
                    &chenMum, &huangDad, &wuMum, &newcomer}) {
        // Has to come before the call below: tellStaffClassWaits looks for the school's staff in
        // the store, not in these variables, and would find nobody to tell if the accounts were
        // not yet there.
        s.put("user", *u);
    }
    // The staff are told of the demo teacher's waiting class as of any other.
    tellStaffClassWaits(store, now, c4, str(teacher, "name"));
}

}  // namespace tolvane_server
