#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <vector>

namespace updatedeck {

// Runs `fetch(0)` ... `fetch(count - 1)` with at most `inFlight` of them at once, each on a
// thread of its own, and hands every reply to `apply(i, reply)` on the calling thread strictly
// in index order, as soon as all earlier ones are applied. So whatever `apply` changes ends as
// the one-by-one order leaves it, however the replies arrive. `apply` returns false to stop:
// no later reply is applied and no further fetch starts. `inFlight` 1 runs everything on the
// calling thread, one by one.
template <typename Fetch, typename Apply>
void RunInOrder(int count, int inFlight, Fetch fetch, Apply apply, std::stop_token stop = {}) {
    using Reply = std::invoke_result_t<Fetch&, int>;
    if (inFlight <= 1 || count <= 1) {
        for (int i = 0; i < count && !stop.stop_requested(); ++i) {
            if (!apply(i, fetch(i))) {
                return;
            }
        }
        return;
    }
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::optional<Reply>> replies(count);
    int claimed = 0;
    bool ended = false;
    const auto worker = [&] {
        while (true) {
            int index = 0;
            {
                std::lock_guard lock(mutex);
                if (ended || claimed >= count || stop.stop_requested()) {
                    return;
                }
                index = claimed++;
            }
            Reply reply = fetch(index);
            {
                std::lock_guard lock(mutex);
                replies[index] = std::move(reply);
            }
            arrived.notify_all();
        }
    };
    const std::stop_callback wake(stop, [&] {
        std::lock_guard lock(mutex);
        arrived.notify_all();
    });
    {
        std::vector<std::jthread> workers;
        for (int n = 0; n < std::min(inFlight, count); ++n) {
            workers.emplace_back(worker);
        }
        for (int i = 0; i < count; ++i) {
            std::optional<Reply> reply;
            {
                std::unique_lock lock(mutex);
                // A claimed index always gets its reply; an unclaimed one never comes once a
                // stop was requested.
                arrived.wait(lock, [&] {
                    return replies[i].has_value() || (stop.stop_requested() && i >= claimed);
                });
                if (!replies[i]) {
                    break;
                }
                reply = std::move(replies[i]);
                replies[i].reset();
            }
            if (!apply(i, std::move(*reply))) {
                break;
            }
        }
        std::lock_guard lock(mutex);
        ended = true;
    }
}

}  // namespace updatedeck
