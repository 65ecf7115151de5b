#pragma once
// What the landing view reports: the user's choice of road into the app. The root screen
// answers all four.

class IntroMainViewDelegate {
  public:
    virtual ~IntroMainViewDelegate() = default;

    // Sign-in through the outside school platform's app.
    virtual void introMainViewClickZEZLogin() = 0;
    // Sign-in with a phone number and a password.
    virtual void introMainViewClickZJLogin() = 0;
    // Entry into the app from the try-out layout.
    virtual void introMainViewClickZJNewVersionTaste() = 0;
    // Registration, once the user said whether they are a teacher (true) or a parent.
    virtual void introMainViewDidClickRegisterIsTeacher(bool isTeacher) = 0;
};
