#pragma once
// Told of a successful login on the alternate login screen, after the session is stored and
// before the screen routes on.

class GGLoginTypeViewControllerDelegate {
  public:
    virtual ~GGLoginTypeViewControllerDelegate() = default;
    virtual void didSuccessLogin() = 0;
};
