#pragma once
// Several GET requests running side by side under one overall time limit, for work that asks many
// addresses at once (the quotes of every holding) without holding up the windows.
//
// A batch belongs to the thread that made it (the user-interface thread). Requests run elsewhere;
// each one is answered exactly once through replied(), on the batch's own thread, when control
// returns to its event loop, in the order the answers come in. The time limit counts from the
// batch's creation: a request still running when it is up, or started after it, is answered as
// timed out ("网络请求超时"). cancel() and destroying the batch abandon every request still
// running: none of them is answered, and nothing is delivered once the batch is gone, so the
// owner of a batch may be closed at any moment.

#include <QObject>
#include <QString>

#include "platform/seams.h"

namespace pelmora::platform {

class HttpBatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts a GET of `url`; `tag` comes back with its answer. Requests made after cancel() are
    // never answered.
    virtual void get(int tag, const QString& url) = 0;
    // Abandons every request still running; nothing is delivered afterwards.
    virtual void cancel() = 0;

Q_SIGNALS:
    void replied(int tag, const pelmora::platform::HttpReply& reply);
};

// The text of a reply whose time ran out, as every request of the program words it.
inline const QString kHttpTimedOut = QStringLiteral("网络请求超时");

}  // namespace pelmora::platform
