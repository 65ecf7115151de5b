// What the server's operator does from the command line.
#include <stdexcept>

#include "Model.h"
#include "Server.h"

namespace tolvane_server {

std::string grantRole(Store& store, const std::string& phone, int role) {
    if (role < 0 || role > 5) throw std::invalid_argument("a role is 0 to 5");
    return transaction(store, [&] {
        // The account is found by its phone alone.
        for (auto user : store.find("user", "phone", phone)) {
            user["role"] = role;
            store.put("user", user);
            std::string school = str(user, "schoolId");
            std::string where = school.empty() ? "no school yet" : "school " + school;
            if (auto found = store.get("school", school)) where = str(*found, "name");
            return phone + " is now " + (role == 0 ? std::string("a parent") : roleSuffix(role)) + " (" + where + ")";
        }
        throw std::invalid_argument("no account with the phone " + phone);
    });
}

}  // namespace tolvane_server
