/*
 * Hands a chooser's list request to the shared spinner request as a GET, giving up its callback.
 */
#include "shell/ChooserList.h"

#include "common/SpinnerRequest.h"

void loadChooserList(ui::ViewController& screen, std::string_view path, const foundation::Value& parameters,
                     std::function<void(const foundation::Value& reply)> onReply) {
    sendUnderSpinner(screen, SpinnerMethod::Get, path, parameters, std::move(onReply));
}
