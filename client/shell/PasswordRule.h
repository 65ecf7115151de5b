#pragma once
// The one password rule of every screen that takes a password (login, registration,
// password reset and setting): 6 to 30 characters, each an ASCII letter, digit or
// printable symbol (no blank). Login checks exactly what the setting screens accept, so
// no user can set a password that login then refuses.

struct PasswordRule {
    static constexpr int kMinLength = 6;
    static constexpr int kMaxLength = 30;
    // For the kit's text field, which searches its pattern in the text: anchored, so it
    // holds for the whole text, its length included (a text set in code is not cut).
    static constexpr const char* kPattern = "^[!-~]{6,30}$";
};
