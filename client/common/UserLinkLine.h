#pragma once
// A line of people's names that each open that person's page (praisers, signers, askers). The
// names stay plain text with one link range over each; a link's URL is only its place in the
// line, so a name is shown as written and never read as mark-up, and an id is never read back
// out of what is shown.

#include <string>
#include <utility>
#include <vector>

#include "foundation/Strings.h"
#include "foundation/ValueDecl.h"
#include "ui/Range.h"

struct UserLink {
    std::string text;
    foundation::Value userId;
    bool parent = false;
};

struct UserLinkString {
    std::string text;
    std::vector<UserLink> links;
    std::vector<ui::Range> ranges;  // of each link in `text` (UTF-16)

    // Adds a name at the end of the line, a space before it when it is not the first.
    void append(UserLink link) {
        if (!links.empty()) text += " ";
        ranges.push_back(ui::Range{foundation::utf16Length(text), foundation::utf16Length(link.text)});
        text += link.text;
        links.push_back(std::move(link));
    }
};
