#pragma once
// What the class address book reports in its chooser modes. Every message is optional: a
// delegate overrides those it answers, the others do nothing.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/GGGroupChatItem.h"
#include "core/GGStudentItem.h"
#include "foundation/ValueDecl.h"

class GGUserItem;

class GGContactViewControllerDelegate {
  public:
    using Students = std::vector<std::shared_ptr<GGStudentItem>>;
    using Teachers = std::vector<std::shared_ptr<GGUserItem>>;
    // The ticked records of each class, keyed by the class's id, in tick order.
    using SelectedMember = std::map<std::string, std::vector<std::shared_ptr<foundation::Object>>>;

    virtual ~GGContactViewControllerDelegate() = default;
    // Creating a discussion group: the group the server made, once the chooser is gone.
    virtual void didSuccessCreateGroup(const std::shared_ptr<GGGroupChatItem>& /*group*/) {}
    // Choosing members: the ticked pupils and teachers, each person once.
    virtual void didSelectedMembers(const Students& /*students*/, const Teachers& /*teachers*/) {}
    // Sent right after didSelectedMembers, with the ticks of each class besides.
    virtual void didSelectedWithSelectedMember(const SelectedMember& /*selectedMember*/, const Students& /*students*/,
                                               const Teachers& /*teachers*/) {}
};
