#pragma once
// What the member chooser reports: the children and teachers ticked (at least one), in
// the order the chooser lists them.

#include <memory>
#include <vector>

class GGStudentItem;
class GGUserItem;

class GGContactsViewControllerDelegate {
  public:
    virtual ~GGContactsViewControllerDelegate() = default;
    virtual void didSelectedMembers(const std::vector<std::shared_ptr<GGStudentItem>>& members,
                                    const std::vector<std::shared_ptr<GGUserItem>>& teachers) = 0;
};
