#pragma once
// One class of the class address book: its teachers (GGUserItem) first, then its
// students (GGStudentItem). The kind of a member record is how the contact screens tell a
// teacher from a pupil.

#include <memory>

#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGContactGroupItem : public foundation::Object {
  public:
    foundation::Value contactGroupId;
    foundation::Value contactGroupName;

    // Created empty on first read, so a group never answers with no list.
    const MutableList<foundation::Object>& contactMembers();
    void setContactMembers(MutableList<foundation::Object> members) { contactMembers_ = std::move(members); }

    static std::shared_ptr<GGContactGroupItem> createByParameters(const foundation::Value& dictionary);
    static const ModelMapping<GGContactGroupItem>& mappingDict();

  private:
    MutableList<foundation::Object> contactMembers_;
};
