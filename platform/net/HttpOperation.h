#pragma once
// A request prepared but not sent, to run on an OperationQueue (alone or in a batch):
// main() sends it; the operation finishes right after its own success or failure block
// has run, so a queue's next operation, the completion block and a batch's progress all
// come after that block.

#include <memory>
#include <optional>

#include "foundation/Queues.h"
#include "net/HttpTask.h"

namespace net {

class HttpOperation : public foundation::Operation {
  public:
    HttpOperation(std::shared_ptr<HttpEngine> engine, std::shared_ptr<const PreparedRequest> request,
                  HttpCallbacks callbacks);

    // Cancelling a running operation ends its transfer with a cancelled failure. One that
    // has not started fails at once (its failure block runs inside cancel()); a queue
    // then finishes it without sending.
    void cancel() override;

    const std::string& method() const;
    const std::string& url() const;
    // After the operation has finished: how it ended.
    const std::optional<HttpResponse>& response() const { return response_; }
    const std::optional<foundation::Error>& error() const { return error_; }

  protected:
    void main() override;

  private:
    void ended();
    std::shared_ptr<HttpEngine> engine_;
    std::shared_ptr<const PreparedRequest> request_;
    HttpCallbacks callbacks_;
    std::shared_ptr<HttpTask> task_;
    std::optional<HttpResponse> response_;
    std::optional<foundation::Error> error_;
};

}  // namespace net
