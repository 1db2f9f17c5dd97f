#pragma once
// At most N submits per second from one address (a token bucket per address holding N tokens).
#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vantor::scores_server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // 0: no limit.
    explicit RateLimiter(double perSecond) : rate(perSecond), capacity(std::max(perSecond, 1.0)) {}

    bool Allow(const std::string& address, Clock::time_point now = Clock::now())
    {
        if (rate <= 0) return true;
        std::lock_guard lock(mutex);
        if (buckets.size() > 100000) buckets.clear(); // a flood of addresses cannot grow memory forever
        auto [it, fresh] = buckets.try_emplace(address, Bucket{capacity, now});
        Bucket& b = it->second;
        if (!fresh) {
            b.tokens = std::min(capacity, b.tokens + rate * std::chrono::duration<double>(now - b.last).count());
            b.last = now;
        }
        if (b.tokens < 1) return false;
        b.tokens -= 1;
        return true;
    }

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    double rate;
    double capacity; // a burst of one second's worth, at least one
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
};

} // namespace vantor::scores_server
