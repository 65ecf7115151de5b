// The profile form turned into its request body, checked on the way. A head-teacher phone
// is checked only when something was typed: without one the class goes out without
// `teacherPhone`, and the server asks the head teacher itself; no number is made up.

#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "kit/ShownText.h"
#include "shell/GGUserInfoCell.h"
#include "shell/GGUserInfoViewController.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

// Turns a missing value into an empty string, so the key stays in the body with a string under it.
Value orEmpty(const Value& value) { return value.isNilOrNull() ? Value("") : value; }
bool isEmpty(const std::string& text) { return GGUtil::stringIsEmpty(Value(text)); }

// The failed check's message, or nothing when the phone may go (or is not there).
const char* phoneFailure(const std::string& phone, const char* empty, const char* malformed) {
    if (phone.empty()) return nullptr;
    // Reached with at least one character typed, so this catches text that stringIsEmpty still
    // counts as empty. The zero-length case has already passed above as "no phone given".
    if (isEmpty(phone)) return empty;
    if (!GGUtil::validateMobile(phone)) return malformed;
    return nullptr;
}

// Returns nullopt_t, which converts to an empty optional, so `return fail(...)` shows the warning
// and ends the builder in one step.
std::nullopt_t fail(const char* message) {
    widgets::ProgressPrompt::showWarning(message);
    return std::nullopt;
}

}  // namespace

// True for a row that came from the platform and still bears its platform name; its phone is then
// neither checked nor sent. With the platform name "A", picking "B" makes this false. The caller
// must pass a row inside teacherClasses_, as that index is not checked here.
bool GGUserInfoViewController::isUnchangedPlatformClass(std::size_t row) const {
    const auto& item = teacherClasses_[row];
    const std::string platformName = row < zezClassNames_.size() ? zezClassNames_[row] : std::string();
    return shouldHideTeacherPoneTextField_ && item->zezClasss && outside_text::text(item->className) == platformName;
}

// Runs twice in a save: first as a check before the picture upload, then in saveUserInformation to
// build the body that is posted.
std::optional<Value> GGUserInfoViewController::getParameter() {
    return isStaffForm() ? teacherParameter() : parentParameter();
}

// Checks name, subject and school, then the class rows from the top. The first failure returns, so
// the user sees one warning at a time.
std::optional<Value> GGUserInfoViewController::teacherParameter() {
    const auto nameField = teacherNameTextField();
    const std::string name = nameField ? nameField->text() : std::string();
    if (isEmpty(name)) return fail(kNoName);
    if (isEmpty(subjectCode_)) return fail(kNoSubject);
    if (isEmpty(schoolId_)) return fail(kNoSchool);

    foundation::Array classes;
    for (std::size_t row = 0; row < teacherClasses_.size(); ++row) {
        const auto& item = teacherClasses_[row];
        const bool classMissing =
            isEmpty(outside_text::text(item->gradeNumber)) || isEmpty(outside_text::text(item->gradeIndex));
        Value entry{{"grade", orEmpty(item->gradeNumber)}, {"index", orEmpty(item->gradeIndex)}};
        if (!isUnchangedPlatformClass(row)) {
            const std::string phone = outside_text::text(item->headerTeacherPhoneNumber);
            if (const char* message = phoneFailure(phone, kNoPhone, kBadPhone)) return fail(message);
            if (!phone.empty()) entry.set("teacherPhone", phone);
        }
        // Tested after the phone, so a row with both a malformed phone and no class reports the
        // phone first.
        if (classMissing) return fail(kNoClass);
        classes.push_back(std::move(entry));
    }
    const auto genders = genderButttons();
    // The first button gives "0" here, while the first button of the child row gives "1" in
    // parentParameter. The two mappings cannot share one helper as they stand.
    const bool firstGender = !genders.empty() && genders[0] && genders[0]->isSelected();
    return Value{
        {"sex", firstGender ? "0" : "1"},        {"schoolId", schoolId_}, {"name", name}, {"subjectCode", subjectCode_},
        {"classObj", Value(std::move(classes))}, {"imageUrl", imageUrl_}};
}

// Gathers the values first and checks them afterwards. With no child row they read as empty
// strings, so the save stops at the child's name instead of touching a null row.
std::optional<Value> GGUserInfoViewController::parentParameter() {
    const auto row = childRow();
    auto textIn = [](const std::shared_ptr<ui::TextField>& field) { return field ? field->text() : std::string(); };
    const std::string childName = row ? textIn(row->childNameTextField()) : std::string();
    const std::string schoolId = row ? row->schoolId() : std::string();
    const std::string gradeCode = row ? row->gradeCode() : std::string();
    const std::string classIndex = row ? row->classIndex() : std::string();
    const std::string phone = row ? textIn(row->headTeacherTextField()) : std::string();
    const std::string nickname = textIn(nickNameTextField());
    const auto parents = parentButtons();
    const bool mother = !parents.empty() && parents[0] && parents[0]->isSelected();
    const bool father = parents.size() > 1 && parents[1] && parents[1]->isSelected();

    if (isEmpty(childName)) return fail(kNoChildName);
    if (isEmpty(schoolId)) return fail(kNoChildSchool);
    if (isEmpty(classIndex) || isEmpty(gradeCode)) return fail(kNoChildClass);
    // While the school and class still match the platform's, a typed phone is ignored: it is not
    // checked here and not added to the child below.
    if (!shouldHideTeacherPoneTextField_) {
        if (const char* message = phoneFailure(phone, kNoChildPhone, kBadChildPhone)) return fail(message);
    }
    // One of the two must be selected, because the sex sent at the end is "0" for father and "1"
    // for anything else.
    if (!mother && !father) return fail(kNoIdentity);
    if (isEmpty(nickname)) return fail(kNoNickname);

    bool firstGender = false;
    if (row) {
        const auto genders = row->genderButttons();
        firstGender = !genders.empty() && genders[0] && genders[0]->isSelected();
    }
    Value child{{"sid", ""},
                {"name", childName},
                {"sId", student_ ? orEmpty(student_->studnetId) : Value("")},
                {"sex", firstGender ? "1" : "0"},
                {"schoolId", schoolId},
                {"grade", gradeCode},
                {"index", classIndex},
                {"imageUrl", imageUrl_}};
    if (!shouldHideTeacherPoneTextField_ && !phone.empty()) child.set("teacherPhone", phone);
    // The child goes out as an array of one. The outer `sex` and `name` belong to the parent, the
    // inner ones to the child.
    return Value{{"student", foundation::Array{std::move(child)}}, {"sex", father ? "0" : "1"}, {"name", nickname}};
}
