#pragma once
// Where a lazy table (or a table screen) does its refresh and load-more work. Every hook
// is optional; those whose presence changes what the table does say how they answer when
// not implemented.
//
// Two ways to do the work:
// - plain: qvTableRefreshAction / qvTableLoadMoreAction run on the global background
//   queue, do the whole work synchronously and return. They must do no UI work and must
//   be safe against the main thread reading the delegate's data meanwhile. The table then
//   handles the end on the main loop.
// - choke: qvTableRefreshChokeAction / qvTableLoadMoreChokeAction run on the main thread,
//   start the work and call the completion once, on the main thread, when it is over.
// Everything else is sent on the main thread.

#include <functional>
#include <optional>

class QVTableLazyLoadDelegate {
  public:
    using Completion = std::function<void()>;

    virtual ~QVTableLazyLoadDelegate() = default;

    // Background queue; used when the choke form is not implemented.
    virtual void qvTableRefreshAction() {}
    // At the end of every refresh, before the table reloads.
    virtual void qvTableRefreshActionDone() {}
    // Answers true when implemented: the delegate has taken the work and will call
    // `completion`. The default answers false (not implemented: the plain form runs).
    virtual bool qvTableRefreshChokeAction(Completion completion) {
        (void)completion;
        return false;
    }

    virtual void qvTableLoadMoreAction() {}
    virtual void qvTableLoadMoreActionDone() {}
    virtual bool qvTableLoadMoreChokeAction(Completion completion) {
        (void)completion;
        return false;
    }

    // True: nothing more to load (the footer shows its no-more state). nullopt: not
    // implemented.
    virtual std::optional<bool> qvTableLoadNotAnyMore() { return std::nullopt; }
};
