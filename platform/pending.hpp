#pragma once
// Something a stepped task can wait for (co_await untilDone(x)): an HTTP request, a cache read,
// a map picture. The backend that made it marks it done on the main thread, in its poll.

namespace cruscotto {

struct Pending {
    bool done = false;
};

}  // namespace cruscotto
