#pragma once
// Told the subject chosen on the subject sheet, or that it was cancelled. The choice is
// required, the cancel optional (answers whether it was taken, the base answering false).

#include <string>

class GGPickSubjectViewDelegate {
  public:
    virtual ~GGPickSubjectViewDelegate() = default;
    virtual void didSelectedSubjectName(const std::string& subjectName, const std::string& subjectCode) = 0;
    virtual bool didClickCancelButton() { return false; }
};
