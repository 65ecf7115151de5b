#pragma once
// Which URLs the app may hand to the system to open: http, https, "tel" (phone calls),
// "itms-services" (in-house installation) and the outside school platform's own scheme.
// Everything else is refused, as is any text that is not a well-formed absolute URL or
// holds control characters or blanks. The application object asks it through its
// can-open predicate (install it with
// ui::Application::shared().setCanOpenURLPredicate(services::UrlPolicy::allows)).

#include <string>
#include <string_view>

namespace services {

class UrlPolicy {
  public:
    static bool allows(std::string_view url);
    // The URL's scheme in lower case; "" when the text does not start with a valid one.
    static std::string scheme(std::string_view url);
};

}  // namespace services
