#pragma once
// Told which row of a drop-down menu the user chose (also when it is the current one).

class QVMenuDelegate {
  public:
    virtual ~QVMenuDelegate() = default;
    virtual void qvMenuDidSelectIndex(int row) = 0;
};
